// Where a whole-file reader takes its records from: the records of one file
// one after the other, or none.
#pragma once

#include <cstdint>

#include "records/serializable_data.h"

// Supplies the records of a file one after the other.
class RecordSource {
 public:
  // Reads the next record into record; false once reading stops.
  virtual bool Next(CSerializableData& record) = 0;
  // Where the record the last successful Next read starts in the file.
  virtual std::int64_t RecordStart() const = 0;
  // Reads from the first record again, at most maxRecords, skimming (arrays
  // skipped) or not; the stop of the first pass stays the source's answer.
  virtual void ReadAgain(bool skim, double maxRecords) = 0;

 protected:
  ~RecordSource() = default;
};
