% A string field: signed 32-bit length, then the bytes.
function bytes = str_field (text)
  bytes = [le_bytes("int32", numel (text)), uint8(text)];
endfunction
