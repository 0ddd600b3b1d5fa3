% Bytes of a version 2 raw sample dataset.
function bytes = dataset_v2 (samples, temperatures, time, extra_short, extra_long)
  if (nargin < 4)
    extra_short = 0;
    extra_long = 0;
  endif
  bytes = [le("int32", [2 numel(samples)]), le("int16", samples), ...
           le("int16", numel (temperatures)), le("int16", temperatures), ...
           le("int64", time), le("int16", extra_short), le("int32", extra_long)];
endfunction
