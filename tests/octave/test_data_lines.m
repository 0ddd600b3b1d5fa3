% Operations 2 and 4 in Octave: lines with cell rows of datasets.

%!test
%! ranges = [1 2 3 4 5 6];
%! path = write_file ("scan.bin", [line_v4(5, 20.5, "first", "SN7", {[1 -2 3], [-32768]}, ranges), ...
%!                                 line_v4(6, 21, "", "", {}, ranges)]);
%! [r, e] = VarneskMatlab (2, ["0 " path]);
%! assert (e, "");
%! assert (fieldnames (r)', {"Time", "Temperature", "SignalBoundaries", "Information", ...
%!                           "SerialNumber", "SignalRanges", "e"});
%! assert (r.Time, 5);
%! assert (r.SignalBoundaries, struct ("Start", 0.25, "Stop", 0.75));
%! assert (r.Information, "first");
%! assert (r.SerialNumber, "SN7");
%! assert (r.SignalRanges.PulseCenter, 1);
%! assert (r.SignalRanges.BaseLevelStart, 2);
%! assert (iscell (r.e));
%! assert (size (r.e), [1 2]);
%! assert (r.e{1}.e, [1 -2 3]);
%! assert (r.e{2}.e, -32768);
%! [r, e] = VarneskMatlab (2, "0 next");
%! assert (r.Time, 6);
%! assert (size (r.e), [1 0]);
%! assert (r.Information, "");
%! [r, e] = VarneskMatlab (2, "0 next");
%! assert (e, "Incorrect character count returned");

%!test
%! path = write_file ("resampled.bin", line_v4 (-1, 0, "x", "y", {single([0.5 1.5 2.5])}));
%! [r, e] = VarneskMatlab (4, ["1 " path]);
%! assert (numel (fieldnames (r)), 6);
%! assert (isfield (r, "SignalRanges"), false);
%! assert (r.Time, -1);
%! assert (r.e{1}.e, [0.5 1.5 2.5]);
