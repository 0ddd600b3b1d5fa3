// A stream that reads a record's scalars and texts from another stream but
// skips its arrays (samples, values, images) without delivering them: the
// record is walked and checked as a full read would, at the cost of its
// headers. The arrays' contents are left as they were. The bytes a record
// makes sure of before it sizes an image are the image's, which it skims
// next: they are skipped at once, so an input of unknown length (a pipe)
// never holds them. Skimming images only reads every other array.
#pragma once

#include "stream/forwarding_in_stream.h"

class SkimmingInStream final : public ForwardingInStream {
 public:
  enum class Skims { Arrays, Images };
  explicit SkimmingInStream(CInStream& inner_, Skims skims_ = Skims::Arrays)
      : ForwardingInStream(inner_), skims(skims_) {}

  bool ReadFloatValarray(std::valarray<float>& v, int n) override;
  bool ReadChars(char* p, int n) override {
    return Skipping() ? SkipArray(n, sizeof(char)) : inner.ReadChars(p, n);
  }
  bool ReadUShorts(std::uint16_t* p, int n) override {
    return Skipping() ? SkipArray(n, 2) : inner.ReadUShorts(p, n);
  }
  bool ReadShorts(std::int16_t* p, int n) override {
    return Skipping() ? SkipArray(n, 2) : inner.ReadShorts(p, n);
  }
  bool ReadInts(std::int32_t* p, int n) override {
    return Skipping() ? SkipArray(n, 4) : inner.ReadInts(p, n);
  }
  bool ReadUInts(std::uint32_t* p, int n) override {
    return Skipping() ? SkipArray(n, 4) : inner.ReadUInts(p, n);
  }
  bool ReadLongs(std::int32_t* p, int n) override {
    return Skipping() ? SkipArray(n, 4) : inner.ReadLongs(p, n);
  }
  bool ReadInt64s(std::int64_t* p, int n) override {
    return Skipping() ? SkipArray(n, 8) : inner.ReadInt64s(p, n);
  }
  bool ReadFloats(float* p, int n) override {
    return Skipping() ? SkipArray(n, 4) : inner.ReadFloats(p, n);
  }
  bool ReadDoubles(double* p, int n) override {
    return Skipping() ? SkipArray(n, 8) : inner.ReadDoubles(p, n);
  }
  bool ExpectBytes(std::uint64_t byteCount) override;

 private:
  bool Skipping() const { return skims == Skims::Arrays || skippedAhead > 0; }
  bool SkipArray(int n, std::uint64_t size);

  Skims skims;
  std::uint64_t skippedAhead = 0;  // bytes skipped by ExpectBytes, not yet by an array
};
