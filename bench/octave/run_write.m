% The writer's benchmark: 1e6 raw sample datasets (96 samples, three
% temperatures) and 16 fat results of 2048 x 2048, written by
% VarneskMatlabWrite from the columns VarneskMatlabReadColumns gives (double
% and native), against the floor: one fwrite of the same bytes, already
% encoded, and against the vectorized encoder a user would write for the
% datasets (typecast the columns into one byte matrix, then one fwrite).
% Times are medians; every output is checked to be the same bytes. The
% writer also asks the system to store the file before it takes the
% target's place (fsync), which the floor does not. Prints figures; fails
% on nothing.
function run_write (dataset_count = 1e6, fat_count = 16, repetitions = 3)
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));
  source = fullfile (folder, "source.bin");
  out = fullfile (folder, "out.bin");

  printf ("\n%d raw sample datasets\n", dataset_count);
  k = (1:dataset_count)';
  columns.Temperature = 21.5 + mod (k, 7) / 100;
  columns.Time = 1700000000000 + k;
  columns.e = mod (k * (1:96), 4000) - 2000;
  columns.TemperatureCount = 3 * ones (dataset_count, 1);
  columns.Temperatures = [22 * ones(dataset_count, 1), 22.5 * ones(dataset_count, 1)];
  columns.ExtraShort = zeros (dataset_count, 1);
  columns.ExtraLong = zeros (dataset_count, 1);
  VarneskMatlabWrite (0, source, columns);
  native = VarneskMatlabReadColumns (0, source, "Class", "native", "AllFields", true);
  report ({"floor: one fwrite of the bytes", @() write_bytes (out, source_bytes (source));
           "vectorized typecast + fwrite", @() write_datasets_vectorized (out, native);
           "VarneskMatlabWrite (double columns)", @() VarneskMatlabWrite (0, out, columns);
           "VarneskMatlabWrite (native columns)", @() VarneskMatlabWrite (0, out, native)}, ...
          repetitions, source, out);

  printf ("\n%d fat results 2048 x 2048\n", fat_count);
  source = fullfile (folder, "source_fat.bin");
  image = mod (reshape (0:2048 * 2048 - 1, 2048, 2048)', 1000) / 1000;
  fat.Time = (1:fat_count)';
  fat.FatValue = 0.5 * ones (fat_count, 1);
  fat.FatResult = repmat (image, 1, 1, fat_count);
  VarneskMatlabWrite (6, source, fat);
  fat_native = VarneskMatlabReadColumns (6, source, "Class", "native");
  report ({"floor: one fwrite of the bytes", @() write_bytes (out, source_bytes (source));
           "VarneskMatlabWrite (double columns)", @() VarneskMatlabWrite (6, out, fat);
           "VarneskMatlabWrite (native columns)", @() VarneskMatlabWrite (6, out, fat_native)}, ...
          repetitions, source, out);
endfunction

% The bytes are read before the clock starts: the floor only writes.
function bytes = source_bytes (path)
  persistent cached_path cached_bytes;
  if (! strcmp (cached_path, path) || isempty (cached_bytes))
    f = fopen (path, "r");
    cached_bytes = fread (f, Inf, "uint8=>uint8");
    fclose (f);
    cached_path = path;
  endif
  bytes = cached_bytes;
endfunction

function write_bytes (path, bytes)
  f = fopen (path, "w");
  fwrite (f, bytes, "uint8");
  fclose (f);
endfunction

function write_datasets_vectorized (path, c)
  n = numel (c.Time);
  block = [repmat(typecast (int32 ([2 96]), "uint8")', 1, n);
           reshape(typecast (reshape (c.e', [], 1), "uint8"), 192, n);
           repmat(typecast (int16 (3), "uint8")', 1, n);
           reshape(typecast (reshape (int16 (round ([c.Temperature, c.Temperatures]' * 100)), [], 1), "uint8"), 6, n);
           reshape(typecast (c.Time, "uint8"), 8, n);
           reshape(typecast (int16 (c.ExtraShort), "uint8"), 2, n);
           reshape(typecast (int32 (c.ExtraLong), "uint8"), 4, n)];
  write_bytes (path, block(:));
endfunction

function report (writers, repetitions, source, out)
  printf ("%-38s %10s %10s %8s\n", "writer", "seconds", "MB/s", "/ floor");
  info = dir (source);
  floor = NaN;
  for w = 1:rows (writers)
    times = zeros (1, repetitions);
    for r = 1:repetitions
      source_bytes (source);
      tic;
      writers{w, 2} ();
      times(r) = toc;
    endfor
    seconds = median (times);
    if (w == 1)
      floor = seconds;
    endif
    same = isequal (source_bytes (out), source_bytes (source));
    printf ("%-38s %10.3f %10.0f %8.2f%s\n", writers{w, 1}, seconds, info.bytes / 1e6 / seconds, ...
            seconds / floor, ifelse_text (same, "", "  (DIFFERENT BYTES)"));
  endfor
endfunction

function text = ifelse_text (condition, yes, no)
  if (condition)
    text = yes;
  else
    text = no;
  endif
endfunction
