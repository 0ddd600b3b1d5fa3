% varnesk_write_datasets (path, count, firstTime): writes count raw sample
% datasets (96 samples, one temperature), times firstTime + 1 on, as
% columns: one VarneskMatlabWrite call per block of records.
function varnesk_write_datasets (path, count, first_time)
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
