% The gateway in Octave: how errors arrive, the reply convention's shapes, and
% the file slots kept across calls.

%!error <Expected two parameters: \[opIndex, readFunction\]> VarneskMatlab (1)
%!error <Expected two parameters> VarneskMatlab (1, "0 next", 3)
%!error <Parameter must be double type> VarneskMatlab (int32 (1), "0 next")
%!error <Parameter must be double type> VarneskMatlab (true, "0 next")
%!error <Parameter must be double type> VarneskMatlab (single (1), "0 next")
%!error <Only one parameter supported> VarneskMatlab ([1 2], "0 next")
%!error <Only one parameter supported> VarneskMatlab ([], "0 next")

%!test
%! [r, e] = VarneskMatlab (0, 42);
%! assert (r, "");
%! assert (e, "");

%!test
%! [r, e] = VarneskMatlab (0, "7 next");
%! assert (ischar (r) && isempty (r));
%! assert (e, "Invalid index");
%! [r, e] = VarneskMatlab (0, "");
%! assert (e, "Invalid index");

%!test
%! missing = fullfile (pwd (), "missing.bin");
%! [r, e] = VarneskMatlab (0, ["0 " missing]);
%! assert (r, "");
%! assert (e, ["Unable to open " missing]);
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (e, "");
%! [r, e] = VarneskMatlab (0, "1");
%! assert (e, "Unable to open ");

%!test
%! path = write_file ("one.bin", le_bytes ("int32", 1));
%! out = evalc ("VarneskMatlab (9, [\"1:\" path])", "err = lasterr ();");
%! assert (! isempty (strfind (out, ["Opened " path])));
%! assert (! isempty (strfind (err, "Unknown operation 9")));
%! try
%!   VarneskMatlab (-1, "1 next");
%!   error ("no error raised");
%! catch e
%!   assert (e.message, "VarneskMatlab: Unknown operation -1");
%! end_try_catch
%! % The complex index is dispatched by its real part.
%! try
%!   VarneskMatlab (7.9 + 2i, "1 next");
%! catch e
%!   assert (e.message, "VarneskMatlab: Unknown operation 7");
%! end_try_catch

%!test
%! % One output: the reply is the first output alone.
%! r = VarneskMatlab (0, ["1 " fullfile(pwd (), "nothing")]);
%! assert (r, "");
%! r = VarneskMatlab (0, "1 next");
%! assert (r, "");

%!test
%! % "next" is the slot's character, any one character (a separator beyond
%! % ASCII, UTF-8 in Octave, passed over whole), then "next", read in column
%! % order; a NUL inside makes the text a path that names no file.
%! record = @(time) [le_bytes("int32", [1 1]), le_bytes("int16", [5 2500]), le_bytes("int64", time)];
%! path = write_file ("four.bin", [record(1), record(2), record(3), record(4), record(5)]);
%! evalc ("VarneskMatlab (0, ['0 ' path]);");
%! requests = {"0:next", ["0" char(233) "next"], ["0nx"; " et"], ["0" "\303\251" "next"]};
%! for k = 1:numel (requests)
%!   [r, e] = VarneskMatlab (0, requests{k});
%!   assert (r.Time, k + 1);
%! endfor
%! [r, e] = VarneskMatlab (0, ["0 ne" char(0) "t"]);
%! assert (e, "Unable to open ne");
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (r, "");
%! assert (e, "");
