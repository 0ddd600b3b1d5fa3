% The reader a user writes for the one layout of the file: 222-byte records.
function columns = peer_datasets_columns (path)
  fid = fopen (path, "r");
  raw = fread (fid, Inf, "uint8=>uint8");
  fclose (fid);
  raw = reshape (raw, 222, []);
  columns.Temperature = double (typecast (reshape (raw(203:204, :), [], 1), "int16")) / 100;
  columns.Time = double (typecast (reshape (raw(209:216, :), [], 1), "int64"));
  columns.e = double (reshape (typecast (reshape (raw(9:200, :), [], 1), "int16"), 96, []))';
endfunction
