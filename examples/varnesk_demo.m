% Demo: writes a small sample file of raw sample datasets and reads it back
% record by record, the way a measurement script uses VarneskMatlab.
function varnesk_demo ()
  sample = fullfile (tempdir (), "varnesk-demo-datasets.bin");
  write_sample_datasets (sample, 5);

  [record, errorText] = VarneskMatlab (0, ["0 " sample]);
  count = 0;
  while (isstruct (record))
    count += 1;
    printf ("dataset %d: Time %d, Temperature %.2f, %d samples, range %d to %d\n", ...
            count, record.Time, record.Temperature, numel (record.e), ...
            min (record.e), max (record.e));
    [record, errorText] = VarneskMatlab (0, "0 next");
  endwhile
  printf ("after %d datasets: error text \"%s\" (the file ends here)\n", count, errorText);
  delete (sample);
endfunction

% Version 2 datasets: 96 samples of a pulse, three temperatures, a time stamp.
function write_sample_datasets (path, count)
  fid = fopen (path, "w");
  for k = 1:count
    samples = round (1000 * exp (-((1:96) - 48).^2 / (50 * k)));
    fwrite (fid, [2 96], "int32");
    fwrite (fid, samples, "int16");
    fwrite (fid, 3, "int16");
    fwrite (fid, [2150 + k, 2200, 2250], "int16");
    fwrite (fid, 1700000000000 + 1000 * k, "int64");
    fwrite (fid, 0, "int16");
    fwrite (fid, 0, "int32");
  endfor
  fclose (fid);
endfunction
