% The big-files benchmark: a file of raw sample datasets (96 samples, 3
% temperatures) and a file of 2048 x 2048 fat results, each read whole by
% VarneskMatlabReadColumns (double and native), by VarneskMatlabReadAll, by
% the vectorized reader a user would write for that one layout (one fread,
% reshape, typecast), and by the floor (VarneskColumnsFloor: one read of the
% file into columns of the same shapes, no decoding); VarneskMatlabIndex
% against the full columns read. Times are medians in this process; peak
% memory is measured in a fresh process per read (VmHWM growth against the
% bytes of what the read returns). Prints figures; fails on nothing.
function run_big_files (dataset_count = 1e6, fat_count = 16, repetitions = 3)
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));
  datasets = fullfile (folder, "datasets.bin");
  write_datasets (datasets, dataset_count);
  fat = fullfile (folder, "fat.bin");
  write_fat_results (fat, fat_count, 2048, 2048);

  workloads = {sprintf("%d raw sample datasets", dataset_count), datasets, 0, @peer_datasets_columns;
               sprintf("%d fat results 2048 x 2048", fat_count), fat, 6, @peer_fat_columns};
  for w = 1:rows (workloads)
    [name, path, op, peer] = workloads{w, :};
    info = dir (path);
    printf ("\n%s (%.0f MB)\n", name, info.bytes / 1e6);
    printf ("%-34s %10s %12s %14s\n", "reader", "seconds", "peak MB", "peak / output");
    readers = {"VarneskMatlabReadColumns", @() VarneskMatlabReadColumns (op, path);
               "VarneskMatlabReadColumns native", @() VarneskMatlabReadColumns (op, path, "Class", "native");
               "VarneskMatlabReadAll", @() VarneskMatlabReadAll (op, path);
               "vectorized fread reader", @() peer (path);
               "floor (one read into columns)", @() VarneskColumnsFloor (path, op);
               "VarneskMatlabIndex", @() VarneskMatlabIndex (op, path)};
    expressions = {sprintf("VarneskMatlabReadColumns (%d, '%s')", op, path);
                   sprintf("VarneskMatlabReadColumns (%d, '%s', 'Class', 'native')", op, path);
                   sprintf("VarneskMatlabReadAll (%d, '%s')", op, path);
                   sprintf("%s ('%s')", func2str (peer), path);
                   sprintf("VarneskColumnsFloor ('%s', %d)", path, op);
                   sprintf("VarneskMatlabIndex (%d, '%s')", op, path)};
    seconds = zeros (1, rows (readers));
    for r = 1:rows (readers)
      seconds(r) = measure (repetitions, readers{r, 2});
      [peak, output] = peak_memory (expressions{r});
      printf ("%-34s %10.3f %12.0f %14.2f\n", readers{r, 1}, seconds(r), peak / 1e6, peak / output);
    endfor
    printf ("columns / vectorized %.2f, columns / floor %.2f, native / vectorized %.2f, ", ...
            seconds(1) / seconds(4), seconds(1) / seconds(5), seconds(2) / seconds(4));
    printf ("full columns read / index %.1f\n", seconds(1) / seconds(6));
  endfor
endfunction

function seconds = measure (repetitions, run)
  times = zeros (1, repetitions);
  for k = 1:repetitions
    tic;
    result = run ();
    times(k) = toc;
    clear result;
  endfor
  seconds = median (times);
endfunction

% Peak resident growth of one read in a fresh process, and the bytes it returned.
function [peak, output] = peak_memory (expression)
  folders = {fileparts(which ("VarneskMatlabReadColumns")), fileparts(which ("VarneskColumnsFloor")), ...
             fileparts(mfilename ("fullpath"))};
  paths = sprintf ("addpath ('%s'); ", folders{:});
  script = [paths ...
            "kib = @(name) str2double (regexp (fileread ('/proc/self/status'), [name ':\\s*(\\d+)'], 'tokens', 'once'){1});" ...
            "before = kib ('VmRSS'); x = " expression "; after = kib ('VmHWM'); w = whos ('x');" ...
            "printf ('%d %d\\n', 1024 * (after - before), w.bytes);"];
  octave = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
  [status, out] = system (sprintf ("'%s' --norc --no-history --quiet --eval \"%s\"", octave, script));
  values = sscanf (out, "%d %d");
  if (status != 0 || numel (values) != 2)
    peak = NaN;
    output = NaN;
  else
    peak = values(1);
    output = values(2);
  endif
endfunction

function write_datasets (path, count)
  record = [typecast(int32([2 96]), "uint8"), typecast(int16(mod ((1:96) * 37, 4000) - 2000), "uint8"), ...
            typecast(int16(3), "uint8"), typecast(int16([2150 2160 2170]), "uint8"), ...
            zeros(1, 8, "uint8"), zeros(1, 6, "uint8")];
  chunk = 100000;
  fid = fopen (path, "w");
  for first = 1:chunk:count
    n = min (chunk, count - first + 1);
    block = repmat (record', 1, n);
    block(209:216, :) = reshape (typecast (int64 (first:first + n - 1), "uint8"), 8, n);
    fwrite (fid, block, "uint8");
  endfor
  fclose (fid);
endfunction

function write_fat_results (path, count, w, h)
  fid = fopen (path, "w");
  image = single (mod ((0:w * h - 1), 1000) / 1000);
  for k = 1:count
    fwrite (fid, 0xFFFF0001, "uint32");
    fwrite (fid, k, "int64");
    fwrite (fid, 0.5, "double");
    fwrite (fid, [w h], "int32");
    fwrite (fid, image, "single");
  endfor
  fclose (fid);
endfunction
