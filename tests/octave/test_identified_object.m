% Operation 3 in Octave: lines as a cell row, the threshold as a matrix.

%!test
%! % The smallest record: no lists, no lines, a 1 x 1 threshold.
%! path = write_file ("small.bin", [le_bytes("uint32", 0xAACC0001), le_bytes("int32", [0 0 1 1]), ...
%!                                  uint8([200 1 0]), le_bytes("int32", 3)]);
%! [r, e] = VarneskMatlab (3, ["0 " path]);
%! assert (e, "");
%! assert (fieldnames (r)', {"data", "Threshold"});
%! assert (iscell (r.data));
%! assert (size (r.data), [1 0]);
%! assert (r.Threshold, 200);

%!test
%! list = [le_bytes("uint32", 0xAABB0001), le_bytes("int32", [1 1 2 3])];
%! lines = [line_v4(7, 1, "a", "b", {single([1 2])}), line_v4(8, 2, "", "", {})];
%! bytes = [le_bytes("uint32", 0xAACC0001), le_bytes("int32", 1), list, le_bytes("int32", 2), lines, ...
%!          le_bytes("int32", [2 3]), uint8(1:6), uint8([2 0]), le_bytes("int32", 9)];
%! path = write_file ("object.bin", bytes);
%! [r, e] = VarneskMatlab (3, ["1 " path]);
%! assert (e, "");
%! assert (size (r.data), [1 2]);
%! assert (r.data{1}.Time, 7);
%! assert (r.data{1}.e{1}.e, [1 2]);
%! assert (size (r.data{2}.e), [1 0]);
%! assert (r.Threshold, [1 2; 3 4; 5 6]);
