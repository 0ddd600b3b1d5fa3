% example_datasets (folder): raw sample datasets (operation 0), walked with
% "next" and read all at once, and their samples drawn to datasets.png.
function example_datasets (folder = tempdir ())
  files = varnesk_sample_files (folder);
  [record, errorText] = VarneskMatlab (0, ["0 " files.datasets]);
  disp (record)
  printf ("first samples of dataset 1: %s\n", mat2str (record.e(1:10)));

  records = VarneskMatlabReadAll (0, files.datasets);
  printf ("%d datasets; times %s; temperatures %s\n", numel (records), ...
          mat2str ([records.Time]), mat2str ([records.Temperature]));

  % Without a display only gnuplot can draw; its notice that it is
  % discouraged is for interactive use.
  warning ("off", "Octave:gnuplot-graphics", "local");
  graphics_toolkit ("gnuplot");
  f = figure ("visible", "off");
  plot (vertcat (records.e)');
  xlabel ("sample"); ylabel ("value"); title ("raw sample datasets");
  print (f, "-dpng", fullfile (folder, "datasets.png"));
  close (f);
endfunction
