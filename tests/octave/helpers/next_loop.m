% The records a "next" loop returns on a file, and the error text it stops with.
function [records, error_text] = next_loop (op, path)
  records = {};
  evalc ("[r, error_text] = VarneskMatlab (op, ['1 ' path]);");
  while (isstruct (r))
    records{end+1} = r;
    [r, error_text] = VarneskMatlab (op, "1 next");
  endwhile
endfunction
