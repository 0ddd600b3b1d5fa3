% Stands in for MATLAB's matlab.io.Datastore, which Octave lacks, so that
% VarneskDatastore's own code runs in octave-cli. Octave 7 cannot declare a
% method without a body, so each method a subclass must define raises here.
classdef Datastore < handle
  methods
    function [data, info] = read (ds)
      error ("matlab.io.Datastore: %s does not define read", class (ds));
    endfunction
    function tf = hasdata (ds)
      error ("matlab.io.Datastore: %s does not define hasdata", class (ds));
    endfunction
    function reset (ds)
      error ("matlab.io.Datastore: %s does not define reset", class (ds));
    endfunction
  endmethods
  methods (Hidden = true)
    function fraction = progress (ds)
      error ("matlab.io.Datastore: %s does not define progress", class (ds));
    endfunction
  endmethods
endclassdef
