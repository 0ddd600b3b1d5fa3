// Which record type each operation index reads: a fixed dispatch from the
// index to "construct the record, read it, build its MATLAB form".
#pragma once

#include "mex/builders.h"
#include "records/serializable_data.h"
#include "stream/in_stream.h"

// Supplies the records of a file one after the other.
class RecordSource {
 public:
  // Reads the next record into record; false once reading stops.
  virtual bool Next(CSerializableData& record) = 0;

 protected:
  ~RecordSource() = default;
};

struct Operation {
  // Reads one record; on success sets record to its 1 x 1 struct.
  bool (*readStruct)(CInStream& stream, OwnedArray& record);
  // Reads records from source until it stops; returns them as a 1 x N struct
  // array with the fields of the 1 x 1 struct (1 x 0 when none was read).
  OwnedArray (*readStructArray)(RecordSource& source);
};

// Null when opIndex names no record type.
const Operation* FindOperation(int opIndex);
