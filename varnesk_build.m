function varnesk_build (outdir, varargin)
% varnesk_build  Build the VarneskMatlab MEX functions with the host's own mex command.
%
%   varnesk_build()                builds into a 'build' folder beside this file
%   varnesk_build(outdir)          builds into outdir
%   varnesk_build(outdir, 'VigraInclude', folder)
%                                  takes VIGRA's headers from folder (the one
%                                  that holds vigra/basicimage.hxx)
%
%   Run from the MATLAB or Octave command window in the folder of the
%   sources. Every MEX function of the project is built with the host's own
%   mex command (MATLAB's, or Octave's, which calls mkoctfile); the help files
%   and Contents.m go beside them. Then addpath(outdir).
%
%   VIGRA is used for its headers only; nothing needs to be linked. Where it
%   is not found in the usual places, install it (Debian or Ubuntu:
%   apt install libvigraimpex-dev; macOS: brew install vigra; Windows: unpack
%   VIGRA's source release anywhere) and pass its include folder.
%
%   In MATLAB the build uses the R2017b API (separate complex parts: the
%   operation index may be a complex number, read by its real part) and C++17.
%
%   See also VarneskMatlab, VarneskMatlabReadAll.

  root = fileparts (mfilename ('fullpath'));
  if (nargin < 1 || isempty (outdir))
    outdir = fullfile (root, 'build');
  end
  options = struct ('VigraInclude', '');
  for k = 1:2:numel (varargin)
    name = varargin{k};
    if (~ ischar (name) || ~ isfield (options, name) || k == numel (varargin))
      error ('varnesk_build:badOption', 'Unknown option or missing value: %s', ...
             disp_name (name));
    end
    options.(name) = varargin{k + 1};
  end
  vigra = find_vigra (options.VigraInclude);
  if (~ exist (outdir, 'dir'))
    mkdir (outdir);
  end

  shared = [sources(root, 'stream'), sources(root, 'records'), ...
            sources(root, fullfile ('mex', 'records')), sources(root, 'mex')];
  is_entry = ~ cellfun (@isempty, regexp (shared, 'gateway\.cpp$', 'once'));
  entries = {'VarneskMatlab', fullfile(root, 'mex', 'gateway.cpp');
             'VarneskMatlabReadAll', fullfile(root, 'mex', 'read_all_gateway.cpp');
             'VarneskMatlabIndex', fullfile(root, 'mex', 'index_gateway.cpp');
             'VarneskMatlabReadColumns', fullfile(root, 'mex', 'columns_gateway.cpp');
             'VarneskMatlabWrite', fullfile(root, 'mex', 'write_gateway.cpp')};
  shared = shared(~ is_entry);
  % The writer's own sources go into its MEX file only.
  writer = sources (root, fullfile ('mex', 'write'));

  for k = 1:size (entries, 1)
    fprintf ('varnesk_build: %s\n', entries{k, 1});
    own = {};
    if (strcmp (entries{k, 1}, 'VarneskMatlabWrite'))
      own = writer;
    end
    build_one (entries{k, 1}, [entries(k, 2), shared, own], {root, vigra}, outdir);
  end
  copyfile (fullfile (root, 'help', 'VarneskMatlab*.m'), outdir);
  write_contents (root, outdir);
  fprintf ('varnesk_build: done; addpath(''%s'')\n', outdir);
end

function files = sources (root, folder)
  listing = dir (fullfile (root, folder, '*.cpp'));
  files = cellfun (@(name) fullfile (root, folder, name), {listing.name}, ...
                   'UniformOutput', false);
end

function text = disp_name (name)
  if (ischar (name))
    text = name;
  else
    text = class (name);
  end
end

% The folder that holds vigra/basicimage.hxx: the one given, or else the
% first of the usual places.
function folder = find_vigra (given)
  candidates = {given};
  if (isempty (given))
    candidates = {getenv('VIGRA_INCLUDE'), '/usr/include', '/usr/local/include', ...
                  '/opt/homebrew/include', '/opt/local/include', 'C:\vigra\include'};
  end
  for k = 1:numel (candidates)
    folder = candidates{k};
    if (~ isempty (folder) && exist (fullfile (folder, 'vigra', 'basicimage.hxx'), 'file'))
      return;
    end
  end
  error ('varnesk_build:noVigra', ...
         ['VIGRA''s headers (vigra/basicimage.hxx) were not found. VIGRA is used for ', ...
          'its headers only: install it (Debian or Ubuntu: apt install libvigraimpex-dev; ', ...
          'macOS: brew install vigra; Windows: unpack its source release) and call ', ...
          'varnesk_build(outdir, ''VigraInclude'', folder) with the folder that holds vigra/.']);
end

function build_one (name, files, includes, outdir)
  include_flags = cellfun (@(folder) ['-I' folder], includes, 'UniformOutput', false);
  if (exist ('OCTAVE_VERSION', 'builtin'))
    % Octave's mex is mkoctfile --mex; it compiles in the current folder.
    flags = getenv ('CXXFLAGS');
    here = pwd ();
    scratch = tempname ();
    mkdir (scratch);
    restore = onCleanup (@() restore_build (here, scratch, flags));
    setenv ('CXXFLAGS', [mkoctfile('-p', 'CXXFLAGS') ' -std=c++17']);
    cd (scratch);
    mex (include_flags{:}, '-o', fullfile (outdir, [name '.mex']), files{:});
  else
    mex ('-R2017b', '-DVARNESK_MX_UTF8', standard_flag (), include_flags{:}, ...
         '-outdir', outdir, '-output', name, files{:});
  end
end

function restore_build (here, scratch, flags)
  cd (here);
  setenv ('CXXFLAGS', flags);
  confirm_recursive_rmdir (false);
  rmdir (scratch, 's');
end

% C++17 for the compiler MATLAB's mex has selected.
function flag = standard_flag ()
  compiler = mex.getCompilerConfigurations ('C++', 'Selected');
  if (~ isempty (compiler) && ~ isempty (strfind (compiler(1).ShortName, 'MSVC')))
    flag = 'COMPFLAGS=$COMPFLAGS /std:c++17';
  else
    flag = 'CXXFLAGS=$CXXFLAGS -std=c++17';
  end
end

% Contents.m from its template and VERSION, so its version line cannot drift.
function write_contents (root, outdir)
  version = strtrim (fileread (fullfile (root, 'VERSION')));
  text = strrep (fileread (fullfile (root, 'help', 'Contents.m.in')), '@VARNESK_VERSION@', version);
  fid = fopen (fullfile (outdir, 'Contents.m'), 'w');
  fwrite (fid, text);
  fclose (fid);
end
