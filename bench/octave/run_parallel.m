% What reading on parcellfun's workers buys in Octave: the two parallel
% examples (each worker returns a small summary) at several worker counts,
% as each prints its own time on the workers and in one process, and the
% same eight files returned whole, as native columns and as struct arrays,
% on four workers against one process. Medians of repetitions runs. Prints
% figures; fails on nothing.
function run_parallel (worker_counts = [2 4 8], repetitions = 5)
  pkg load parallel
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));
  printf ("%d processors\n", nproc ());
  printf ("%-58s %8s %10s %10s\n", "work", "workers", "workers s", "serial s");
  examples = {"8 files of 100000 datasets, a summary each", "example_parallel_files (folder, %d)";
              "1000000 datasets in ranges, a summary each", "example_parallel_ranges (folder, %d, 1e6)"};
  for e = 1:rows (examples)
    for workers = worker_counts
      times = zeros (repetitions, 2);
      for r = 1:repetitions
        out = evalc (sprintf (examples{e, 2}, workers));
        times(r, :) = sscanf (regexp (out, '[\d.]+ s on \d+ workers, [\d.]+ s', "match", "once"), ...
                              "%f s on %*d workers, %f s")';
      endfor
      printf ("%-58s %8d %10.3f %10.3f\n", examples{e, 1}, workers, median (times));
    endfor
  endfor

  % The files of example_parallel_files, returned whole (the results are
  % assigned: without an output parcellfun sends nothing back).
  paths = arrayfun (@(k) fullfile (folder, sprintf ("run%d.bin", k)), 1:8, "UniformOutput", false);
  readers = {"the 8 files whole as native columns", paths, ...
             @(p) VarneskMatlabReadColumns (0, p, "Class", "native");
             "2 of the files whole as struct arrays", paths(1:2), @(p) VarneskMatlabReadAll (0, p)};
  for k = 1:rows (readers)
    [name, files, read] = readers{k, :};
    times = zeros (repetitions, 2);
    for r = 1:repetitions
      t = tic ();
      results = parcellfun (4, read, files, "UniformOutput", false, "VerboseLevel", 0);
      times(r, 1) = toc (t);
      t = tic ();
      results = cellfun (read, files, "UniformOutput", false);
      times(r, 2) = toc (t);
    endfor
    printf ("%-58s %8d %10.3f %10.3f\n", name, 4, median (times));
  endfor
endfunction
