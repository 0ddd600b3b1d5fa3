% Every .m file we ship (examples, help, the build script, the package's
% files; everything outside tests/ and bench/) is written in the language
% that MATLAB and Octave share, since MATLAB is not here to run them: the
% scanner of octave_only_findings, its table of constructs checked on a
% fixture line each, and then run over the shipped files.

%!function names = found (lines)
%!  if (ischar (lines))
%!    lines = {lines};
%!  endif
%!  names = reshape ({octave_only_findings(lines).Name}, 1, []);
%!endfunction

%!function files = shipped_m_files (folder)
%!  files = {};
%!  for entry = dir (folder)'
%!    path = fullfile (folder, entry.name);
%!    if (entry.isdir)
%!      if (! any (strcmp (entry.name, {".", "..", "tests", "bench"})) && entry.name(1) != "."
%!          && ! strncmp (entry.name, "build", 5))
%!        files = [files, shipped_m_files(path)];
%!      endif
%!    elseif (! isempty (regexp (entry.name, '\.m(\.in)?$', "once")))
%!      files{end + 1} = path;
%!    endif
%!  endfor
%!endfunction

%!test
%! % Each construct's fixture is caught as that construct, and its common
%! % form is reported as nothing.
%! for row = octave_only_constructs ()'
%!   assert (any (strcmp (found (row.Caught), row.Name)), ["not caught: " row.Caught]);
%!   assert (found (row.Clean), cell (1, 0), ["reported: " row.Clean]);
%! endfor

%!test
%! % What looks like a construct inside a string or a comment is none.
%! clean = {"fprintf ('100%% done, a != b, x += 1\\n');"
%!          "t = x';  y = [x' y'];  s = 'it''s';  % printf (\"#\") ++"
%!          "% endfunction printf rows ("
%!          "a = b.columns;  c = s.printf;"
%!          "x = 1;  ... printf (\"more\")"};
%! for k = 1:numel (clean)
%!   assert (found (clean{k}), cell (1, 0), ["reported: " clean{k}]);
%! endfor
%! assert (found ({"%{", "x += 1; printf ('a')", "%}", "y = 2;"}), cell (1, 0));
%! assert (found ({"%{", "%}", "y += 2;"}), {"compound assignment"});
%! assert (found ("x = [a' 'b'];"), cell (1, 0));   % a transpose, then a string
%! assert (found ("s = ['a' \"b\"];"), {"double-quoted text"});

%!test
%! % A call of Octave's own is allowed in the Octave branch of the guard, up
%! % to its else or end, with the indices and blocks inside it followed.
%! guarded = {"if (exist ('OCTAVE_VERSION', 'builtin'))"
%!            "  x = y(end);"
%!            "  for k = 1:2"
%!            "    pkg ('load', 'parallel');"
%!            "  end"
%!            "  graphics_toolkit ('gnuplot');"
%!            "else"
%!            "  parcellfun (2, @f, c);"
%!            "end"
%!            "rows (x)"};
%! findings = octave_only_findings (guarded);
%! assert ([findings.Line], [8 10]);
%! assert ({findings.Name}, {"parcellfun, pararrayfun", "rows, columns"});
%! % Syntax MATLAB cannot parse is caught in the guard too.
%! assert (found ({"if exist ('OCTAVE_VERSION', 'builtin')", "  x += 1;", "end"}), ...
%!         {"compound assignment"});
%! % Another condition is no guard.
%! assert (found ({"if (~ exist ('OCTAVE_VERSION', 'builtin'))", "  pkg load parallel", "end"}), ...
%!         {"pkg"});
%! assert (found ({"if (exist ('OCTAVE_VERSION', 'builtin') || x)", "  pkg load parallel", "end"}), ...
%!         {"pkg"});

%!test
%! root = fileparts (getenv ("VARNESK_EXAMPLES"));
%! files = shipped_m_files (root);
%! relative = cellfun (@(f) f(numel (root) + 2:end), files, "UniformOutput", false);
%! % The scan reaches every kind of shipped file.
%! for expected = {"varnesk_build.m", "examples/varnesk_sample_files.m", ...
%!                 "examples/example_parallel_files.m", "help/VarneskMatlab.m", ...
%!                 "help/Contents.m.in", "matlab/VarneskDatastore.m"}
%!   assert (any (strcmp (relative, expected{1})), ["not scanned: " expected{1}]);
%! endfor
%! assert (! any (strncmp (relative, "tests/", 6)));
%! report = "";
%! for k = 1:numel (files)
%!   lines = strsplit (fileread (files{k}), "\n");
%!   for finding = octave_only_findings (lines)
%!     report = [report sprintf("%s:%d: %s: %s\n", relative{k}, finding.Line, finding.Name, ...
%!                              strtrim (finding.Text))];
%!   endfor
%! endfor
%! assert (report, "", ["Octave-only constructs in shipped files:\n" report]);
