% varnesk_write_datasets (path, count, firstTime): writes count raw sample
% datasets (version 2, 96 samples, one temperature), times firstTime + 1 on.
function varnesk_write_datasets (path, count, first_time)
  fid = fopen (path, "w");
  for k = 1:count
    fwrite (fid, [2 96], "int32");
    fwrite (fid, mod (k * (1:96), 2000) - 1000, "int16");
    fwrite (fid, 1, "int16");
    fwrite (fid, 2000 + mod (k, 500), "int16");
    fwrite (fid, first_time + k, "int64");
    fwrite (fid, 0, "int16");
    fwrite (fid, 0, "int32");
  endfor
  fclose (fid);
endfunction
