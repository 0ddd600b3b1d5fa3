// The typed input stream that every record decodes itself from. Each read
// consumes a fixed number of little-endian bytes and reports success; the
// records stop at the first false and pass it upward.
#pragma once

#include <cstdint>
#include <string>
#include <valarray>

class CInStream {
 public:
  virtual ~CInStream() = default;

  // Arrays: n values back to back. A count of 0 succeeds without reading.
  virtual bool ReadFloatValarray(std::valarray<float>& v, int n) = 0;
  virtual bool ReadChars(char* p, int n) = 0;
  virtual bool ReadUShorts(std::uint16_t* p, int n) = 0;
  virtual bool ReadShorts(std::int16_t* p, int n) = 0;
  virtual bool ReadInts(std::int32_t* p, int n) = 0;
  virtual bool ReadUInts(std::uint32_t* p, int n) = 0;
  // "Long" is the file's 32-bit integer, whatever the host's long is.
  virtual bool ReadLongs(std::int32_t* p, int n) = 0;
  virtual bool ReadInt64s(std::int64_t* p, int n) = 0;
  virtual bool ReadFloats(float* p, int n) = 0;
  virtual bool ReadDoubles(double* p, int n) = 0;

  // A signed 32-bit length, then that many bytes; the text ends at the first
  // zero byte. Lengths outside 0 to 4095 are rejected without a message.
  virtual bool ReadString(std::string& s) = 0;

  // Scalars leave the destination unchanged when the read fails.
  virtual bool ReadChar(char& v) = 0;
  virtual bool ReadUShort(std::uint16_t& v) = 0;
  virtual bool ReadShort(std::int16_t& v) = 0;
  virtual bool ReadInt(std::int32_t& v) = 0;
  virtual bool ReadUInt(std::uint32_t& v) = 0;
  virtual bool ReadLong(std::int32_t& v) = 0;
  virtual bool ReadInt64(std::int64_t& v) = 0;
  virtual bool ReadFloat(float& v) = 0;
  virtual bool ReadDouble(double& v) = 0;

  // Moves past byteCount bytes without delivering them; fails as reading
  // them would.
  virtual bool Skip(std::uint64_t byteCount) = 0;

  virtual void SavePosition() = 0;
  virtual bool IsOk() = 0;

  // Succeeds when at least byteCount more bytes can be read. Otherwise it
  // fails exactly as reading those bytes would, so a record can refuse a size
  // field before it allocates storage that the rest of the input cannot fill.
  // kUnreadable, a count no input holds, always fails.
  virtual bool ExpectBytes(std::uint64_t byteCount) = 0;
  static constexpr std::uint64_t kUnreadable = ~std::uint64_t{0};
};
