% The reader a user writes for a file of fat results of one size.
function columns = peer_fat_columns (path)
  fid = fopen (path, "r");
  raw = fread (fid, Inf, "uint8=>uint8");
  fclose (fid);
  w = double (typecast (raw(21:24), "int32"));
  h = double (typecast (raw(25:28), "int32"));
  raw = reshape (raw, 28 + 4 * w * h, []);
  columns.Time = double (typecast (reshape (raw(5:12, :), [], 1), "int64"));
  columns.FatValue = typecast (reshape (raw(13:20, :), [], 1), "double");
  pixels = double (typecast (reshape (raw(29:end, :), [], 1), "single"));
  columns.FatResult = permute (reshape (pixels, w, h, []), [2 1 3]);
endfunction
