% example_parallel (folder, workers): reads many record files, and one file
% in record ranges, on several workers with Octave's parcellfun (package
% "parallel"), and checks that the results equal a serial read. Returns both
% results: [folderResults, rangeResults, serialFolder, serialRanges].
%
% The module keeps nothing between whole-file calls, so workers share
% nothing. In MATLAB, with the Parallel Computing Toolbox, the same is:
%
%   files = dir(fullfile(folder, '*.bin'));
%   records = cell(1, numel(files));
%   parfor k = 1:numel(files)
%     records{k} = VarneskMatlabReadAll(0, fullfile(folder, files(k).name));
%   end
%
%   index = VarneskMatlabIndex(0, path);        % one huge file, in ranges
%   first = 1:10000:numel(index.Offset);
%   ranges = cell(1, numel(first));
%   parfor r = 1:numel(first)
%     count = min(10000, numel(index.Offset) - first(r) + 1);
%     ranges{r} = VarneskMatlabReadAll(0, path, index.Offset(first(r)), count);
%   end
%   records = [ranges{:}];
function [by_file, by_range, serial_files, serial_range] = example_parallel (folder = tempdir (), workers = 2)
  pkg load parallel
  % A folder of record files: eight files of 200 raw sample datasets.
  paths = cell (1, 8);
  for k = 1:numel (paths)
    paths{k} = fullfile (folder, sprintf ("run%d.bin", k));
    write_datasets (paths{k}, 200, 1000 * k);
  endfor
  read = @(path) VarneskMatlabReadAll (0, path);
  by_file = parcellfun (workers, read, paths, "UniformOutput", false, "VerboseLevel", 0);
  serial_files = cellfun (read, paths, "UniformOutput", false);
  printf ("%d files read on %d workers: %d records, equal to the serial read: %d\n", ...
          numel (paths), workers, sum (cellfun (@numel, by_file)), isequal (by_file, serial_files));

  % One file in ranges of records, found by its index.
  path = fullfile (folder, "big.bin");
  write_datasets (path, 5000, 0);
  index = VarneskMatlabIndex (0, path);
  range = 1000;
  first = 1:range:numel (index.Offset);
  counts = min (range, numel (index.Offset) - first + 1);
  read_range = @(offset, count) VarneskMatlabReadAll (0, path, offset, count);
  parts = parcellfun (workers, read_range, num2cell (index.Offset(first)'), num2cell (counts), ...
                      "UniformOutput", false, "VerboseLevel", 0);
  by_range = [parts{:}];
  serial_range = VarneskMatlabReadAll (0, path);
  printf ("%d records in %d ranges on %d workers, equal to the serial read: %d\n", ...
          numel (by_range), numel (first), workers, isequal (by_range, serial_range));
endfunction

% count raw sample datasets (version 2, 96 samples), times from first_time on.
function write_datasets (path, count, first_time)
  fid = fopen (path, "w");
  for k = 1:count
    fwrite (fid, [2 96], "int32");
    fwrite (fid, mod (k * (1:96), 2000) - 1000, "int16");
    fwrite (fid, 1, "int16");
    fwrite (fid, 2000 + mod (k, 500), "int16");
    fwrite (fid, first_time + k, "int64");
    fwrite (fid, 0, "int16");
    fwrite (fid, 0, "int32");
  endfor
  fclose (fid);
endfunction
