// A stream that reads a record's scalars and texts from another stream but
// skips its arrays (samples, values, images) without delivering them: the
// record is walked and checked as a full read would, at the cost of its
// headers. The arrays' contents are left as they were.
#pragma once

#include "stream/forwarding_in_stream.h"

class SkimmingInStream final : public ForwardingInStream {
 public:
  explicit SkimmingInStream(CInStream& inner_) : ForwardingInStream(inner_) {}

  bool ReadFloatValarray(std::valarray<float>& v, int n) override;
  bool ReadChars(char*, int n) override { return SkipArray(n, sizeof(char)); }
  bool ReadUShorts(std::uint16_t*, int n) override { return SkipArray(n, 2); }
  bool ReadShorts(std::int16_t*, int n) override { return SkipArray(n, 2); }
  bool ReadInts(std::int32_t*, int n) override { return SkipArray(n, 4); }
  bool ReadUInts(std::uint32_t*, int n) override { return SkipArray(n, 4); }
  bool ReadLongs(std::int32_t*, int n) override { return SkipArray(n, 4); }
  bool ReadInt64s(std::int64_t*, int n) override { return SkipArray(n, 8); }
  bool ReadFloats(float*, int n) override { return SkipArray(n, 4); }
  bool ReadDoubles(double*, int n) override { return SkipArray(n, 8); }

 private:
  bool SkipArray(int n, std::uint64_t size);
};
