% example_parallel_files (folder, workers): reads a folder of record files on
% several workers with Octave's parcellfun (package "parallel") and checks
% that the result equals a serial read. Returns [byFile, serial].
%
% The whole-file functions keep nothing between calls, so workers share
% nothing. In MATLAB, with the Parallel Computing Toolbox, the same is:
%
%   files = dir(fullfile(folder, '*.bin'));
%   records = cell(1, numel(files));
%   parfor k = 1:numel(files)
%     records{k} = VarneskMatlabReadAll(0, fullfile(folder, files(k).name));
%   end
function [by_file, serial] = example_parallel_files (folder = tempdir (), workers = 2)
  pkg load parallel
  % A folder of record files: eight files of 200 raw sample datasets.
  paths = cell (1, 8);
  for k = 1:numel (paths)
    paths{k} = fullfile (folder, sprintf ("run%d.bin", k));
    varnesk_write_datasets (paths{k}, 200, 1000 * k);
  endfor
  read = @(path) VarneskMatlabReadAll (0, path);
  by_file = parcellfun (workers, read, paths, "UniformOutput", false, "VerboseLevel", 0);
  serial = cellfun (read, paths, "UniformOutput", false);
  printf ("%d files read on %d workers: %d records, equal to the serial read: %d\n", ...
          numel (paths), workers, sum (cellfun (@numel, by_file)), isequal (by_file, serial));
endfunction
