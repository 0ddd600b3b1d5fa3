% Bytes of a version 2 raw sample dataset.
function bytes = dataset_v2 (samples, temperatures, time, extra_short, extra_long)
  if (nargin < 4)
    extra_short = 0;
    extra_long = 0;
  endif
  bytes = [le_bytes("int32", [2 numel(samples)]), le_bytes("int16", samples), ...
           le_bytes("int16", numel (temperatures)), le_bytes("int16", temperatures), ...
           le_bytes("int64", time), le_bytes("int16", extra_short), le_bytes("int32", extra_long)];
endfunction
