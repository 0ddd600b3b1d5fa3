// Answers what the window cannot serve with one raw read, which a derived
// stream supplies: a stream that implements ReadRaw alone (and keeps no
// window) serves every typed read of CInStream, one raw read each.
#pragma once

#include <cstddef>

#include "stream/in_stream.h"

class CBinaryInStream : public CInStream {
 public:
  // Exactly byteCount bytes into p, those of the window first, or false.
  virtual bool ReadRaw(void* p, std::size_t byteCount) = 0;

 protected:
  // Records a read that could not deliver its bytes; returns false.
  virtual bool Fail() = 0;

  bool ReadBeyondWindow(void* p, std::size_t byteCount) override { return ReadRaw(p, byteCount); }
  // Reads the bytes and drops them; a stream that can move on without
  // reading overrides it.
  bool SkipBeyondWindow(std::uint64_t byteCount) override;
};
