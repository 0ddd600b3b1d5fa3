% Runs the test blocks of one file with the module's folder on the path, in a
% scratch folder, and exits non-zero unless every block passed.
1;
args = argv ();
test_file = args{end};
addpath (getenv ("VARNESK_MEX_DIR"));
addpath (getenv ("VARNESK_OCTAVE_HELPERS"));
scratch = tempname ();
mkdir (scratch);
cd (scratch);
[passed, total] = test (test_file, "quiet", stdout);
cd (tempdir ());
confirm_recursive_rmdir (false);
rmdir (scratch, "s");
printf ("%s: %d of %d passed\n", test_file, passed, total);
exit (double (total == 0 || passed != total));
