// The writer's input forms in Python, as RecordFields
// (records/record_fields.h): a list of record dicts (what varnesk.records
// yields) or a mapping of columns (what varnesk.read_columns returns, in
// either dtype). Each value is looked at where it stands, in its own
// dtype, so that integers are checked before any conversion. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Encodes the records of input for operation op into path (a replace, or an
// append) with every check of VarneskMatlabWrite; returns how many it wrote.
// Throws BindingFailure (python/file_reads.h) for a record that does not fit
// (Argument, its mnemonic the MATLAB identifier's) and for the file
// (CannotOpen, WriteFailed), and leaves the file as it was.
std::size_t WriteRecords(int op, const std::string& path, pybind11::handle input, bool columns,
                         bool append);
