// Implements every typed read of CInStream on top of one raw read, which a
// derived stream supplies. Values are copied straight from the file's bytes,
// so the host must store numbers as the file does.
#pragma once

#include <cstddef>
#include <limits>

#include "stream/file_access.h"
#include "stream/in_stream.h"

static_assert(file_access::kHostIsLittleEndian,
              "the record files are little-endian and are read without byte swapping");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "the record files hold IEEE 754 floats");

class CBinaryInStream : public CInStream {
 public:
  bool ReadFloatValarray(std::valarray<float>& v, int n) override;
  bool ReadChars(char* p, int n) override;
  bool ReadUShorts(std::uint16_t* p, int n) override;
  bool ReadShorts(std::int16_t* p, int n) override;
  bool ReadInts(std::int32_t* p, int n) override;
  bool ReadUInts(std::uint32_t* p, int n) override;
  bool ReadLongs(std::int32_t* p, int n) override;
  bool ReadInt64s(std::int64_t* p, int n) override;
  bool ReadFloats(float* p, int n) override;
  bool ReadDoubles(double* p, int n) override;

  bool ReadString(std::string& s) override;

  bool ReadChar(char& v) override;
  bool ReadUShort(std::uint16_t& v) override;
  bool ReadShort(std::int16_t& v) override;
  bool ReadInt(std::int32_t& v) override;
  bool ReadUInt(std::uint32_t& v) override;
  bool ReadLong(std::int32_t& v) override;
  bool ReadInt64(std::int64_t& v) override;
  bool ReadFloat(float& v) override;
  bool ReadDouble(double& v) override;

  // Exactly byteCount bytes into p, or false.
  virtual bool ReadRaw(void* p, std::size_t byteCount) = 0;

  static constexpr std::int32_t kMaxStringLength = 4095;

 protected:
  // Records a read that could not deliver its bytes; returns false.
  virtual bool Fail() = 0;

 private:
  template <typename T>
  bool ReadArray(T* p, int n);
  template <typename T>
  bool ReadScalar(T& v);
};
