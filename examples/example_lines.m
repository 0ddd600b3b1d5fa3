function example_lines (folder)
% example_lines  A scan channel line and a resampled dataset line.
%
%   example_lines(folder)
%
%   Reads the scan channel line (operation 2) and the resampled dataset line
%   (operation 4) of the sample files written into folder (default tempdir)
%   and draws the scan line's channels to scan_line.png in folder.

  if (nargin < 1)
    folder = tempdir ();
  end
  files = varnesk_sample_files (folder);
  [line, errorText] = VarneskMatlab (2, ['0 ' files.scan_line]);
  disp (line)
  disp (line.SignalRanges)
  fprintf ('%d channels; channel 2: %s\n', numel (line.e), mat2str (line.e{2}.e));

  [resampled, errorText] = VarneskMatlab (4, ['1 ' files.resampled_line]);
  fprintf ('resampled line "%s" with %d datasets; dataset 1: %s\n', resampled.Information, ...
           numel (resampled.e), mat2str (resampled.e{1}.e, 3));

  f = varnesk_offscreen_figure ();
  hold on;
  for k = 1:numel (line.e)
    plot (line.e{k}.e);
  end
  xlabel ('sample'); ylabel ('value'); title (line.Information);
  print (f, '-dpng', fullfile (folder, 'scan_line.png'));
  close (f);
end
