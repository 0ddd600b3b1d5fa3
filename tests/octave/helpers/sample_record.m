% Bytes of a small valid record of operation op, varied by k.
function bytes = sample_record (op, k)
  switch (op)
    case 0
      bytes = dataset_v2 ([k -k 7], [2500 k], 100 + k);
    case 1
      bytes = [le_bytes("uint32", 0xFFCC0001), result_bytes(0xFFFF0001, k, 1, [k 2]), ...
               result_bytes(0xCCCC0001, k, 2, [3; k]), le_bytes("int64", 30 + k)];
    case 2
      bytes = line_v4 (k, 20, "scan", "SN", {[1 k], -k}, [1 2 3 4 5 k]);
    case 3
      bytes = [le_bytes("uint32", 0xAACC0001), le_bytes("int32", 1), le_bytes("uint32", 0xAABB0001), ...
               le_bytes("int32", [1 k 2 3]), le_bytes("int32", 1), line_v4(k, 1, "a", "b", {single(k)}), ...
               le_bytes("int32", [2 1]), uint8([k 9 1 0]), le_bytes("int32", k)];
    case 4
      bytes = line_v4 (k, 21, "resampled", "", {single([0.5 k])});
    case 5
      bytes = result_bytes (0xCCCC0001, k, 0.25, [k 1; 2 3]);
    otherwise
      bytes = result_bytes (0xFFFF0001, k, 0.75, [1 2 k]);
  endswitch
endfunction
