function example_datasets (folder)
% example_datasets  Raw sample datasets, walked with "next" and read all at once.
%
%   example_datasets(folder)
%
%   Reads the raw sample datasets (operation 0) of the sample file written
%   into folder (default tempdir), first one record, then all of them as a
%   struct array, and draws their samples to datasets.png in folder.

  if (nargin < 1)
    folder = tempdir ();
  end
  files = varnesk_sample_files (folder);
  [record, errorText] = VarneskMatlab (0, ['0 ' files.datasets]);
  disp (record)
  fprintf ('first samples of dataset 1: %s\n', mat2str (record.e(1:10)));

  records = VarneskMatlabReadAll (0, files.datasets);
  fprintf ('%d datasets; times %s; temperatures %s\n', numel (records), ...
           mat2str ([records.Time]), mat2str ([records.Temperature]));

  f = varnesk_offscreen_figure ();
  plot (vertcat (records.e)');
  xlabel ('sample'); ylabel ('value'); title ('raw sample datasets');
  print (f, '-dpng', fullfile (folder, 'datasets.png'));
  close (f);
end
