function example_analysis (folder)
% example_analysis  A fat analysis result and a combined fat and colour result.
%
%   example_analysis(folder)
%
%   Reads a fat analysis result (operation 6) and a combined fat and colour
%   result (operation 1) from the sample files written into folder (default
%   tempdir), shows the result images' sizes and ranges, and draws the fat
%   result to fat_result.png in folder.

  if (nargin < 1)
    folder = tempdir ();
  end
  files = varnesk_sample_files (folder);
  [fat, errorText] = VarneskMatlab (6, ['0 ' files.fat]);
  fprintf ('fat value %.3f; result image %d x %d (H x W), values %.3f to %.3f\n', ...
           fat.FatValue, size (fat.FatResult, 1), size (fat.FatResult, 2), ...
           min (fat.FatResult(:)), max (fat.FatResult(:)));

  [both, errorText] = VarneskMatlab (1, ['0 ' files.combined]);
  fprintf ('combined at %d: colour value %.2f, fat value %.2f\n', both.Time, ...
           both.ColorAnalysis.ColorValue, both.FatAnalysis.FatValue);

  f = varnesk_offscreen_figure ();
  imagesc (fat.FatResult);
  axis image; colorbar; title (sprintf ('fat result, value %.3f', fat.FatValue));
  print (f, '-dpng', fullfile (folder, 'fat_result.png'));
  close (f);
end
