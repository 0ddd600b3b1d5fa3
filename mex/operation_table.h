// What each operation index does in the MEX layer: "construct the record,
// read it, build its MATLAB form", one generic implementation per record
// type of the traits table (records/record_type.h), every form a walk of
// the record's Form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mex/owned_array.h"
#include "records/record_source.h"
#include "records/serializable_data.h"
#include "stream/in_stream.h"

struct Operation {
  // Reads one record; on success sets record to its 1 x 1 struct.
  bool (*readStruct)(CInStream& stream, OwnedArray& record);
  // Reads records from source until it stops; returns them as a 1 x N struct
  // array with the fields of the 1 x 1 struct (1 x 0 when none was read),
  // and with allFields the members the struct does not show.
  OwnedArray (*readStructArray)(RecordSource& source, bool allFields);
  // Reads records from source until it stops; returns their index: a 1 x 1
  // struct of N x 1 columns, each record's start (kOffsetName) first.
  OwnedArray (*readIndex)(RecordSource& source);
  // Reads the records of source (a skimming first pass) to lay the columns
  // out, then reads them again from a second pass into a 1 x 1 struct of
  // columns (native: in the file's own classes; allFields: with the members
  // the structs do not show). Throws ModuleError when the second pass does
  // not read the records the first read (the file changed, or a pipe).
  OwnedArray (*readColumns)(RecordSource& source, bool native, bool allFields);
};

// Null when opIndex names no record type.
const Operation* FindOperation(int opIndex);
