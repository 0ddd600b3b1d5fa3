% example_identified_object (folder): an identified object (operation 3): its
% lines and its threshold image, drawn to threshold.png.
function example_identified_object (folder = tempdir ())
  files = varnesk_sample_files (folder);
  [object, errorText] = VarneskMatlab (3, ["0 " files.object]);
  printf ("%d lines at times %s\n", numel (object.data), ...
          mat2str (cellfun (@(line) line.Time, object.data)));
  printf ("threshold %d x %d, %d of its pixels set\n", rows (object.Threshold), ...
          columns (object.Threshold), nnz (object.Threshold));

  % Without a display only gnuplot can draw; its notice that it is
  % discouraged is for interactive use.
  warning ("off", "Octave:gnuplot-graphics", "local");
  graphics_toolkit ("gnuplot");
  f = figure ("visible", "off");
  imagesc (object.Threshold);
  axis image; colormap (gray (2)); title ("threshold");
  print (f, "-dpng", fullfile (folder, "threshold.png"));
  close (f);
endfunction
