function varnesk_demo ()
% varnesk_demo  Write the examples' sample files and read them back.
%
%   varnesk_demo()
%
%   Writes the small sample record files of the examples into a new
%   temporary folder and reads them back record by record, the way a
%   measurement script uses VarneskMatlab, then a whole file as columns and
%   as an index. The folder is removed at the end.

  folder = tempname ();
  mkdir (folder);
  cleanup = onCleanup (@() remove_folder (folder));

  files = varnesk_sample_files (folder);
  datasets = files.datasets;
  fprintf ('\nRaw sample datasets (operation 0), walked with "next":\n');
  [record, errorText] = VarneskMatlab (0, ['0 ' datasets]);
  count = 0;
  while (isstruct (record))
    count = count + 1;
    fprintf ('  dataset %d: Time %d, Temperature %.2f, %d samples from %d to %d\n', ...
             count, record.Time, record.Temperature, numel (record.e), ...
             min (record.e), max (record.e));
    [record, errorText] = VarneskMatlab (0, '0 next');
  end
  fprintf ('  after %d datasets: error text "%s" (the file ends here)\n', count, errorText);

  line = files.scan_line;
  fprintf ('\nScan channel line (operation 2):\n');
  [record, errorText] = VarneskMatlab (2, ['1 ' line]);
  fprintf ('  Time %d, Temperature %.1f, Information "%s", SerialNumber "%s"\n', ...
           record.Time, record.Temperature, record.Information, record.SerialNumber);
  fprintf ('  SignalBoundaries %.2f to %.2f, PulseCenter %.1f, Period %.1f\n', ...
           record.SignalBoundaries.Start, record.SignalBoundaries.Stop, ...
           record.SignalRanges.PulseCenter, record.SignalRanges.Period);
  fprintf ('  %d channels; channel 1 holds %d samples: %s\n', numel (record.e), ...
           numel (record.e{1}.e), mat2str (record.e{1}.e));

  fprintf ('\nThe datasets file whole, as columns and as an index:\n');
  [whole, errorText, endOffset, stopReason] = VarneskMatlabReadColumns (0, datasets, ...
                                                                         'Class', 'native');
  fprintf ('  e is %d x %d %s, Time is %d x 1 %s; stopped at byte %d: "%s"\n', ...
           size (whole.e, 1), size (whole.e, 2), class (whole.e), size (whole.Time, 1), ...
           class (whole.Time), endOffset, stopReason);
  index = VarneskMatlabIndex (0, datasets);
  last = VarneskMatlabReadAll (0, datasets, index.Offset(end), 1);
  fprintf ('  the index: records at bytes %s; the last one read alone has Time %d\n', ...
           mat2str (index.Offset'), last.Time);
end

function remove_folder (folder)
  % The slots' files are closed first: Windows removes no open file.
  clear ('VarneskMatlab');
  if (exist ('OCTAVE_VERSION', 'builtin'))
    % Octave asks before removing a folder with its contents, unless told not to.
    asked = confirm_recursive_rmdir (false);
    rmdir (folder, 's');
    confirm_recursive_rmdir (asked);
  else
    rmdir (folder, 's');
  end
end
