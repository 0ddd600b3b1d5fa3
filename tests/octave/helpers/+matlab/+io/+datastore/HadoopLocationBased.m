% Stands in for MATLAB's matlab.io.datastore.HadoopLocationBased in Octave.
classdef HadoopLocationBased < handle
  methods (Hidden = true)
    function location = getLocation (ds)
      error ("matlab.io.datastore.HadoopLocationBased: %s does not define getLocation", class (ds));
    endfunction
    function initializeDatastore (ds, info)
      error ("matlab.io.datastore.HadoopLocationBased: %s does not define initializeDatastore", ...
             class (ds));
    endfunction
    function tf = isfullfile (ds)
      error ("matlab.io.datastore.HadoopLocationBased: %s does not define isfullfile", class (ds));
    endfunction
  endmethods
endclassdef
