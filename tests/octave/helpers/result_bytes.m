% Bytes of a fat or colour result: image is H x W (MATLAB rows = image rows).
function bytes = result_bytes (magic, time, value, image)
  [h, w] = size (image);
  bytes = [le("uint32", magic), le("int64", time), le("double", value), ...
           le("int32", [w h]), le("single", reshape (image', 1, []))];
endfunction
