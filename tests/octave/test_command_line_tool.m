% The command-line tool varnesk on the same files as the module: its JSON
% lines decode to what VarneskMatlabReadAll returns, its info counts and
% times agree, and its errors and exit codes.

%!function tool = tool_path ()
%!  tool = fullfile (getenv ("VARNESK_MEX_DIR"), "varnesk");
%!endfunction

%!function [status, out, err] = run_tool (arguments)
%!  [status, out] = system (sprintf ("'%s' %s 2> err.txt", tool_path (), arguments));
%!  err = fileread ("err.txt");
%!endfunction

%!function lines = json_lines (out)
%!  lines = strsplit (out, "\n");
%!  lines = lines(! cellfun (@isempty, lines));
%!endfunction

%!test
%! % Every operation: three records, each line the same record as ReadAll's.
%! for op = 0:6
%!   path = write_file (sprintf ("op%d.bin", op), ...
%!                      [sample_record(op, 1), sample_record(op, 2), sample_record(op, 3)]);
%!   records = VarneskMatlabReadAll (op, path);
%!   [status, out, err] = run_tool (sprintf ("dump --op %d '%s'", op, path));
%!   assert (status, 0);
%!   assert (isempty (err), true, err);
%!   lines = json_lines (out);
%!   assert (numel (lines), numel (records));
%!   for k = 1:numel (records)
%!     assert (same_as_json (records(k), jsondecode (lines{k})), true, ...
%!             sprintf ("operation %d, record %d", op, k));
%!   endfor
%! endfor

%!test
%! % The sample files of the examples.
%! addpath (getenv ("VARNESK_EXAMPLES"));
%! files = varnesk_sample_files (pwd ());
%! cases = {0, files.datasets; 1, files.combined; 2, files.scan_line;
%!          3, files.object; 4, files.resampled_line; 6, files.fat};
%! for k = 1:rows (cases)
%!   [op, path] = cases{k, :};
%!   records = VarneskMatlabReadAll (op, path);
%!   [status, out] = run_tool (sprintf ("dump --op %d '%s'", op, path));
%!   assert (status, 0);
%!   lines = json_lines (out);
%!   assert (numel (lines), numel (records));
%!   for j = 1:numel (records)
%!     assert (same_as_json (records(j), jsondecode (lines{j})), true, path);
%!   endfor
%!   [status, out] = run_tool (sprintf ("info --op %d '%s'", op, path));
%!   assert (status, 0);
%!   assert (regexp (out, '^records\s+(\d+),', "tokens", "once", "lineanchors"), ...
%!           {sprintf("%d", numel (records))});
%!   if (isfield (records, "Time"))
%!     times = [records.Time];
%!     expected = sprintf ("%d", min (times));
%!     if (max (times) != min (times))
%!       expected = sprintf ("%d .. %d", min (times), max (times));
%!     endif
%!     assert (regexp (out, '^time\s+([^\n(]*[^\n( ])', "tokens", "once", "lineanchors"), {expected});
%!   endif
%! endfor

%!test
%! % Start and count as in the whole-file readers; CSV has a header line.
%! path = write_file ("range.bin", [sample_record(0, 1), sample_record(0, 2), sample_record(0, 3)]);
%! index = VarneskMatlabIndex (0, path);
%! [status, out] = run_tool (sprintf ("dump --op 0 --start %d --max 1 '%s'", index.Offset(2), path));
%! assert (status, 0);
%! assert (jsondecode (strtrim (out)).Time, 102);
%! [status, out] = run_tool (sprintf ("dump --op 0 --format csv '%s'", path));
%! assert (status, 0);
%! lines = json_lines (out);
%! assert (lines{1}, "Offset,Temperature,Time,SampleCount");
%! assert (numel (lines), 4);
%! assert (str2double (strsplit (lines{3}, ",")), [index.Offset(2), 25, 102, 3]);

%!test
%! % A record that fails: the records before it are printed, then the
%! % module's text and the offset, exit 1.
%! whole = sample_record (0, 2);
%! path = write_file ("cut.bin", [sample_record(0, 1), whole(1:end - 3)]);
%! [status, out, err] = run_tool (sprintf ("dump --op 0 '%s'", path));
%! assert (status, 1);
%! assert (numel (json_lines (out)), 1);
%! assert (strtrim (err), sprintf ("varnesk: record 2 at offset %d: Incorrect character count returned", ...
%!                                 numel (sample_record (0, 1))));
%! [status, out] = run_tool (sprintf ("info --op 0 '%s'", path));
%! assert (status, 0);
%! assert (! isempty (strfind (out, "truncated")));
%! bad = sample_record (0, 2);
%! bad(1) = 7;  % version 7
%! path = write_file ("rejected.bin", [sample_record(0, 1), bad]);
%! [status, out, err] = run_tool (sprintf ("dump --op 0 '%s'", path));
%! assert (status, 1);
%! assert (numel (json_lines (out)), 1);
%! assert (! isempty (strfind (err, "record 2 at offset")));

%!test
%! % Usage errors exit 2 with the usage; a file that cannot be opened says why.
%! path = write_file ("one.bin", sample_record (0, 1));
%! usage = {"dump --op 7 one.bin", "dump --op 0 --format xml one.bin", "dump --bogus one.bin", ...
%!          "dump one.bin", "info --op 0", "frobnicate --op 0 one.bin", ""};
%! for k = 1:numel (usage)
%!   [status, ~, err] = run_tool (usage{k});
%!   assert (status, 2, usage{k});
%!   assert (! isempty (err), usage{k});
%! endfor
%! [status, out, err] = run_tool ("dump --op 0 missing.bin");
%! assert (status, 1);
%! assert (strtrim (err), "varnesk: cannot open missing.bin: No such file or directory");
%! [status, out, err] = run_tool ("info --op 0 .");
%! assert (status, 1);
%! assert (! isempty (strfind (err, "cannot open .")));
%! [status, out] = run_tool ("--version");
%! assert (status, 0);
%! assert (! isempty (regexp (strtrim (out), '^varnesk \d+\.\d+\.\d+$', "once")));
%! [status, out] = run_tool ("--help");
%! assert (status, 0);
%! assert (! isempty (strfind (out, "dump")));

%!test
%! % A reader that leaves the pipe ends the dump cleanly and early.
%! bytes = repmat (sample_record (0, 1), 1, 200000);
%! path = write_file ("long.bin", bytes);
%! [status, out] = system (sprintf ("bash -c \"set -o pipefail; '%s' dump --op 0 '%s' | head -n 2\" 2> err.txt", ...
%!                                  tool_path (), path));
%! assert (status, 0);
%! assert (numel (json_lines (out)), 2);
%! assert (isempty (fileread ("err.txt")), true);
%! % The tool reads a pipe too.
%! [status, out] = system (sprintf ("cat '%s' | '%s' info --op 0 /dev/stdin", path, tool_path ()));
%! assert (status, 0);
%! assert (! isempty (strfind (out, "200000,")));
