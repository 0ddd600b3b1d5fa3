// Passes every read through to another stream and notes the first 32-bit
// integer a record reads: the version of the records that begin with one.
#pragma once

#include <cstdint>

#include "stream/forwarding_in_stream.h"

class VersionNotingStream final : public ForwardingInStream {
 public:
  explicit VersionNotingStream(CInStream& inner_) : ForwardingInStream(inner_) {}

  // Before each record.
  void Arm() { armed = true; }
  std::int32_t Version() const { return version; }

  bool ReadLong(std::int32_t& v) override {
    const bool read = inner.ReadLong(v);
    if (armed && read) version = v;
    armed = false;
    return read;
  }

 private:
  bool armed = false;
  std::int32_t version = 0;
};
