% files = varnesk_sample_files (folder)
% Writes one small sample file per record family into folder and returns
% their paths: files.datasets, files.scan_line, files.resampled_line,
% files.fat, files.combined, files.object.
function files = varnesk_sample_files (folder)
  files.datasets = fullfile (folder, "datasets.bin");
  fid = fopen (files.datasets, "w");
  for k = 1:4
    fwrite (fid, [2 96], "int32");
    fwrite (fid, round (800 * exp (-((1:96) - 40 - 4 * k).^2 / 60)), "int16");
    fwrite (fid, 3, "int16");
    fwrite (fid, [2140 + 5 * k, 2200, 2260], "int16");
    fwrite (fid, 1700000000000 + 250 * k, "int64");
    fwrite (fid, 0, "int16");
    fwrite (fid, 0, "int32");
  endfor
  fclose (fid);

  files.scan_line = fullfile (folder, "scan_line.bin");
  fid = fopen (files.scan_line, "w");
  write_line_head (fid, 1700000000100, "sample scan", "SN-0042", 4);
  for channel = 1:4
    samples = round (channel * 100 * sin ((0:31) * pi / 31));
    fwrite (fid, numel (samples), "int32");
    fwrite (fid, samples, "int16");
  endfor
  fwrite (fid, 1, "uint8");
  fwrite (fid, [16 2 6 8 24 32], "double");
  fclose (fid);

  files.resampled_line = fullfile (folder, "resampled_line.bin");
  fid = fopen (files.resampled_line, "w");
  write_resampled_line (fid, 1700000000200, 6);
  fclose (fid);

  [x, y] = meshgrid (linspace (-1, 1, 160), linspace (-1, 1, 90));
  fat_image = exp (-3 * (x.^2 + 2 * y.^2)) .* (1 + 0.2 * cos (12 * x));
  files.fat = fullfile (folder, "fat.bin");
  fid = fopen (files.fat, "w");
  write_result (fid, 0xFFFF0001, 1700000000300, 0.183, fat_image);
  fclose (fid);

  files.combined = fullfile (folder, "combined.bin");
  fid = fopen (files.combined, "w");
  fwrite (fid, 0xFFCC0001, "uint32");
  write_result (fid, 0xFFFF0001, 1700000000400, 0.2, fat_image);
  write_result (fid, 0xCCCC0001, 1700000000401, 0.7, 1 - fat_image);
  fwrite (fid, 1700000000402, "int64");
  fclose (fid);

  files.object = fullfile (folder, "object.bin");
  fid = fopen (files.object, "w");
  fwrite (fid, 0xAACC0001, "uint32");
  fwrite (fid, 1, "int32");
  fwrite (fid, 0xAABB0001, "uint32");
  fwrite (fid, [2, 0 10 40, 1 12 38], "int32");
  fwrite (fid, 3, "int32");
  for k = 1:3
    write_resampled_line (fid, 1700000000500 + k, 2 + k);
  endfor
  threshold = uint8 (255 * (fat_image(1:2:end, 1:2:end) > 0.4));
  fwrite (fid, [columns(threshold), rows(threshold)], "int32");
  fwrite (fid, threshold', "uint8");
  fwrite (fid, [1 0], "uint8");
  fwrite (fid, 7, "int32");
  fclose (fid);
endfunction

function write_line_head (fid, time, information, serial, dataset_count)
  fwrite (fid, 4, "int32");
  fwrite (fid, time, "int64");
  fwrite (fid, [2.5 97.5], "float32");
  fwrite (fid, 21.5, "double");
  fwrite (fid, numel (information), "int32");
  fwrite (fid, information, "char");
  fwrite (fid, numel (serial), "int32");
  fwrite (fid, serial, "char");
  fwrite (fid, dataset_count, "int32");
endfunction

function write_resampled_line (fid, time, dataset_count)
  write_line_head (fid, time, "resampled", "SN-0042", dataset_count);
  for k = 1:dataset_count
    values = single (k + (0:14) / 15);
    fwrite (fid, numel (values), "int32");
    fwrite (fid, values, "float32");
  endfor
  fwrite (fid, 0, "uint8");
endfunction

function write_result (fid, magic, time, value, image)
  fwrite (fid, magic, "uint32");
  fwrite (fid, time, "int64");
  fwrite (fid, value, "double");
  fwrite (fid, [columns(image), rows(image)], "int32");
  fwrite (fid, image', "float32");
endfunction
