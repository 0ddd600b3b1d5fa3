% example_lines (folder): a scan channel line (operation 2) and a resampled
% dataset line (operation 4), with their channels drawn to scan_line.png.
function example_lines (folder = tempdir ())
  files = varnesk_sample_files (folder);
  [line, errorText] = VarneskMatlab (2, ["0 " files.scan_line]);
  disp (line)
  disp (line.SignalRanges)
  printf ("%d channels; channel 2: %s\n", numel (line.e), mat2str (line.e{2}.e));

  [resampled, errorText] = VarneskMatlab (4, ["1 " files.resampled_line]);
  printf ("resampled line \"%s\" with %d datasets; dataset 1: %s\n", resampled.Information, ...
          numel (resampled.e), mat2str (resampled.e{1}.e, 3));

  % Without a display only gnuplot can draw; its notice that it is
  % discouraged is for interactive use.
  warning ("off", "Octave:gnuplot-graphics", "local");
  graphics_toolkit ("gnuplot");
  f = figure ("visible", "off");
  hold on;
  for k = 1:numel (line.e)
    plot (line.e{k}.e);
  endfor
  xlabel ("sample"); ylabel ("value"); title (line.Information);
  print (f, "-dpng", fullfile (folder, "scan_line.png"));
  close (f);
endfunction
