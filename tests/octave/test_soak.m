% A soak: 100000 calls that open, walk, fail, ask for unknown operations and
% pass wrong arguments over both slots, and read whole files in one call as
% struct arrays, as columns and as an index. The process's open descriptors stay
% constant and its resident memory grows by at most 1 MiB after warm-up.

%!function n = open_descriptors ()
%!  n = numel (readdir ("/proc/self/fd"));
%!endfunction

%!function kib = resident_kib ()
%!  status = fileread ("/proc/self/status");
%!  kib = str2double (regexp (status, 'VmRSS:\s*(\d+)', "tokens", "once"){1});
%!endfunction

%!function calls = cycle (datasets, lines, missing)
%!  % 28 calls per cycle.
%!  calls = 28;
%!  [r, e] = VarneskMatlab (0, ["0 " datasets]);
%!  for k = 1:5
%!    [r, e] = VarneskMatlab (0, "0 next");   % four records, then a short read
%!  endfor
%!  [r, e] = VarneskMatlab (4, ["1 " lines]);
%!  [r, e] = VarneskMatlab (4, "1 next");
%!  [r, e] = VarneskMatlab (2, "1 next");      % a rejected trailer
%!  [r, e] = VarneskMatlab (0, ["1 " missing]);
%!  [r, e] = VarneskMatlab (0, "1 next");
%!  [r, e] = VarneskMatlab (0, "9 next");
%!  [r, e] = VarneskMatlab (0, 17);
%!  try, VarneskMatlab (12, "0 next"); catch, end_try_catch
%!  try, VarneskMatlab (int8 (1), "0 next"); catch, end_try_catch
%!  try, VarneskMatlab ([1 2], "0 next"); catch, end_try_catch
%!  try, VarneskMatlab (1); catch, end_try_catch
%!  [r, e] = VarneskMatlab (6, ["0 " datasets]);  % wrong type: rejected at the magic
%!  [r, e] = VarneskMatlab (6, "0 next");
%!  [r, e] = VarneskMatlab (1, "0 next");
%!  [r, e, o] = VarneskMatlabReadAll (0, datasets);
%!  [r, e, o] = VarneskMatlabReadAll (4, lines, 0, 1);
%!  [r, e, o] = VarneskMatlabReadAll (0, missing);
%!  try, VarneskMatlabReadAll (0, datasets, -1); catch, end_try_catch
%!  [c, e, o] = VarneskMatlabReadColumns (0, datasets, "Class", "native");
%!  [c, e, o] = VarneskMatlabReadColumns (4, lines);
%!  [x, e, o] = VarneskMatlabIndex (0, datasets);
%!  [x, e, o] = VarneskMatlabIndex (4, missing);
%!endfunction

%!test
%! records = [];
%! for k = 1:4
%!   records = [records, dataset_v2(1:96, [1 2 3], k)];
%! endfor
%! datasets = write_file ("soak-datasets.bin", records);
%! lines = write_file ("soak-lines.bin", [line_v4(1, 2, "a", "b", {single(1:15), single(1)}), ...
%!                                        line_v4(2, 3, "c", "d", {})]);
%! missing = fullfile (pwd (), "soak-missing.bin");
%! calls = 0;
%! while (calls < 10000)
%!   calls += cycle (datasets, lines, missing);
%! endwhile
%! fds_before = open_descriptors ();
%! rss_before = resident_kib ();
%! tic;
%! while (calls < 110000)
%!   calls += cycle (datasets, lines, missing);
%! endwhile
%! seconds = toc;
%! fds_after = open_descriptors ();
%! rss_after = resident_kib ();
%! printf ("soak: %d calls after warm-up in %.1f s; descriptors %d -> %d; resident %d KiB -> %d KiB (%+d KiB)\n",
%!         calls - 10000, seconds, fds_before, fds_after, rss_before, rss_after,
%!         rss_after - rss_before);
%! assert (fds_after, fds_before);
%! assert (rss_after - rss_before <= 1024);
