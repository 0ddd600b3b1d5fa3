function varnesk_write_datasets (path, count, first_time)
% varnesk_write_datasets  Write count raw sample datasets, as columns.
%
%   varnesk_write_datasets(path, count, firstTime)
%
%   Writes count raw sample datasets (96 samples, one temperature) with the
%   times firstTime + 1 on to path: one VarneskMatlabWrite call per block of
%   records, the first replacing the file, the others appending.

  block = 100000;
  mode = {};
  for first = 1:block:max (count, 1)
    k = (first:min (first + block - 1, count))';
    columns.Temperature = (2000 + mod (k, 500)) / 100;
    columns.Time = first_time + k;
    columns.e = mod (k * (1:96), 2000) - 1000;
    VarneskMatlabWrite (0, path, columns, mode{:});
    mode = {'append'};
  end
end
