% The writer's benchmark: 1e6 raw sample datasets (96 samples, three
% temperatures) and 16 fat results of 2048 x 2048, written by
% VarneskMatlabWrite from the columns VarneskMatlabReadColumns gives (double
% and native), against the floors, one fwrite of the same bytes already
% encoded: Octave's, and C's (VarneskWriteFloor, bench/octave) alone and
% followed by the fsync that the writer makes before its file takes the
% target's place; and
% against the vectorized encoder a user would write for the datasets
% (typecast the columns into one byte matrix, then one fwrite). Times are
% medians; every output is checked to be the same bytes. `others` names
% further writers called as VarneskMatlabWrite is (an earlier build's MEX
% file copied under another name), for a comparison in the same run.
% Prints figures; fails on nothing.
function run_write (dataset_count = 1e6, fat_count = 16, repetitions = 3, others = {})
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
  report ([{"floor: Octave fwrite of the bytes", @() write_bytes (out, source_bytes (source));
            "floor: C fwrite + fsync", @() VarneskWriteFloor (out, source_bytes (source), true);
            "C fwrite", @() VarneskWriteFloor (out, source_bytes (source), false);
            "vectorized typecast + fwrite", @() write_datasets_vectorized (out, native)};
           writers([{"VarneskMatlabWrite"}, others], 0, out, columns, native)], ...
          repetitions, source, out);

  printf ("\n%d fat results 2048 x 2048\n", fat_count);
  source = fullfile (folder, "source_fat.bin");
  image = mod (reshape (0:2048 * 2048 - 1, 2048, 2048)', 1000) / 1000;
  fat.Time = (1:fat_count)';
  fat.FatValue = 0.5 * ones (fat_count, 1);
  fat.FatResult = repmat (image, 1, 1, fat_count);
  VarneskMatlabWrite (6, source, fat);
  fat_native = VarneskMatlabReadColumns (6, source, "Class", "native");
  report ([{"floor: Octave fwrite of the bytes", @() write_bytes (out, source_bytes (source));
            "floor: C fwrite + fsync", @() VarneskWriteFloor (out, source_bytes (source), true);
            "C fwrite", @() VarneskWriteFloor (out, source_bytes (source), false)};
           writers([{"VarneskMatlabWrite"}, others], 6, out, fat, fat_native)], ...
          repetitions, source, out);
endfunction

% Each writer named, from the double columns and from the native ones.
function list = writers (names, op, out, columns, native)
  list = cell (0, 2);
  for k = 1:numel (names)
    f = str2func (names{k});
    list(end + 1, :) = {sprintf("%s (double columns)", names{k}), @() f (op, out, columns)};
    list(end + 1, :) = {sprintf("%s (native columns)", names{k}), @() f (op, out, native)};
  endfor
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

% The first two writers are the floors: each time is shown over both.
function report (writers, repetitions, source, out)
  printf ("%-44s %10s %10s %8s %8s\n", "writer", "seconds", "MB/s", "/ floor", "/ fsync");
  info = dir (source);
  floors = [NaN, NaN];
  for w = 1:rows (writers)
    times = zeros (1, repetitions);
    for r = 1:repetitions
      source_bytes (source);
      % What the last write left for the disk is stored first: each write,
      % and its fsync, starts from the same state.
      if (isunix ())
        system ("sync");
      endif
      tic;
      writers{w, 2} ();
      times(r) = toc;
    endfor
    seconds = median (times);
    if (w <= 2)
      floors(w) = seconds;
    endif
    same = isequal (source_bytes (out), source_bytes (source));
    printf ("%-44s %10.3f %10.0f %8.2f %8.2f%s\n", writers{w, 1}, seconds, info.bytes / 1e6 / seconds, ...
            seconds ./ floors, ifelse_text (same, "", "  (DIFFERENT BYTES)"));
  endfor
endfunction

function text = ifelse_text (condition, yes, no)
  if (condition)
    text = yes;
  else
    text = no;
  endif
endfunction
