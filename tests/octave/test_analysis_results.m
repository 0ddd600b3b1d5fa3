% Operations 6, 5 and 1 in Octave: result images keep their orientation.

%!test
%! image = [1 2 3; 4 5 6];
%! path = write_file ("fat.bin", result_bytes (0xFFFF0001, -1, 0.5, image));
%! [r, e] = VarneskMatlab (6, ["0 " path]);
%! assert (e, "");
%! assert (fieldnames (r)', {"Time", "FatValue", "FatResult"});
%! assert (r.Time, -1);
%! assert (r.FatValue, 0.5);
%! assert (r.FatResult, image);
%! assert (class (r.FatResult), "double");

%!test
%! % Thin, tall, and larger than the conversion's bands in both directions.
%! images = {1:5, (1:5)', reshape(1:(70*130), 70, 130), reshape(1:(130*67), 130, 67)', ...
%!           reshape(1:(41*300), 41, 300)};
%! bytes = [];
%! for k = 1:numel (images)
%!   bytes = [bytes, result_bytes(0xCCCC0001, k, k, images{k})];
%! endfor
%! path = write_file ("colour.bin", bytes);
%! [r, e] = VarneskMatlab (5, ["1 " path]);
%! assert (r.ColorResult, images{1});
%! for k = 2:numel (images)
%!   [r, e] = VarneskMatlab (5, "1 next");
%!   assert (size (r.ColorResult), size (images{k}));
%!   assert (r.ColorResult, images{k});
%! endfor

%!test
%! bytes = [le_bytes("uint32", 0xFFCC0001), result_bytes(0xFFFF0001, 10, 1, [1 2]), ...
%!          result_bytes(0xCCCC0001, 20, 2, [3; 4]), le_bytes("int64", 30)];
%! path = write_file ("combined.bin", bytes);
%! [r, e] = VarneskMatlab (1, ["0 " path]);
%! assert (fieldnames (r)', {"Time", "ColorAnalysis", "FatAnalysis"});
%! assert ([r.Time, r.ColorAnalysis.Time, r.FatAnalysis.Time], [30 20 10]);
%! assert (r.ColorAnalysis.ColorResult, [3; 4]);
%! assert (r.FatAnalysis.FatResult, [1 2]);

%!test
%! % A size the file cannot fill answers at once with the stream's message.
%! path = write_file ("huge.bin", [le_bytes("uint32", 0xFFFF0001), le_bytes("int64", 1), ...
%!                                 le_bytes("double", 2), le_bytes("int32", [100000 100000])]);
%! [r, e] = VarneskMatlab (6, ["0 " path]);
%! assert (r, "");
%! assert (e, "Incorrect character count returned");
