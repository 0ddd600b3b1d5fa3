% VarneskMatlabWrite in Octave: round trips of every operation and version
% through every form the readers return, the identical bytes with
% 'AllFields', the checks of every field, and that a failed write leaves the
% target as it was.

%!function bytes = file_bytes (path)
%!  f = fopen (path, "r");
%!  bytes = fread (f, Inf, "uint8=>uint8")';
%!  fclose (f);
%!endfunction

%!function bytes = older_line (version, scan)
%!  % A line of version 1 to 3: no information before 2, no serial number
%!  % before 3, a scan line's ranges without the marker of version 4.
%!  bytes = [le_bytes("int32", version), le_bytes("int64", -17 + version), ...
%!           le_bytes("single", [1.5 90]), le_bytes("double", -3.25)];
%!  if (version >= 2)
%!    bytes = [bytes, str_field("older")];
%!  endif
%!  if (version >= 3)
%!    bytes = [bytes, str_field("SN-3")];
%!  endif
%!  bytes = [bytes, le_bytes("int32", 2)];
%!  for k = 1:2
%!    if (scan)
%!      bytes = [bytes, le_bytes("int32", k), le_bytes("int16", 100 * k - (0:k - 1))];
%!    else
%!      bytes = [bytes, le_bytes("int32", k), le_bytes("single", 0.5 * (k + (0:k - 1)))];
%!    endif
%!  endfor
%!  if (scan)
%!    bytes = [bytes, le_bytes("double", 10 * (0:5))];
%!  endif
%!endfunction

%!function cases = every_version ()
%!  % {op, bytes}: three records of every operation, and the older versions.
%!  cases = cell (0, 2);
%!  for op = 0:6
%!    cases(end + 1, :) = {op, [sample_record(op, 1), sample_record(op, 2), sample_record(op, 3)]};
%!  endfor
%!  v1 = [le_bytes("int32", [1 2]), le_bytes("int16", [5 -6]), le_bytes("int16", 2500), ...
%!        le_bytes("int64", 77)];
%!  cases(end + 1, :) = {0, [v1, sample_record(0, 1)]};
%!  for version = 1:3
%!    cases(end + 1, :) = {2, older_line(version, true)};
%!    cases(end + 1, :) = {4, older_line(version, false)};
%!  endfor
%!endfunction

%!test
%! % Read, write what was read, read again: equal, through every form.
%! cases = every_version ();
%! for k = 1:rows (cases)
%!   [op, bytes] = cases{k, :};
%!   path = write_file ("in.bin", bytes);
%!   records = VarneskMatlabReadAll (op, path);
%!   assert (VarneskMatlabWrite (op, "struct.bin", records), numel (records));
%!   assert (VarneskMatlabReadAll (op, "struct.bin"), records);
%!   for cls = {"double", "native"}
%!     columns = VarneskMatlabReadColumns (op, path, "Class", cls{1});
%!     VarneskMatlabWrite (op, "columns.bin", columns);
%!     assert (VarneskMatlabReadAll (op, "columns.bin"), records);
%!   endfor
%!   evalc ("one = VarneskMatlab (op, ['0 ' path]);");
%!   VarneskMatlabWrite (op, "one.bin", one);
%!   assert (VarneskMatlabReadAll (op, "one.bin"), records(1));
%! endfor

%!test
%! % Columns with 'AllFields' from a file in the newest versions give back
%! % its bytes; an older file comes back in the newest version.
%! cases = every_version ();
%! for k = 1:7
%!   [op, bytes] = cases{k, :};
%!   path = write_file ("in.bin", bytes);
%!   for cls = {"double", "native"}
%!     columns = VarneskMatlabReadColumns (op, path, "AllFields", true, "Class", cls{1});
%!     VarneskMatlabWrite (op, "out.bin", columns);
%!     assert (file_bytes ("out.bin"), uint8 (bytes));
%!   endfor
%!   % The struct array too, with the same members, read whole or in part.
%!   records = VarneskMatlabReadAll (op, path, "AllFields", true);
%!   assert (fieldnames (records), fieldnames (columns));
%!   VarneskMatlabWrite (op, "out.bin", records);
%!   assert (file_bytes ("out.bin"), uint8 (bytes));
%!   rest = VarneskMatlabReadAll (op, path, numel (sample_record (op, 1)), Inf, "allfields", 1);
%!   VarneskMatlabWrite (op, "out.bin", [records(1), rest]);
%!   assert (file_bytes ("out.bin"), uint8 (bytes));
%!   assert (VarneskMatlabReadAll (op, path, 0, 2, "AllFields", false), VarneskMatlabReadAll (op, path, 0, 2));
%! endfor
%! path = write_file ("old.bin", older_line (1, true));
%! VarneskMatlabWrite (2, "new.bin", VarneskMatlabReadAll (2, path));
%! assert (file_bytes ("new.bin")(1:4), uint8 ([4 0 0 0]));

%!test
%! % The members the structs do not show.
%! path = write_file ("d.bin", dataset_v2 ([1 2], [2500 -29 7], 5, -3, 123456));
%! c = VarneskMatlabReadColumns (0, path, "AllFields", true);
%! assert ({c.TemperatureCount, c.Temperatures, c.ExtraShort, c.ExtraLong}, ...
%!         {3, [25 -0.29 0.07], -3, 123456}, 1e-12);
%! path = write_file ("o.bin", sample_record (3, 4));
%! c = VarneskMatlabReadColumns (3, path, "AllFields", true);
%! assert ({c.RangeLists{1}, c.FlagA, c.FlagB, c.IntValue}, {{[4 2 3]}, 0, 1, 4});
%! assert (fieldnames (VarneskMatlabReadColumns (3, path)), {"data"; "Threshold"});
%! r = VarneskMatlabReadAll (3, path, "AllFields", true);
%! assert ({r.RangeLists, r.FlagA, r.FlagB, r.IntValue}, {{[4 2 3]}, 0, 1, 4});
%! r = VarneskMatlabReadAll (0, write_file ("d.bin", dataset_v2 ([1 2], [2500 -29 7], 5, -3, 123456)), "AllFields", true);
%! assert ({r.TemperatureCount, r.Temperatures, r.ExtraShort, r.ExtraLong}, ...
%!         {3, [25 -0.29 0.07], -3, 123456}, 1e-12);
%! % Without them a dataset has one temperature, an object no range lists.
%! d.Temperature = 21.5; d.Time = 3; d.e = [1 2 3];
%! VarneskMatlabWrite (0, "plain.bin", d);
%! c = VarneskMatlabReadColumns (0, "plain.bin", "AllFields", true);
%! assert ({c.TemperatureCount, c.Temperatures, c.ExtraShort}, {1, [21.5 0 0], 0});

%!test
%! % Values are written as the readers read them back; extra fields are
%! % ignored; a record may be built by hand with any numeric class.
%! late = bitshift (int64 (1), 60) + 1;
%! d = struct ("Temperature", 21.456, "Time", late, "e", int16 ([-32768 32767]), "Mine", "ignored");
%! VarneskMatlabWrite (0, "d.bin", d);
%! c = VarneskMatlabReadColumns (0, "d.bin", "Class", "native");
%! assert ({c.Temperature, c.Time, c.e}, {2146 * 0.01, late, int16([-32768 32767])});
%! r = struct ("Time", 1, "FatValue", pi, "FatResult", [0.1 2; 3 4; 5 6]);
%! VarneskMatlabWrite (6, "r.bin", r);
%! back = VarneskMatlabReadAll (6, "r.bin");
%! assert (back.FatResult, double (single ([0.1 2; 3 4; 5 6])));
%! assert (size (back.FatResult), [3 2]);

%!test
%! % Every check: the identifier and the text name the record and the field.
%! d = struct ("Temperature", 20, "Time", 1, "e", [1 2 3]);
%! line = VarneskMatlabReadAll (2, write_file ("l.bin", sample_record (2, 1)));
%! object = VarneskMatlabReadAll (3, write_file ("o.bin", sample_record (3, 1)));
%! fat = struct ("Time", 1, "FatValue", 2, "FatResult", 1);
%! bad = {0, setfield(d, "e", [1 40000]), "sampleRange", 'field "e" has a sample outside -32768..32767';
%!        0, setfield(d, "e", [1 2.5]), "notWhole", 'field "e" has a sample that is not a whole number (2.5 at element 2)';
%!        0, setfield(d, "e", [1 NaN]), "notWhole", 'field "e" has a sample that is not a whole number (NaN at element 2)';
%!        0, setfield(d, "e", [1 -Inf]), "sampleRange", 'field "e" has a sample outside -32768..32767 (-Inf at element 2)';
%!        0, setfield(d, "e", int64([1 intmax("int64")])), "sampleRange", 'field "e" has a sample outside -32768..32767 (';
%!        0, setfield(d, "e", sparse([1 2 3])), "badValue", 'field "e" must be an N x K matrix or an N x 1 cell of rows, not a 1 x 3 sparse double';
%!        0, setfield(d, "e", [1 2i]), "badValue", 'field "e" must be an N x K matrix or an N x 1 cell of rows, not a 1 x 2 complex double';
%!        0, [setfield(d, "e", sparse([1 2 3])), d], "badValue", 'field "e" must be a real numeric row, not a 1 x 3 sparse double';
%!        0, [setfield(d, "Time", uint64(2^64)), d], "outOfRange", 'field "Time" is beyond the largest 64-bit integer (18446744073709551615)';
%!        0, [setfield(d, "Time", 1i), d], "badValue", 'field "Time" must be a real numeric scalar, not a complex double scalar';
%!        0, setfield(d, "Time", sparse(1)), "badValue", 'field "Time" must be a real numeric scalar, or an N x 1 column of them, not a sparse double scalar';
%!        0, setfield(d, "Time", uint64(18446744073709551615)), "outOfRange", 'field "Time" is beyond the largest 64-bit integer (18446744073709551615)';
%!        0, setfield(d, "Time", uint64(9223372036854775808)), "outOfRange", 'field "Time" is beyond the largest 64-bit integer (9223372036854775808)';
%!        0, setfield(d, "Time", 2^63), "outOfRange", 'field "Time" is beyond the largest 64-bit integer (9223372036854775808)';
%!        0, setfield(d, "Time", -2^64), "outOfRange", 'field "Time" is below the smallest 64-bit integer (-18446744073709551616)';
%!        0, setfield(d, "Time", Inf), "outOfRange", 'field "Time" is beyond the largest 64-bit integer (Inf)';
%!        0, setfield(d, "Time", NaN), "notWhole", 'field "Time" is not a whole number (NaN)';
%!        0, setfield(d, "ExtraShort", int64(32768)), "outOfRange", 'field "ExtraShort" is outside -32768..32767 (32768)';
%!        0, setfield(d, "ExtraLong", uint64(2^40)), "outOfRange", 'field "ExtraLong" is outside -2147483648..2147483647 (1099511627776)';
%!        0, setfield(d, "e", zeros(1, 97)), "sampleCount", 'field "e" has more than 96 samples';
%!        0, setfield(d, "Temperature", 327.68), "temperatureRange", 'field "Temperature" has a temperature whose hundredths';
%!        0, setfield(d, "Temperature", NaN), "temperatureRange", 'field "Temperature"';
%!        0, rmfield(d, "Time"), "missing", 'field "Time" is missing';
%!        0, setfield(d, "Time", 1.5), "notWhole", 'field "Time" is not a whole number (1.5)';
%!        0, setfield(d, "Time", "x"), "badValue", 'field "Time" must be a real numeric scalar, or an N x 1 column of them, not a char scalar';
%!        0, setfield(d, "e", "abc"), "badValue", 'field "e"';
%!        0, setfield(d, "TemperatureCount", 4), "outOfRange", 'field "TemperatureCount" is outside 0..3 (4)';
%!        2, setfield(line, "Information", repmat("a", 1, 4096)), "textTooLong", 'field "Information" is longer than 4095 characters';
%!        2, setfield(line, "Information", ["a" char(0) "b"]), "badText", 'field "Information" holds a zero byte';
%!        2, setfield(line, "e", {}), "", "";
%!        2, setfield(line, "e", {struct("e", zeros(1, 1000))}), "sampleCount", 'field "e{1}.e" must hold 1 to 999 samples';
%!        2, setfield(line, "e", repmat({struct("e", 1)}, 1, 1024)), "datasetCount", 'field "e" has more than 1023 datasets';
%!        2, setfield(line, "SignalBoundaries", 1), "badValue", 'field "SignalBoundaries" must be a 1 x 1 struct';
%!        2, setfield(line, "SignalBoundaries", struct("Start", 1e39, "Stop", 1)), "valueRange", 'field "SignalBoundaries.Start" has a value beyond the range of single';
%!        4, struct("Time", 1, "Temperature", 1, "SignalBoundaries", struct("Start", 1, "Stop", 2), ...
%!                   "Information", "", "SerialNumber", "", "e", {{struct("e", zeros(1, 16))}}), ...
%!           "valueCount", 'field "e{1}.e" must hold 1 to 15 values';
%!        3, setfield(object, "Threshold", [1 256]), "thresholdRange", 'field "Threshold" has a value outside 0..255 (256 at (1, 2))';
%!        3, setfield(object, "Threshold", [1 2; 3 0.5]), "notWhole", 'field "Threshold" has a value that is not a whole number (0.5 at (2, 2))';
%!        3, setfield(object, "Threshold", sparse(eye(3))), "badValue", 'field "Threshold" must be a real numeric matrix, not a 3 x 3 sparse double';
%!        3, setfield(setfield(object, "RangeLists", {[1 2 3; 4 5 2^31]}), "FlagA", 0), "valueRange", 'field "RangeLists" has a value outside the int32 range (2147483648 at (2, 3))';
%!        3, setfield(object, "Threshold", zeros(0, 3)), "imageSize", 'field "Threshold" must be an image';
%!        6, setfield(fat, "FatResult", []), "imageSize", 'field "FatResult" must be an image';
%!        6, setfield(fat, "FatResult", ones(2, 2, 2)), "badValue", 'field "FatResult"';
%!        6, setfield(fat, "FatResult", sparse(4000, 4000)), "badValue", 'field "FatResult" must be an H x W x N array or an N x 1 cell of matrices, not a 4000 x 4000 sparse double';
%!        6, setfield(fat, "FatValue", {1}), "badValue", 'field "FatValue" must be a real numeric scalar, or an N x 1 column of them, not a cell scalar'};
%! for k = 1:rows (bad)
%!   [op, record, mnemonic, text] = bad{k, :};
%!   if (isempty (mnemonic))
%!     VarneskMatlabWrite (op, "fine.bin", record);  % no datasets is a line too
%!     continue;
%!   endif
%!   try
%!     VarneskMatlabWrite (op, "bad.bin", record);
%!     error ("case %d wrote", k);
%!   catch err
%!     if (! strcmp (err.identifier, ["VarneskMatlab:write:" mnemonic]))
%!       error ("case %d: %s %s", k, err.identifier, err.message);
%!     endif
%!     message = regexprep (err.message, '^VarneskMatlabWrite: ', '');
%!     if (! strncmp (message, ["record 1: " text], numel (text) + 10))
%!       error ("case %d: %s", k, message);
%!     endif
%!   end_try_catch
%!   assert (exist ("bad.bin", "file"), 0);
%! endfor

%!test
%! % Argument errors.
%! d = struct ("Temperature", 20, "Time", 1, "e", [1 2 3]);
%! calls = {{0, "x.bin"}, "argumentCount"; {7, "x.bin", d}, "unknownOperation";
%!          {"0", "x.bin", d}, "notDouble"; {[0 1], "x.bin", d}, "notScalar";
%!          {0, 5, d}, "badPath"; {0, "", d}, "badPath"; {0, "x.bin", d, "replace"}, "unknownOption";
%!          {0, "x.bin", d, 1}, "unknownOption"; {0, "x.bin", d, "append", 1}, "argumentCount";
%!          {0, "x.bin", 5}, "badRecords"};
%! for k = 1:rows (calls)
%!   try
%!     VarneskMatlabWrite (calls{k, 1}{:});
%!     error ("call %d wrote", k);
%!   catch err
%!     assert (err.identifier, ["VarneskMatlab:write:" calls{k, 2}]);
%!   end_try_catch
%! endfor

%!test
%! % A record that fails halfway through: the file stays as it was, whether
%! % it is replaced or appended to; appending adds after what was there.
%! records = VarneskMatlabReadAll (0, write_file ("in.bin", [sample_record(0, 1), ...
%!                                 sample_record(0, 2), sample_record(0, 3)]));
%! VarneskMatlabWrite (0, "target.bin", records(1));
%! before = file_bytes ("target.bin");
%! broken = records;
%! broken(3).e = [1 1e6];
%! for mode = {{}, {"append"}}
%!   try
%!     VarneskMatlabWrite (0, "target.bin", broken, mode{1}{:});
%!     error ("wrote");
%!   catch err
%!     assert (regexprep (err.message, '^VarneskMatlabWrite: ', ''), ...
%!             'record 3: field "e" has a sample outside -32768..32767 (1000000 at element 2)');
%!   end_try_catch
%!   assert (file_bytes ("target.bin"), before);
%! endfor
%! assert (numel (dir ("target.bin*")), 1);  % no temporary file left
%! VarneskMatlabWrite (0, "target.bin", records(2:3), "append");
%! assert (VarneskMatlabReadAll (0, "target.bin"), records);
%! % Appending to a file that does not exist makes it.
%! VarneskMatlabWrite (0, "fresh.bin", records, "append");
%! assert (VarneskMatlabReadAll (0, "fresh.bin"), records);

%!test
%! % A folder, a read-only folder, a full disk: an error that says why, and
%! % nothing changed.
%! d = struct ("Temperature", 20, "Time", 1, "e", [1 2 3]);
%! mkdir ("folder");
%! try
%!   VarneskMatlabWrite (0, "folder", d);
%!   error ("wrote");
%! catch err
%!   assert (err.identifier, "VarneskMatlab:write:writeFailed");
%! end_try_catch
%! assert (isfolder ("folder"), true);
%! % A folder the writer may not write to: for root, whom permissions do not
%! % stop, the write is made by a child Octave running as nobody.
%! mkdir ("locked");
%! VarneskMatlabWrite (0, fullfile ("locked", "kept.bin"), d);
%! before = file_bytes (fullfile ("locked", "kept.bin"));
%! target = fullfile (pwd (), "locked", "kept.bin");
%! if (getuid () != 0)
%!   system ("chmod a-w locked");
%!   try
%!     VarneskMatlabWrite (0, target, [d d]);
%!     out = "wrote";
%!   catch err
%!     out = [err.identifier " " err.message];
%!   end_try_catch
%!   system ("chmod u+w locked");
%! else
%!   % nobody may not read the build folder: the writer goes beside the test.
%!   mkdir ("module");
%!   copyfile (fullfile (getenv ("VARNESK_MEX_DIR"), "VarneskMatlabWrite.mex"), "module");
%!   system ("chmod -R a+rX module; chmod 755 locked .");
%!   script = sprintf (["addpath ('%s'); d = struct ('Temperature', 20, 'Time', 1, 'e', 1:3);" ...
%!                      "try, VarneskMatlabWrite (0, '%s', [d d]); disp ('wrote');" ...
%!                      "catch err, disp (err.identifier); disp (err.message); end"], ...
%!                     fullfile (pwd (), "module"), target);
%!   [~, out] = system (sprintf ("runuser -u nobody -- octave-cli --norc --quiet --eval \"%s\" 2>&1", script));
%! endif
%! assert (! isempty (strfind (out, "VarneskMatlab:write:cannotOpen")), out);
%! assert (! isempty (strfind (out, "Permission denied")), out);
%! assert (file_bytes (fullfile ("locked", "kept.bin")), before);
%! % A full disk, as a file size limit in a child Octave (the signal that
%! % limit sends is ignored, so the write fails as on a full disk).
%! VarneskMatlabWrite (0, "full.bin", d);
%! before = file_bytes ("full.bin");
%! script = sprintf (["addpath ('%s'); d = struct ('Temperature', 20, 'Time', 1, 'e', 1:96);" ...
%!                    "try, VarneskMatlabWrite (0, '%s', repmat (d, 1, 100000)); disp ('wrote');" ...
%!                    "catch err, disp (err.identifier); disp (err.message); end;" ...
%!                    "try, VarneskMatlabWrite (0, '%s', repmat (d, 1, 100000), 'append'); disp ('wrote');" ...
%!                    "catch err, disp (err.identifier); end"], ...
%!                   getenv ("VARNESK_MEX_DIR"), fullfile (pwd (), "full.bin"), fullfile (pwd (), "full.bin"));
%! [status, out] = system (sprintf ("bash -c \"trap '' XFSZ; ulimit -f 1024; exec octave-cli --norc --quiet --eval \\\"%s\\\"\"", script));
%! assert (status, 0, out);
%! assert (numel (strfind (out, "VarneskMatlab:write:writeFailed")), 2, out);
%! assert (! isempty (strfind (out, "File too large")), out);
%! assert (file_bytes ("full.bin"), before);
%! assert (numel (dir ("full.bin*")), 1);
