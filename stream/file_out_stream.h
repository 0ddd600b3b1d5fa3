// The output stream over a file: every value little-endian, exactly the
// bytes the input streams read back, gathered in a buffer and handed to the
// file in large writes. A failed write is kept: every later one fails too,
// so a record's Write stops at the first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "stream/out_stream.h"

class CFileBinaryOutStream final : public COutStream {
 public:
  // Borrows file, opened for writing in binary mode; never closes it.
  explicit CFileBinaryOutStream(std::FILE* file);
  CFileBinaryOutStream(const CFileBinaryOutStream&) = delete;
  CFileBinaryOutStream& operator=(const CFileBinaryOutStream&) = delete;

  bool WriteFloatValarray(const std::valarray<float>& v) override;
  bool WriteString(const std::string& s) override;
  bool WriteChars(const char* p, int n) override { return Array(p, n); }
  bool WriteShorts(const std::int16_t* p, int n) override { return Array(p, n); }
  bool WriteFloats(const float* p, int n) override { return Array(p, n); }
  bool WriteChar(const char& v) override { return Put(&v, sizeof v); }
  bool WriteShort(const std::int16_t& v) override { return Put(&v, sizeof v); }
  bool WriteInt(const std::int32_t& v) override { return Put(&v, sizeof v); }
  bool WriteLong(const std::int32_t& v) override { return Put(&v, sizeof v); }
  bool WriteInt64(const std::int64_t& v) override { return Put(&v, sizeof v); }
  bool WriteFloat(const float& v) override { return Put(&v, sizeof v); }
  bool WriteDouble(const double& v) override { return Put(&v, sizeof v); }

  // Hands the buffered bytes to the file; false once any write failed.
  bool Flush();
  bool Failed() const { return failed; }

 private:
  static constexpr std::size_t kCapacity = std::size_t{1} << 20;

  template <typename T>
  bool Array(const T* p, int n) {
    if (n < 0) return Fail();
    return n == 0 || Put(p, static_cast<std::size_t>(n) * sizeof(T));
  }
  // The common case inline: the bytes fit in what the buffer has left.
  bool Put(const void* p, std::size_t n) {
    if (failed || n > kCapacity - used) return PutBeyond(p, n);
    std::memcpy(buffer.data() + used, p, n);
    used += n;
    return true;
  }
  bool PutBeyond(const void* p, std::size_t n);
  bool Fail() {
    failed = true;
    return false;
  }

  std::FILE* file;
  std::vector<char> buffer;
  std::size_t used = 0;
  bool failed = false;
};
