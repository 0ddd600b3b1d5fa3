% example_analysis (folder): a fat analysis result (operation 6) and a
% combined fat and colour result (operation 1); the result images' sizes and
% ranges, and the fat result drawn to fat_result.png.
function example_analysis (folder = tempdir ())
  files = varnesk_sample_files (folder);
  [fat, errorText] = VarneskMatlab (6, ["0 " files.fat]);
  printf ("fat value %.3f; result image %d x %d, values %.3f to %.3f\n", fat.FatValue, ...
          rows (fat.FatResult), columns (fat.FatResult), min (fat.FatResult(:)), ...
          max (fat.FatResult(:)));

  [both, errorText] = VarneskMatlab (1, ["0 " files.combined]);
  printf ("combined at %d: colour value %.2f, fat value %.2f\n", both.Time, ...
          both.ColorAnalysis.ColorValue, both.FatAnalysis.FatValue);

  % Without a display only gnuplot can draw; its notice that it is
  % discouraged is for interactive use.
  warning ("off", "Octave:gnuplot-graphics", "local");
  graphics_toolkit ("gnuplot");
  f = figure ("visible", "off");
  imagesc (fat.FatResult);
  axis image; colorbar; title (sprintf ("fat result, value %.3f", fat.FatValue));
  print (f, "-dpng", fullfile (folder, "fat_result.png"));
  close (f);
endfunction
