% The Octave benchmark: three workloads, each read by the module, by the
% host's floor (VarneskFloor: values of the same shapes from constants) and
% by the plain fread reader a user would write. Prints per-record times, the
% ratios module / floor and peer / module, each the median of several runs.
% "next" of small records is also set beside floors that make its system
% calls: one read at the record's offset, and that read with the look at
% the path, measured in turns with the module.
function run_benchmark ()
  repetitions = 7;
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));

  datasets = fullfile (folder, "datasets.bin");
  dataset_count = 20000;
  write_datasets (datasets, dataset_count);
  fat = fullfile (folder, "fat.bin");
  write_fat_results (fat, repetitions + 1, 2048, 2048);
  line = fullfile (folder, "scanline.bin");
  write_scan_lines (line, repetitions + 1, 1000, 999);

  next_times = next_against_floors (2 * repetitions + 1, datasets, dataset_count, 222);
  printf ("%-34s %12s %12s %12s %10s %10s\n", "workload (per record)", "module", "floor", ...
          "fread peer", "mod/floor", "peer/mod");
  report ("20000 raw sample datasets, next", median (next_times(:, 1)), ...
          median (next_times(:, 2)), ...
          measure (repetitions, @() peer_datasets (datasets, dataset_count)));
  evalc ("VarneskMatlab (6, ['0 ' fat]);");
  report ("fat result 2048 x 2048 (op 6)", ...
          measure (repetitions, @() next_module (6)), ...
          measure (repetitions, @() next_floor (6, 2048, 2048)), ...
          measure (repetitions, @() peer_fat (fat)));
  evalc ("VarneskMatlab (2, ['1 ' line]);");
  report ("scan line 1000 x 999 (op 2)", ...
          measure (repetitions, @() next_module (2, "1 next")), ...
          measure (repetitions, @() next_floor (2, 1000, 999)), ...
          measure (repetitions, @() peer_scan_line (line)));
  if (exist ("VarneskMatlabReadAll") == 3)
    report ("20000 datasets, VarneskMatlabReadAll", ...
            measure (repetitions, @() read_all (datasets, dataset_count)), ...
            measure (repetitions, @() walk_module (0, datasets, dataset_count)), NaN);
    printf ("  (for the last row the floor column is the \"next\" loop of the module)\n");
  endif
endfunction

% Walks of the module and of each floor in turn, repeated: each row of times
% is one turn (module, constants, one read per call, one read and the look at
% the path), each turn starting one further along, so that none always runs
% first. Prints medians and ranges, and each floor's ratio as the median (and
% range) of the turns' own ratios: a turn's walks run back to back, so a
% change of the machine's load between turns cancels.
function times = next_against_floors (turns, path, count, record_bytes)
  names = {"module", "floor: constants", "floor: one pread (1 KiB) per call", ...
           "floor: one pread and one stat of the path"};
  times = zeros (turns, 4);
  for k = 1:turns
    for j = circshift (1:4, [0, 1 - k])
      switch (j)
        case 1
          times(k, j) = walk_module (0, path, count);
          continue;
        case 2
          VarneskFloor ("file");
        case 3
          VarneskFloor ("file", path, record_bytes, false);
        case 4
          VarneskFloor ("file", path, record_bytes, true);
      endswitch
      times(k, j) = walk_floor (0, count, 96, 0);
    endfor
  endfor
  VarneskFloor ("file");
  printf ("\"next\" of %d raw sample datasets against its floors, %d turns (median, range):\n", ...
          count, turns);
  for j = 1:4
    printf ("  %-44s %7.2f us (%5.2f to %5.2f)", names{j}, 1e6 * median (times(:, j)), ...
            1e6 * min (times(:, j)), 1e6 * max (times(:, j)));
    if (j > 1)
      ratios = times(:, 1) ./ times(:, j);
      printf ("   module / it %5.3f (%5.3f to %5.3f)", median (ratios), min (ratios), max (ratios));
    endif
    printf ("\n");
  endfor
endfunction

function seconds = measure (repetitions, run)
  times = zeros (1, repetitions);
  for k = 1:repetitions
    times(k) = run ();
  endfor
  seconds = median (times);
endfunction

function report (name, module, floor, peer)
  printf ("%-34s %9.2f us %9.2f us %9.2f us %10.3f %10.2f\n", name, 1e6 * module, ...
          1e6 * floor, 1e6 * peer, module / floor, peer / module);
endfunction

% The module's loop and the floor's loop are written alike.
function seconds = walk_module (op, path, count)
  evalc ("VarneskMatlab (op, ['0 ' path]);");
  tic;
  for k = 2:count
    [r, e] = VarneskMatlab (op, "0 next");
  endfor
  seconds = toc / (count - 1);
endfunction

function seconds = walk_floor (op, count, a, b)
  VarneskFloor ("shape", a, b);
  tic;
  for k = 2:count
    [r, e] = VarneskFloor (op, "0 next");
  endfor
  seconds = toc / (count - 1);
endfunction

function seconds = next_module (op, request = "0 next")
  tic;
  [r, e] = VarneskMatlab (op, request);
  seconds = toc;
endfunction

function seconds = next_floor (op, a, b)
  VarneskFloor ("shape", a, b);
  tic;
  [r, e] = VarneskFloor (op, "0 next");
  seconds = toc;
endfunction

function seconds = read_all (path, count)
  tic;
  [records, e] = VarneskMatlabReadAll (0, path);
  seconds = toc / count;
endfunction

% The readers a user would write with fread, one call per field.
function seconds = peer_datasets (path, count)
  fid = fopen (path, "r");
  tic;
  for k = 1:count
    version = fread (fid, 1, "int32");
    n = fread (fid, 1, "int32");
    samples = fread (fid, [1 n], "int16");
    m = fread (fid, 1, "int16");
    temperatures = fread (fid, m, "int16") * 0.01;
    time = fread (fid, 1, "int64");
    extra_short = fread (fid, 1, "int16");
    extra_long = fread (fid, 1, "int32");
    r = struct ("Temperature", temperatures(1), "Time", time, "e", samples);
  endfor
  seconds = toc / count;
  fclose (fid);
endfunction

function seconds = peer_fat (path)
  fid = fopen (path, "r");
  tic;
  magic = fread (fid, 1, "int32");
  time = fread (fid, 1, "int64");
  value = fread (fid, 1, "double");
  w = fread (fid, 1, "int32");
  h = fread (fid, 1, "int32");
  image = fread (fid, [w h], "float32=>double")';
  r = struct ("Time", time, "FatValue", value, "FatResult", image);
  seconds = toc;
  fclose (fid);
endfunction

function seconds = peer_scan_line (path)
  fid = fopen (path, "r");
  tic;
  version = fread (fid, 1, "int32");
  time = fread (fid, 1, "int64");
  bounds = fread (fid, 2, "float32");
  temperature = fread (fid, 1, "double");
  information = char (fread (fid, [1 fread(fid, 1, "int32")], "char"));
  serial = char (fread (fid, [1 fread(fid, 1, "int32")], "char"));
  n = fread (fid, 1, "int32");
  e = cell (1, n);
  for k = 1:n
    count = fread (fid, 1, "int32");
    e{k} = struct ("e", fread (fid, [1 count], "int16"));
  endfor
  marker = fread (fid, 1, "uint8");
  ranges = fread (fid, 6, "double");
  r = struct ("Time", time, "Temperature", temperature, ...
              "SignalBoundaries", struct ("Start", bounds(1), "Stop", bounds(2)), ...
              "Information", information, "SerialNumber", serial, ...
              "SignalRanges", struct ("BaseLevelStart", ranges(2), "BaseLevelEnd", ranges(3), ...
                                      "PulseCenter", ranges(1), "SignalStart", ranges(4), ...
                                      "SignalEnd", ranges(5), "Period", ranges(6)));
  r.e = e;
  seconds = toc;
  fclose (fid);
endfunction

function write_datasets (path, count)
  record = [typecast(int32([2 96]), "uint8"), typecast(int16(1:96), "uint8"), ...
            typecast(int16([3 2100 2200 2300]), "uint8"), typecast(int64(12345), "uint8"), ...
            typecast(int16(0), "uint8"), typecast(int32(0), "uint8")];
  fid = fopen (path, "w");
  fwrite (fid, repmat (record, 1, count), "uint8");
  fclose (fid);
endfunction

function write_fat_results (path, count, w, h)
  header = [typecast(uint32(0xFFFF0001), "uint8"), typecast(int64(1), "uint8"), ...
            typecast(0.5, "uint8"), typecast(int32([w h]), "uint8")];
  pixels = typecast (single (mod (0:(w * h - 1), 1000)), "uint8");
  fid = fopen (path, "w");
  for k = 1:count
    fwrite (fid, header, "uint8");
    fwrite (fid, pixels, "uint8");
  endfor
  fclose (fid);
endfunction

function write_scan_lines (path, count, channels, samples)
  header = [typecast(int32(4), "uint8"), typecast(int64(1), "uint8"), ...
            typecast(single([0 100]), "uint8"), typecast(21.5, "uint8"), ...
            typecast(int32([0 0]), "uint8"), typecast(int32(channels), "uint8")];
  channel = [typecast(int32(samples), "uint8"), typecast(int16(1:samples), "uint8")];
  trailer = [uint8(1), typecast(1:6, "uint8")];
  record = [header, repmat(channel, 1, channels), trailer];
  fid = fopen (path, "w");
  for k = 1:count
    fwrite (fid, record, "uint8");
  endfor
  fclose (fid);
endfunction
