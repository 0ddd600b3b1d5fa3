% True when value, as a reader returns it, holds what decoded, the same
% record from jsondecode, holds: the same fields, texts and numbers. Shapes
% are compared where JSON keeps them (jsondecode makes an array of objects a
% struct array, a one-row image a vector, an empty array 0 x 0).
function same = same_as_json (value, decoded)
  if (iscell (value))
    if (isempty (decoded))
      same = isempty (value);
      return;
    endif
    decoded = num2cell (decoded);
    same = numel (value) == numel (decoded) ...
           && all (cellfun (@same_as_json, value(:), decoded(:)));
  elseif (isstruct (value))
    same = isstruct (decoded) && isequal (sort (fieldnames (value)), sort (fieldnames (decoded)));
    names = fieldnames (value);
    for k = 1:numel (names)
      same = same && same_as_json (value.(names{k}), decoded.(names{k}));
    endfor
  elseif (ischar (value))
    same = ischar (decoded) && strcmp (value, decoded);
  else
    same = isnumeric (decoded) && numel (value) == numel (decoded) ...
           && isequaln (double (value(:)), double (decoded(:)));
    if (same && min (size (value)) > 1)
      same = isequal (size (value), size (decoded));
    endif
  endif
endfunction
