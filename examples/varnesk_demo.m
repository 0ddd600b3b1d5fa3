% Demo: writes the small sample record files of the examples and reads them
% back record by record, the way a measurement script uses VarneskMatlab, and
% then a whole file as columns and as an index.
function varnesk_demo ()
  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false) || rmdir (folder, "s"));

  files = varnesk_sample_files (folder);
  datasets = files.datasets;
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

  line = files.scan_line;
  printf ("\nScan channel line (operation 2):\n");
  [record, errorText] = VarneskMatlab (2, ["1 " line]);
  printf ("  Time %d, Temperature %.1f, Information \"%s\", SerialNumber \"%s\"\n", ...
          record.Time, record.Temperature, record.Information, record.SerialNumber);
  printf ("  SignalBoundaries %.2f to %.2f, PulseCenter %.1f, Period %.1f\n", ...
          record.SignalBoundaries.Start, record.SignalBoundaries.Stop, ...
          record.SignalRanges.PulseCenter, record.SignalRanges.Period);
  printf ("  %d channels; channel 1 holds %d samples: %s\n", numel (record.e), ...
          numel (record.e{1}.e), mat2str (record.e{1}.e));

  printf ("\nThe datasets file whole, as columns and as an index:\n");
  [whole, errorText, endOffset, stopReason] = VarneskMatlabReadColumns (0, datasets, ...
                                                                         "Class", "native");
  printf ("  e is %d x %d %s, Time is %d x 1 %s; stopped at byte %d: \"%s\"\n", ...
          rows (whole.e), columns (whole.e), class (whole.e), rows (whole.Time), ...
          class (whole.Time), endOffset, stopReason);
  index = VarneskMatlabIndex (0, datasets);
  last = VarneskMatlabReadAll (0, datasets, index.Offset(end), 1);
  printf ("  the index: records at bytes %s; the last one read alone has Time %d\n", ...
          mat2str (index.Offset'), last.Time);
endfunction
