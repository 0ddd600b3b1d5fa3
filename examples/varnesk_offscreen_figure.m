function f = varnesk_offscreen_figure ()
% varnesk_offscreen_figure  An invisible figure that print can save, in MATLAB and Octave.
%
%   f = varnesk_offscreen_figure()
%
%   The examples draw their pictures into such a figure and save them with
%   print(f, '-dpng', file); close(f) ends it. In Octave without a display
%   only gnuplot can draw offscreen, so there the figure is made with it.

  if (exist ('OCTAVE_VERSION', 'builtin'))
    % Octave's notice that gnuplot is discouraged is for interactive use.
    warning ('off', 'Octave:gnuplot-graphics', 'local');
    graphics_toolkit ('gnuplot');
  end
  f = figure ('Visible', 'off');
end
