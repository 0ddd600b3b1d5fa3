% example_parallel_ranges (folder, workers): splits one big record file into
% ranges of records found by its index, reads the ranges on several workers
% with Octave's parcellfun (package "parallel") and checks that the result
% equals a serial read. Returns [byRange, serial].
%
% In MATLAB, with the Parallel Computing Toolbox, the same is:
%
%   index = VarneskMatlabIndex(0, path);
%   first = 1:10000:numel(index.Offset);
%   parts = cell(1, numel(first));
%   parfor r = 1:numel(first)
%     count = min(10000, numel(index.Offset) - first(r) + 1);
%     parts{r} = VarneskMatlabReadAll(0, path, index.Offset(first(r)), count);
%   end
%   records = [parts{:}];
function [by_range, serial] = example_parallel_ranges (folder = tempdir (), workers = 2)
  pkg load parallel
  path = fullfile (folder, "big.bin");
  varnesk_write_datasets (path, 5000, 0);
  index = VarneskMatlabIndex (0, path);
  range = 1000;
  first = 1:range:numel (index.Offset);
  counts = min (range, numel (index.Offset) - first + 1);
  read_range = @(offset, count) VarneskMatlabReadAll (0, path, offset, count);
  parts = parcellfun (workers, read_range, num2cell (index.Offset(first)'), num2cell (counts), ...
                      "UniformOutput", false, "VerboseLevel", 0);
  by_range = [parts{:}];
  serial = VarneskMatlabReadAll (0, path);
  printf ("%d records in %d ranges on %d workers, equal to the serial read: %d\n", ...
          numel (by_range), numel (first), workers, isequal (by_range, serial));
endfunction
