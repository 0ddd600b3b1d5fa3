% VarneskMatlabReadAll returns exactly the records of a "next" loop, stops
% where the loop stops, and resumes from endOffset.

%!test
%! for op = 0:6
%!   bytes = [sample_record(op, 1), sample_record(op, 2), sample_record(op, 3)];
%!   path = write_file (sprintf ("all-%d.bin", op), bytes);
%!   [expected, loop_error] = next_loop (op, path);
%!   [records, e, end_offset] = VarneskMatlabReadAll (op, path);
%!   assert (size (records), [1 3]);
%!   assert (e, "");
%!   assert (end_offset, numel (bytes));
%!   assert (fieldnames (records), fieldnames (expected{1}));
%!   for k = 1:3
%!     assert (records(k), expected{k});
%!   endfor
%! endfor

%!test
%! % A truncated last record: the same stop as the loop, and resuming reads it.
%! for op = 0:6
%!   whole = sample_record (op, 2);
%!   first = sample_record (op, 1);
%!   path = write_file (sprintf ("cut-%d.bin", op), [first, whole(1:end-1)]);
%!   [expected, loop_error] = next_loop (op, path);
%!   [records, e, end_offset] = VarneskMatlabReadAll (op, path);
%!   assert (numel (records), numel (expected));
%!   assert (records(1), expected{1});
%!   assert (e, loop_error);
%!   assert (e, "Incorrect character count returned");
%!   assert (end_offset, numel (first));
%!   write_file (sprintf ("cut-%d.bin", op), whole(end), "a");
%!   [rest, e] = VarneskMatlabReadAll (op, path, end_offset);
%!   assert (numel (rest), 1);
%!   assert (e, "");
%! endfor

%!test
%! % A rejected record stops both with an empty error text.
%! rejected = dataset_v2 (1, 1, 1);
%! rejected(1) = 9;
%! path = write_file ("rejected.bin", [sample_record(0, 1), rejected, sample_record(0, 2)]);
%! [expected, loop_error] = next_loop (0, path);
%! [records, e, end_offset] = VarneskMatlabReadAll (0, path);
%! assert (numel (records), 1);
%! assert (records(1), expected{1});
%! assert (e, "");
%! assert (end_offset, numel (sample_record (0, 1)));
%! [records, e] = VarneskMatlabReadAll (0, path, end_offset + numel (rejected), 1);
%! assert (numel (records), 1);
%! assert (records(1).Time, 102);

%!test
%! path = write_file ("times.bin", [sample_record(0, 1), sample_record(0, 2)]);
%! records = VarneskMatlabReadAll (0, path);
%! assert ([records.Time], [101 102]);
%! [records, e] = VarneskMatlabReadAll (0, fullfile (pwd (), "missing"));
%! assert (size (records), [1 0]);
%! assert (fieldnames (records), {"Temperature"; "Time"; "e"});
%! assert (e, ["Unable to open " fullfile(pwd (), "missing")]);

%!error <Unknown operation 7> VarneskMatlabReadAll (7, "x")
%!error <startOffset must be> VarneskMatlabReadAll (0, "x", -1)
%!error <maxRecords must be> VarneskMatlabReadAll (0, "x", 0, 2.5)
%!error <Expected two to four parameters> VarneskMatlabReadAll (0)
