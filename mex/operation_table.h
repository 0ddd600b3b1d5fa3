// Which record type each operation index reads: a fixed dispatch from the
// index to "construct the record, read it, build its MATLAB form".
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
  // and with allFields the members the struct does not show after them.
  OwnedArray (*readStructArray)(RecordSource& source, bool allFields);
  // Reads records from source until it stops; returns their index: a 1 x 1
  // struct of N x 1 columns, "Offset" (each record's start) first.
  OwnedArray (*readIndex)(RecordSource& source);
  // Reads records from source until it stops; how many there were.
  std::size_t (*countRecords)(RecordSource& source);
  // Reads rows records from source into a 1 x 1 struct of columns (native:
  // in the file's own classes; allFields: with the members the structs do
  // not show); read says how many there were.
  OwnedArray (*readColumns)(RecordSource& source, std::size_t rows, bool native, bool allFields,
                            std::size_t& read);
};

// Null when opIndex names no record type.
const Operation* FindOperation(int opIndex);
