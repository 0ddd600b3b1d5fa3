// A stream that passes every read on to another stream: the base of the
// streams that change or watch only some reads of a record.
#pragma once

#include "stream/in_stream.h"

class ForwardingInStream : public CInStream {
 public:
  explicit ForwardingInStream(CInStream& inner_) : inner(inner_) {}

  bool ReadFloatValarray(std::valarray<float>& v, int n) override {
    return inner.ReadFloatValarray(v, n);
  }
  bool ReadChars(char* p, int n) override { return inner.ReadChars(p, n); }
  bool ReadUShorts(std::uint16_t* p, int n) override { return inner.ReadUShorts(p, n); }
  bool ReadShorts(std::int16_t* p, int n) override { return inner.ReadShorts(p, n); }
  bool ReadInts(std::int32_t* p, int n) override { return inner.ReadInts(p, n); }
  bool ReadUInts(std::uint32_t* p, int n) override { return inner.ReadUInts(p, n); }
  bool ReadLongs(std::int32_t* p, int n) override { return inner.ReadLongs(p, n); }
  bool ReadInt64s(std::int64_t* p, int n) override { return inner.ReadInt64s(p, n); }
  bool ReadFloats(float* p, int n) override { return inner.ReadFloats(p, n); }
  bool ReadDoubles(double* p, int n) override { return inner.ReadDoubles(p, n); }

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

 protected:
  CInStream& inner;
};
