% Files as they are now: a file rewritten or truncated between calls, offsets
% the platform cannot seek to, paths that name no readable file, names outside
% ASCII, and a pipe fed by a small writer.

%!function bytes = three_datasets (t)
%!  bytes = [dataset_v2([1 2], 2500, t(1)), dataset_v2([1 2], 2500, t(2)), ...
%!           dataset_v2([1 2], 2500, t(3))];
%!endfunction

%!function [out, r, e] = evalc_outputs (request)
%!  out = evalc ("[r, e] = VarneskMatlab (0, request);");
%!endfunction

%!function kib = peak_virtual_kib ()
%!  status = fileread ("/proc/self/status");
%!  kib = str2double (regexp (status, 'VmPeak:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!test
%! path = write_file ("three.bin", three_datasets ([1 2 3]));
%! evalc ("r = VarneskMatlab (0, ['0 ' path]);");
%! assert (r.Time, 1);
%! % Rewritten in place with new times: the next call answers them.
%! write_file ("three.bin", three_datasets ([10 20 30]));
%! r = VarneskMatlab (0, "0 next");
%! assert (r.Time, 20);
%! % Truncated to 10 bytes: no record is left to answer.
%! bytes = three_datasets ([10 20 30]);
%! write_file ("three.bin", bytes(1:10));
%! [r, e] = VarneskMatlab (0, "0 next");
%! assert (r, "");
%! assert (e, "Incorrect character count returned");
%! % Grown back: the slot is still at the third record.
%! write_file ("three.bin", bytes);
%! r = VarneskMatlab (0, "0 next");
%! assert (r.Time, 30);

%!test
%! % A record appended while the file is read is found by the next call.
%! path = write_file ("growing.bin", dataset_v2 ([1 2], 2500, 5));
%! evalc ("r = VarneskMatlab (0, ['1 ' path]);");
%! [r, e] = VarneskMatlab (0, "1 next");
%! assert (e, "Incorrect character count returned");
%! write_file ("growing.bin", dataset_v2 ([3 4], 2500, 6), "a");
%! r = VarneskMatlab (0, "1 next");
%! assert (r.Time, 6);

%!test
%! % Offsets beyond what the file system allows read nothing.
%! path = write_file ("two.bin", three_datasets ([1 2 3]));
%! for offset = [2^44, 2^53]
%!   [r, e, endOffset] = VarneskMatlabReadAll (0, path, offset, 1);
%!   assert (size (r), [1 0]);
%!   assert (e, "Incorrect character count returned");
%!   assert (endOffset, offset);
%! endfor

%!test
%! % A folder and a path with a NUL character open nothing, and say so.
%! folder = pwd ();
%! [out, r, e] = evalc_outputs (["0 " folder]);
%! assert (e, ["Unable to open " folder]);
%! assert (isempty (strfind (out, "Opened")));
%! path = write_file ("one.bin", dataset_v2 ([1 2], 2500, 5));
%! [out, r, e] = evalc_outputs (["0 " path char(0) "x"]);
%! assert (e, ["Unable to open " path]);
%! assert (isempty (strfind (out, "Opened")));
%! [r, e] = VarneskMatlabReadAll (0, folder);
%! assert (e, ["Unable to open " folder]);
%! [r, e] = VarneskMatlabReadAll (0, [path char(0)]);
%! assert (e, ["Unable to open " path]);

%!test
%! % A name outside ASCII (UTF-8 in Octave), through both entry points.
%! name = write_file ("Gr\303\274\303\237e \346\265\213\351\207\217.bin", ...
%!                    [dataset_v2([1 2], 2500, 7), dataset_v2([3 4], 2500, 8)]);
%! out = evalc ("[r, e] = VarneskMatlab (0, ['0 ' name]);");
%! assert (e, "");
%! assert (r.Time, 7);
%! assert (! isempty (strfind (out, ["Opened " name])));
%! records = VarneskMatlabReadAll (0, name);
%! assert ([records.Time], [7 8]);

%!test
%! % A pipe: a header that claims a 40000 x 40000 image, then a few bytes;
%! % not even address space is taken for the image.
%! if (ispc () || system ("command -v mkfifo > /dev/null") != 0)
%!   return;
%! endif
%! fifo = fullfile (pwd (), "pipe");
%! assert (system (["mkfifo '" fifo "'"]), 0);
%! header = [le_bytes("int32", -65535), le_bytes("int64", 5), le_bytes("double", 0.5), ...
%!           le_bytes("int32", [40000 40000])];
%! source = write_file ("source.bin", [header, zeros(1, 1000, "uint8")]);
%! system (sprintf ("timeout 60 sh -c \"cat '%s' > '%s'\" > /dev/null 2>&1 &", source, fifo));
%! before = peak_virtual_kib ();
%! [r, e] = VarneskMatlabReadAll (6, fifo);
%! assert (size (r), [1 0]);
%! assert (e, "Incorrect character count returned");
%! assert (peak_virtual_kib () - before < 64 * 1024);
