% Demo: writes a small sample record file and reads it back record by record,
% the way a measurement script uses VarneskMatlab.
function varnesk_demo ()
  sample = fullfile (tempdir (), "varnesk-demo.bin");
  fid = fopen (sample, "w");
  fwrite (fid, int32 (1), "int32");
  fclose (fid);

  printf ("Reading %s\n", sample);
  [record, errorText] = VarneskMatlab (0, ["0 " sample]);
  printf ("first call: record class %s, error text '%s'\n", class (record), errorText);
  [record, errorText] = VarneskMatlab (0, "0 next");
  printf ("next: record class %s, error text '%s'\n", class (record), errorText);
  delete (sample);
endfunction
