% Demo: writes small sample record files and reads them back record by record,
% the way a measurement script uses VarneskMatlab.
function varnesk_demo ()
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));

  datasets = fullfile (folder, "datasets.bin");
  write_sample_datasets (datasets, 5);
  printf ("\nRaw sample datasets (operation 0), walked with \"next\":\n");
  [record, errorText] = VarneskMatlab (0, ["0 " datasets]);
  count = 0;
  while (isstruct (record))
    count += 1;
    printf ("  dataset %d: Time %d, Temperature %.2f, %d samples from %d to %d\n", ...
            count, record.Time, record.Temperature, numel (record.e), ...
            min (record.e), max (record.e));
    [record, errorText] = VarneskMatlab (0, "0 next");
  endwhile
  printf ("  after %d datasets: error text \"%s\" (the file ends here)\n", count, errorText);

  line = fullfile (folder, "scanline.bin");
  write_sample_scan_line (line);
  printf ("\nScan channel line (operation 2):\n");
  [record, errorText] = VarneskMatlab (2, ["1 " line]);
  printf ("  Time %d, Temperature %.1f, Information \"%s\", SerialNumber \"%s\"\n", ...
          record.Time, record.Temperature, record.Information, record.SerialNumber);
  printf ("  SignalBoundaries %.2f to %.2f, PulseCenter %.1f, Period %.1f\n", ...
          record.SignalBoundaries.Start, record.SignalBoundaries.Stop, ...
          record.SignalRanges.PulseCenter, record.SignalRanges.Period);
  printf ("  %d channels; channel 1 holds %d samples: %s\n", numel (record.e), ...
          numel (record.e{1}.e), mat2str (record.e{1}.e));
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

% A version 4 scan channel line with three channels.
function write_sample_scan_line (path)
  fid = fopen (path, "w");
  fwrite (fid, 4, "int32");
  fwrite (fid, 1700000000500, "int64");
  fwrite (fid, [2.5 97.5], "float32");
  fwrite (fid, 21.5, "double");
  write_text (fid, "demo line");
  write_text (fid, "SN-0042");
  fwrite (fid, 3, "int32");
  for channel = 1:3
    samples = channel * [0 10 40 90 40 10 0];
    fwrite (fid, numel (samples), "int32");
    fwrite (fid, samples, "int16");
  endfor
  fwrite (fid, 1, "uint8");
  fwrite (fid, [48 5 20 30 70 96], "double");
  fclose (fid);
endfunction

function write_text (fid, text)
  fwrite (fid, numel (text), "int32");
  fwrite (fid, text, "char");
endfunction
