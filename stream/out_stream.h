// The output stream that the records' Write operations encode themselves to.
// The module only reads; an implementation that is to be read back produces,
// for each operation, exactly the bytes the like-named CInStream read consumes.
#pragma once

#include <cstdint>
#include <string>
#include <valarray>

class COutStream {
 public:
  virtual ~COutStream() = default;

  // All values, without a count: the writer stores the count beforehand.
  virtual bool WriteFloatValarray(const std::valarray<float>& v) = 0;
  // A signed 32-bit length, then the bytes; only lengths 0 to 4095 read back.
  virtual bool WriteString(const std::string& s) = 0;
  virtual bool WriteChars(const char* p, int n) = 0;
  virtual bool WriteShorts(const std::int16_t* p, int n) = 0;
  virtual bool WriteFloats(const float* p, int n) = 0;
  virtual bool WriteChar(const char& v) = 0;
  virtual bool WriteShort(const std::int16_t& v) = 0;
  virtual bool WriteInt(const std::int32_t& v) = 0;
  // "Long" is the file's 32-bit integer, whatever the host's long is.
  virtual bool WriteLong(const std::int32_t& v) = 0;
  virtual bool WriteInt64(const std::int64_t& v) = 0;
  virtual bool WriteFloat(const float& v) = 0;
  virtual bool WriteDouble(const double& v) = 0;
};
