% Writes the uint8 bytes to the file name (replacing it) and returns its
% absolute path.
function path = write_file (name, bytes, mode)
  if (nargin < 3)
    mode = "w";
  endif
  path = fullfile (pwd (), name);
  fid = fopen (path, mode);
  fwrite (fid, bytes, "uint8");
  fclose (fid);
endfunction
