function files = varnesk_sample_files (folder)
% varnesk_sample_files  Write one small sample file per record family.
%
%   files = varnesk_sample_files(folder)
%
%   Writes the sample files of the examples into folder and returns their
%   paths: files.datasets, files.scan_line, files.resampled_line, files.fat,
%   files.combined, files.object. Each record is a struct as the readers
%   return it, written by VarneskMatlabWrite. VarneskMatlab is unloaded
%   first, which closes its slots' files.

  % VarneskMatlab's slots may hold these files open from an earlier
  % example; unloading it closes them, as Windows replaces no open file.
  clear ('VarneskMatlab');
  files.datasets = fullfile (folder, 'datasets.bin');
  for k = 1:4
    % The count of temperatures, the two after Temperature and the carried
    % values are the fields that VarneskMatlabReadColumns gives with
    % 'AllFields'.
    datasets(k) = struct ('Temperature', (2140 + 5 * k) / 100, 'Time', 1700000000000 + 250 * k, ...
                          'e', round (800 * exp (-((1:96) - 40 - 4 * k).^2 / 60)), ...
                          'TemperatureCount', 3, 'Temperatures', [2200, 2260] / 100, ...
                          'ExtraShort', 0, 'ExtraLong', 0);
  end
  VarneskMatlabWrite (0, files.datasets, datasets);

  files.scan_line = fullfile (folder, 'scan_line.bin');
  scan = line_head (1700000000100, 'sample scan');
  for channel = 1:4
    scan.e{channel} = struct ('e', round (channel * 100 * sin ((0:31) * pi / 31)));
  end
  scan.SignalRanges = struct ('BaseLevelStart', 2, 'BaseLevelEnd', 6, 'PulseCenter', 16, ...
                              'SignalStart', 8, 'SignalEnd', 24, 'Period', 32);
  VarneskMatlabWrite (2, files.scan_line, scan);

  files.resampled_line = fullfile (folder, 'resampled_line.bin');
  VarneskMatlabWrite (4, files.resampled_line, resampled_line (1700000000200, 6));

  [x, y] = meshgrid (linspace (-1, 1, 160), linspace (-1, 1, 90));
  fat_image = exp (-3 * (x.^2 + 2 * y.^2)) .* (1 + 0.2 * cos (12 * x));
  files.fat = fullfile (folder, 'fat.bin');
  fat = struct ('Time', 1700000000300, 'FatValue', 0.183, 'FatResult', fat_image);
  VarneskMatlabWrite (6, files.fat, fat);

  files.combined = fullfile (folder, 'combined.bin');
  combined.Time = 1700000000402;
  combined.ColorAnalysis = struct ('Time', 1700000000401, 'ColorValue', 0.7, ...
                                   'ColorResult', 1 - fat_image);
  combined.FatAnalysis = struct ('Time', 1700000000400, 'FatValue', 0.2, 'FatResult', fat_image);
  VarneskMatlabWrite (1, files.combined, combined);

  files.object = fullfile (folder, 'object.bin');
  object.data = arrayfun (@(k) resampled_line (1700000000500 + k, 2 + k), 1:3, ...
                          'UniformOutput', false);
  object.Threshold = 255 * (fat_image(1:2:end, 1:2:end) > 0.4);
  % Ranges of the object's lines: line, start, stop.
  object.RangeLists = {[0 10 40; 1 12 38]};
  object.FlagA = false;
  object.FlagB = true;
  object.IntValue = 7;
  VarneskMatlabWrite (3, files.object, object);
end

function line = line_head (time, information)
  line = struct ('Time', time, 'Temperature', 21.5, ...
                 'SignalBoundaries', struct ('Start', 2.5, 'Stop', 97.5), ...
                 'Information', information, 'SerialNumber', 'SN-0042');
end

function line = resampled_line (time, dataset_count)
  line = line_head (time, 'resampled');
  line.e = arrayfun (@(k) struct ('e', k + (0:14) / 15), 1:dataset_count, ...
                     'UniformOutput', false);
end
