"""Fixtures of the Python tests: the sample files of every record family,
written by the MATLAB writer in Octave (the examples' files and three small
records of each operation built byte by byte), and the tool that dumps them.
CTest gives the build's folders in VARNESK_* variables."""

import os
import shutil
import subprocess

import numpy as np
import pytest

import varnesk

OPERATIONS = range(7)


def _env(name):
    value = os.environ.get(name)
    if not value:
        pytest.skip("%s is not set (run through CTest)" % name)
    return value


@pytest.fixture(scope="session")
def tool():
    return _env("VARNESK_TOOL")


def _octave_files(folder):
    octave = os.environ.get("VARNESK_OCTAVE_CLI") or shutil.which("octave-cli")
    mex = os.environ.get("VARNESK_MEX_DIR")
    if not octave or not mex:
        return []
    script = """
      addpath('%(mex)s'); addpath('%(examples)s'); addpath('%(helpers)s');
      files = varnesk_sample_files('%(folder)s');
      ops = struct('datasets', 0, 'scan_line', 2, 'resampled_line', 4, 'fat', 6, ...
                   'combined', 1, 'object', 3);
      names = fieldnames(files);
      for k = 1:numel(names)
        printf('%%d %%s\\n', ops.(names{k}), files.(names{k}));
      end
      for op = 0:6
        path = fullfile('%(folder)s', sprintf('records_%%d.bin', op));
        fid = fopen(path, 'w');
        fwrite(fid, [sample_record(op, 1), sample_record(op, 2), sample_record(op, 3)], 'uint8');
        fclose(fid);
        printf('%%d %%s\\n', op, path);
      end
    """ % {"mex": mex, "examples": _env("VARNESK_EXAMPLES"),
           "helpers": _env("VARNESK_OCTAVE_HELPERS"), "folder": folder}
    out = subprocess.run([octave, "--norc", "--no-history", "--no-window-system", "--quiet",
                          "--eval", script], capture_output=True, text=True, check=True).stdout
    files = []
    for line in out.splitlines():
        op, _, path = line.partition(" ")
        if op.isdigit() and os.path.isfile(path):
            files.append((path, int(op)))
    return files


def _python_files(folder):
    """Files of what the Octave ones lack: texts beyond ASCII and invalid
    UTF-8, rows and images whose sizes differ, NaN and infinities, a line
    of no datasets."""
    files = []
    path = os.path.join(folder, "mixed_datasets.bin")
    varnesk.write(path, 0, [
        {"Temperature": 20.25, "Time": 1, "e": np.array([1, -2, 3], np.int16)},
        {"Temperature": -5.5, "Time": 2**53 + 1, "e": np.zeros(0, np.int16)},
        {"Temperature": 0.0, "Time": -7, "e": np.array([32767, -32768], np.int16)},
    ])
    files.append((path, 0))
    path = os.path.join(folder, "mixed_lines.bin")
    head = {"Temperature": float("nan"), "SignalBoundaries": {"Start": float("inf"),
                                                            "Stop": -0.0}}
    varnesk.write(path, 4, [
        dict(head, Time=10, Information="Grüße ✓", SerialNumber=b"caf\xe9 \xff\x80",
             e=[np.array([0.5, 1.5], np.float32), np.array([2.5], np.float32)]),
        dict(head, Time=11, Information="", SerialNumber="", e=[]),
        dict(head, Time=12, Information="\x01\x7f", SerialNumber="x",
             e=[np.array([1e30, -1e-30, 3], np.float32)]),
    ])
    files.append((path, 4))
    path = os.path.join(folder, "mixed_images.bin")
    varnesk.write(path, 5, [
        {"Time": 5, "ColorValue": 0.5, "ColorResult": np.arange(6, dtype=np.float32).reshape(2, 3)},
        {"Time": 6, "ColorValue": float("-inf"), "ColorResult": np.ones((1, 1), np.float32)},
    ])
    files.append((path, 5))
    return files


@pytest.fixture(scope="session")
def sample_files(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("samples"))
    files = _octave_files(folder) + _python_files(folder)
    ops = {op for _, op in files}
    assert ops == set(OPERATIONS), "a sample file of every operation: %s" % sorted(ops)
    return files


@pytest.fixture(scope="session")
def examples(sample_files):
    """The examples' sample file of each operation they write, by operation."""
    names = {"datasets": 0, "scan_line": 2, "resampled_line": 4, "fat": 6, "combined": 1,
             "object": 3}
    found = {}
    for path, op in sample_files:
        name = os.path.splitext(os.path.basename(path))[0]
        if names.get(name) == op:
            found[op] = path
    if len(found) != len(names):
        pytest.skip("the examples' sample files are written in Octave")
    return found
