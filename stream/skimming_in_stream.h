// A stream that reads a record's scalars and texts from another stream but
// skips its arrays (samples, values, images) without delivering them: the
// record is walked and checked as a full read would, at the cost of its
// headers. The arrays' contents are left as they were.
#pragma once

#include "stream/in_stream.h"

class SkimmingInStream final : public CInStream {
 public:
  explicit SkimmingInStream(CInStream& inner_) : inner(inner_) {}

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

  bool ReadString(std::string& s) override { return inner.ReadString(s); }
  bool ReadChar(char& v) override { return inner.ReadChar(v); }
  bool ReadUShort(std::uint16_t& v) override { return inner.ReadUShort(v); }
  bool ReadShort(std::int16_t& v) override { return inner.ReadShort(v); }
  bool ReadInt(std::int32_t& v) override { return inner.ReadInt(v); }
  bool ReadUInt(std::uint32_t& v) override { return inner.ReadUInt(v); }
  bool ReadLong(std::int32_t& v) override { return inner.ReadLong(v); }
  bool ReadInt64(std::int64_t& v) override { return inner.ReadInt64(v); }
  bool ReadFloat(float& v) override { return inner.ReadFloat(v); }
  bool ReadDouble(double& v) override { return inner.ReadDouble(v); }

  bool Skip(std::uint64_t byteCount) override { return inner.Skip(byteCount); }
  void SavePosition() override { inner.SavePosition(); }
  bool IsOk() override { return inner.IsOk(); }
  bool ExpectBytes(std::uint64_t byteCount) override { return inner.ExpectBytes(byteCount); }

 private:
  bool SkipArray(int n, std::uint64_t size);

  CInStream& inner;
};
