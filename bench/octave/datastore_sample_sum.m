% The sum of the samples of the raw datasets of ranges (ds.Ranges of a
% datastore or of one of its parts), read block by block as native columns:
% what run_datastore's workers compute.
function total = datastore_sample_sum (ranges)
  ds = VarneskDatastore (ranges, 0, "Class", "native");
  total = 0;
  while (hasdata (ds))
    columns = read (ds);
    total = total + sum (double (columns.e(:)));
  endwhile
endfunction
