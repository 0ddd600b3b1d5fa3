% Operation 0 in Octave: raw sample datasets walked by "next".

%!test
%! path = write_file ("datasets.bin", [dataset_v2([-1 -32768 7], [2500 30], 11), ...
%!                                     le_bytes("int32", [1 0]), le_bytes("int16", -29), le_bytes("int64", -1)]);
%! [r, e] = VarneskMatlab (0, ["0 " path]);
%! assert (e, "");
%! assert (fieldnames (r), {"Temperature"; "Time"; "e"});
%! assert (r.Temperature, 25);
%! assert (r.Time, 11);
%! assert (r.e, [-1 -32768 7]);
%! assert (class (r.e), "double");
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (r.Temperature, -0.29);
%! assert (r.Time, -1);
%! assert (size (r.e), [1 0]);
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (r, "");
%! assert (e, "Incorrect character count returned");

%!test
%! record = dataset_v2 (1:96, [1 2 3], 2^40);
%! path = write_file ("partial.bin", record(1:100));
%! [r, e] = VarneskMatlab (0, ["1 " path]);
%! assert (e, "Incorrect character count returned");
%! write_file ("partial.bin", record(101:end), "a");
%! [r, e] = VarneskMatlab (0, "1 next");
%! assert (e, "");
%! assert (r.e, 1:96);
%! assert (r.Time, 2^40);

%!test
%! % A rejected count answers an empty error text and moves past the fields.
%! path = write_file ("rejected.bin", [le_bytes("int32", [2 97]), dataset_v2(5, 100, 3)]);
%! [r, e] = VarneskMatlab (0, ["0 " path]);
%! assert (r, "");
%! assert (e, "");
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (r.Time, 3);
