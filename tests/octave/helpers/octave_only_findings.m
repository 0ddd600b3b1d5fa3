% findings = octave_only_findings (lines)
% Scans the lines of a .m file (a cell of character rows) for the constructs
% of octave_only_constructs () and returns one struct per construct found on
% a line: Line (its number), Name (the construct's) and Text (the line).
% A construct of kind "call" is allowed in the first branch of a block
% opened by a line "if exist ('OCTAVE_VERSION', 'builtin')" (parentheses
% around the condition allowed), up to its else, elseif or end.
function findings = octave_only_findings (lines)
  table = octave_only_constructs ();
  findings = struct ("Line", cell (1, 0), "Name", cell (1, 0), "Text", cell (1, 0));
  % One code per open block: 0 a block, 1 the Octave branch of a guard, 2 a
  % guard past its Octave branch.
  blocks = [];
  depth = 0;          % of brackets, carried over continued lines
  in_block_comment = false;
  for n = 1:numel (lines)
    line = strrep (lines{n}, "\r", "");
    if (regexp (line, '^\s*%\{\s*$', "once"))
      in_block_comment = true;
      continue;
    elseif (in_block_comment)
      in_block_comment = isempty (regexp (line, '^\s*%\}\s*$', "once"));
      continue;
    endif
    [code, text] = split_line (line);
    guarded = any (blocks == 1);
    for k = 1:numel (table)
      row = table(k);
      subject = code;
      if (strcmp (row.Where, "text"))
        subject = text;
      endif
      if (! isempty (regexp (subject, row.Pattern, "once"))
          && ! (strcmp (row.Kind, "call") && guarded))
        findings(end + 1) = struct ("Line", n, "Name", row.Name, "Text", line);
      endif
    endfor
    guard = '^\s*if\s*\(?\s*exist\s*\(\s*''OCTAVE_VERSION''\s*,\s*''builtin''\s*\)\s*\)?\s*[,;]?\s*$';
    if (! isempty (regexp (text, guard, "once")))
      blocks(end + 1) = 1;
      continue;
    endif
    [blocks, depth] = follow_blocks (code, blocks, depth);
  endfor
endfunction

% code: the line with every string's contents blanked and its comment (from
% %, #, or ...) cut, a # itself kept; text: the same with the strings kept.
function [code, text] = split_line (line)
  code = "";
  text = "";
  k = 1;
  n = numel (line);
  while (k <= n)
    c = line(k);
    if (c == "%" || (c == "." && k + 2 <= n && strcmp (line(k:k + 2), "...")))
      break;
    elseif (c == "#")
      code(end + 1) = c;
      text(end + 1) = c;
      break;
    elseif (c == "'" && ! (k > 1 && any (line(k - 1) == ["A":"Z", "a":"z", "0":"9", "_)]}.'"])))
      j = string_end (line, k, "'");
      code = [code "''"];
      text = [text line(k:j)];
      k = j + 1;
    elseif (c == '"')
      j = string_end (line, k, '"');
      code = [code '""'];
      text = [text line(k:j)];
      k = j + 1;
    else
      code(end + 1) = c;
      text(end + 1) = c;
      k += 1;
    endif
  endwhile
endfunction

% Where the string opened by quote at k ends: a doubled quote stands for one,
% and in a double-quoted string a backslash escapes the next character.
function j = string_end (line, k, quote)
  j = k + 1;
  while (j <= numel (line))
    if (quote == '"' && line(j) == '\')
      j += 2;
    elseif (line(j) == quote && j < numel (line) && line(j + 1) == quote)
      j += 2;
    elseif (line(j) == quote)
      return;
    else
      j += 1;
    endif
  endwhile
  j = numel (line);
endfunction

% Opens and closes blocks for the keywords of one line of code; an end inside
% brackets is an index, a keyword after a dot a field name.
function [blocks, depth] = follow_blocks (code, blocks, depth)
  openers = {"if", "for", "parfor", "while", "switch", "try", "function", "unwind_protect", ...
             "do", "spmd", "classdef", "methods", "properties", "events"};
  closers = {"end", "endfunction", "endif", "endwhile", "endfor", "endparfor", "endswitch", ...
             "end_try_catch", "end_unwind_protect", "until", "endspmd"};
  tokens = regexp (code, '(?<![.\w])[A-Za-z_]\w*|[()\[\]{}]', "match");
  for k = 1:numel (tokens)
    token = tokens{k};
    if (any (strcmp (token, {"(", "[", "{"})))
      depth += 1;
    elseif (any (strcmp (token, {")", "]", "}"})))
      depth = max (depth - 1, 0);
    elseif (depth > 0)
      continue;
    elseif (any (strcmp (token, openers)))
      blocks(end + 1) = 0;
    elseif (any (strcmp (token, closers)) && ! isempty (blocks))
      blocks(end) = [];
    elseif (any (strcmp (token, {"else", "elseif"})) && ! isempty (blocks) && blocks(end) == 1)
      blocks(end) = 2;
    endif
  endfor
endfunction
