% What a user meets first: the help texts, and the examples, which read their
% sample files and draw their pictures.

%!test
%! text = evalc ("help VarneskMatlab");
%! assert (! isempty (strfind (text, "[record, errorText] = VarneskMatlab(opIndex, readFunction)")));
%! assert (! isempty (strfind (text, "Incorrect character count returned")));
%! assert (! isempty (regexp (text, '6\s+fat analysis result', "once")));
%! assert (! isempty (regexp (which ("VarneskMatlab"), '\.mex$', "once")));
%! assert (! isempty (strfind (text, "VarneskMatlab:unknownOperation")));
%! text = evalc ("help VarneskMatlabReadAll");
%! assert (! isempty (strfind (text, "endOffset")));
%! assert (! isempty (strfind (text, "VarneskMatlabReadAll:badOffset")));
%! assert (! isempty (strfind (text, "stopReason")));
%! text = evalc ("help VarneskMatlabWrite");
%! assert (! isempty (strfind (text, "count = VarneskMatlabWrite(opIndex, path, records)")));
%! assert (! isempty (strfind (text, "VarneskMatlab:write:sampleRange")));
%! assert (! isempty (strfind (text, "'AllFields', true")));
%! assert (! isempty (regexp (which ("VarneskMatlabWrite"), '\.mex$', "once")));
%! % The toolbox's function list carries the version the build was made from.
%! contents = fileread (fullfile (getenv ("VARNESK_MEX_DIR"), "Contents.m"));
%! version = strtrim (fileread (fullfile (getenv ("VARNESK_EXAMPLES"), "..", "VERSION")));
%! assert (! isempty (strfind (contents, ["% Version " version])));
%! assert (! isempty (strfind (contents, "VarneskMatlabWrite")));
%! assert (isempty (strfind (contents, "varnesk_build")));   % not in the folder it describes
%! text = evalc ("help VarneskMatlab");
%! assert (! isempty (strfind (text, 'Every open prints "Opened <path>"')));
%! assert (! isempty (strfind (text, 'Octave 7''s "clear mex" leaves the module loaded')));
%! assert (! isempty (strfind (evalc ("help VarneskMatlabReadColumns"), "'AllFields', true")));
%! % The datastore's help shows MATLAB's three uses and Octave's, and the
%! % function list names it.
%! text = evalc ("help VarneskDatastore");
%! for use = {"t = tall(ds);", "mapreduce(ds, @peakMapper, @peakReducer)", "parfor k = 1:n", ...
%!            "part = partition(ds, n, k);", "parcellfun(4, @(r) peak_of(VarneskDatastore(r, 0", ...
%!            "VarneskDatastore:recordFailed"}
%!   assert (! isempty (strfind (text, use{1})), use{1});
%! endfor
%! assert (! isempty (strfind (contents, "VarneskDatastore")));
%! % Every See also line names every other function of the toolbox.
%! names = {"VarneskMatlab", "VarneskMatlabReadAll", "VarneskMatlabReadColumns", ...
%!          "VarneskMatlabIndex", "VarneskMatlabWrite", "VarneskDatastore"};
%! for name = names
%!   text = evalc (["help " name{1}]);
%!   see_also = regexp (text, 'See also ([^\n]*\n[^\n]*)', "tokens", "once");
%!   assert (! isempty (see_also), name{1});
%!   for other = setdiff (names, name)
%!     assert (! isempty (regexp (see_also{1}, ['\<' other{1} '\>'], "once")), ...
%!             [name{1} " leaves out " other{1}]);
%!   endfor
%! endfor
%! % The sample files are written by the writer, from structs.
%! assert (isempty (strfind (fileread (fullfile (getenv ("VARNESK_EXAMPLES"), "varnesk_sample_files.m")), "fwrite")));

%!test
%! addpath (getenv ("VARNESK_EXAMPLES"));
%! pictures = {"example_datasets", "datasets.png"; "example_lines", "scan_line.png";
%!             "example_analysis", "fat_result.png";
%!             "example_identified_object", "threshold.png"};
%! for k = 1:rows (pictures)
%!   out = evalc (sprintf ("%s (pwd ())", pictures{k, 1}));
%!   assert (! isempty (out));
%!   assert (isempty (strfind (lower (out), "warning")), out);
%!   picture = dir (fullfile (pwd (), pictures{k, 2}));
%!   assert (numel (picture), 1);
%!   assert (picture.bytes > 1000);
%!   % Its help is the block after its function line, as MATLAB reads it.
%!   assert (! isempty (regexp (evalc (["help " pictures{k, 1}]), ['^\s*' pictures{k, 1} '\s+\S'], ...
%!                              "once", "lineanchors")));
%! endfor
