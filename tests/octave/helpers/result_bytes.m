% Bytes of a fat or colour result: image is H x W (MATLAB rows = image rows).
function bytes = result_bytes (magic, time, value, image)
  [h, w] = size (image);
  bytes = [le_bytes("uint32", magic), le_bytes("int64", time), le_bytes("double", value), ...
           le_bytes("int32", [w h]), le_bytes("single", reshape (image', 1, []))];
endfunction
