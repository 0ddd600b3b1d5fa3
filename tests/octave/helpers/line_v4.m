% Bytes of a version 4 data line. datasets is a cell of rows (int16 samples for
% a scan line, float32 values for a resampled line); ranges, when given, makes
% it a scan channel line: trailer byte 1 and six float64.
function bytes = line_v4 (time, temperature, information, serial, datasets, ranges)
  bytes = [le_bytes("int32", 4), le_bytes("int64", time), le_bytes("single", [0.25 0.75]), ...
           le_bytes("double", temperature), str_field(information), str_field(serial), ...
           le_bytes("int32", numel (datasets))];
  sample_type = "single";
  if (nargin >= 6)
    sample_type = "int16";
  endif
  for k = 1:numel (datasets)
    bytes = [bytes, le_bytes("int32", numel (datasets{k})), le_bytes(sample_type, datasets{k})];
  endfor
  if (nargin >= 6)
    bytes = [bytes, uint8(1), le_bytes("double", ranges)];
  else
    bytes = [bytes, uint8(0)];
  endif
endfunction
