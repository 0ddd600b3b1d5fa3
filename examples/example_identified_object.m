function example_identified_object (folder)
% example_identified_object  An identified object: its lines and its threshold image.
%
%   example_identified_object(folder)
%
%   Reads the identified object (operation 3) of the sample file written
%   into folder (default tempdir), shows its lines and its threshold image,
%   and draws the threshold to threshold.png in folder.

  if (nargin < 1)
    folder = tempdir ();
  end
  files = varnesk_sample_files (folder);
  [object, errorText] = VarneskMatlab (3, ['0 ' files.object]);
  fprintf ('%d lines at times %s\n', numel (object.data), ...
           mat2str (cellfun (@(line) line.Time, object.data)));
  fprintf ('threshold %d x %d (H x W), %d of its pixels set\n', size (object.Threshold, 1), ...
           size (object.Threshold, 2), nnz (object.Threshold));

  f = varnesk_offscreen_figure ();
  imagesc (object.Threshold);
  axis image; colormap (gray (2)); title ('threshold');
  print (f, '-dpng', fullfile (folder, 'threshold.png'));
  close (f);
end
