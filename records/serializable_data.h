// The base of every record class: it decodes itself from an input stream and
// encodes itself to an output stream, both in the record's file layout.
#pragma once

#include "stream/in_stream.h"
#include "stream/out_stream.h"

class CSerializableData {
 public:
  virtual bool Read(CInStream& stream) = 0;
  virtual bool Write(COutStream& stream) const = 0;

 protected:
  // No record is destroyed through this base.
  CSerializableData() = default;
  CSerializableData(const CSerializableData&) = default;
  CSerializableData& operator=(const CSerializableData&) = default;
  ~CSerializableData() = default;
};
