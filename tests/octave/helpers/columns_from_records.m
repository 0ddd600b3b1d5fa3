% The struct of columns that VarneskMatlabReadColumns gives, made by hand
% from VarneskMatlabReadAll's 1 x N struct array (N > 0): the documented
% shapes, built with the host's own functions.
function c = columns_from_records (records)
  c = struct ();
  for name = fieldnames (records)'
    f = name{1};
    values = {records.(f)};
    if (isstruct (values{1}))
      c.(f) = columns_from_records ([values{:}]);
    elseif (ischar (values{1}))
      c.(f) = values';
    elseif (iscell (values{1}) && strcmp (f, "data"))
      c.(f) = cellfun (@(lines) columns_from_records ([lines{:}]), values', "UniformOutput", false);
    elseif (iscell (values{1}))
      c.(f) = cellfun (@datasets_value, values', "UniformOutput", false);
    elseif (all (cellfun (@isscalar, values)) && ! image_field (f))
      c.(f) = [values{:}]';
    else
      c.(f) = stacked (values, image_field (f));
    endif
  endfor
endfunction

function yes = image_field (f)
  yes = any (strcmp (f, {"ColorResult", "FatResult", "Threshold"}));
endfunction

function v = stacked (values, image)
  if (! all (cellfun (@(x) isequal (size (x), size (values{1})), values)))
    v = values';
  elseif (image)
    v = cat (3, values{:});
  else
    v = vertcat (values{:});
  endif
endfunction

% A line's 1 x M cell of datasets: M x K when all have K values.
function v = datasets_value (datasets)
  rows = cellfun (@(d) d.e, datasets, "UniformOutput", false);
  if (isempty (rows))
    v = [];
  elseif (all (cellfun (@numel, rows) == numel (rows{1})))
    v = vertcat (rows{:});
  else
    v = rows';
  endif
endfunction
