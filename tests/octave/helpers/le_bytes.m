% Little-endian bytes of values of one type, as a uint8 row:
% le_bytes ("int32", [2 96]) is the 8 bytes of two int32.
function bytes = le_bytes (type, values)
  bytes = typecast (cast (values(:)', type), "uint8");
endfunction
