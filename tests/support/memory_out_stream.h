// An output stream into memory that produces exactly the bytes the input
// stream reads back. To show how a record's Write stops, it can be given a
// capacity, past which every write fails without writing, or one operation
// (counted from 0) that fails while the others succeed.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <valarray>
#include <vector>

#include "stream/out_stream.h"

class MemoryOutStream : public COutStream {
 public:
  explicit MemoryOutStream(std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : capacity(capacity) {}

  bool WriteFloatValarray(const std::valarray<float>& v) override {
    return Allowed() && (v.size() == 0 || Put(&v[0], v.size() * sizeof(float)));
  }
  bool WriteString(const std::string& s) override {
    const std::int32_t length = static_cast<std::int32_t>(s.size());
    if (!Allowed() || bytes.size() + 4 + s.size() > capacity) return false;
    return Put(&length, 4) && (s.empty() || Put(s.data(), s.size()));
  }
  bool WriteChars(const char* p, int n) override { return Array(p, n); }
  bool WriteShorts(const std::int16_t* p, int n) override { return Array(p, n); }
  bool WriteFloats(const float* p, int n) override { return Array(p, n); }
  bool WriteChar(const char& v) override { return Scalar(v); }
  bool WriteShort(const std::int16_t& v) override { return Scalar(v); }
  bool WriteInt(const std::int32_t& v) override { return Scalar(v); }
  bool WriteLong(const std::int32_t& v) override { return Scalar(v); }
  bool WriteInt64(const std::int64_t& v) override { return Scalar(v); }
  bool WriteFloat(const float& v) override { return Scalar(v); }
  bool WriteDouble(const double& v) override { return Scalar(v); }

  std::vector<std::uint8_t> bytes;
  long failingOperation = -1;
  // Where each operation began in bytes, in order.
  std::vector<std::size_t> operationStarts;

 private:
  bool Allowed() {
    operationStarts.push_back(bytes.size());
    return operations++ != failingOperation;
  }
  template <typename T>
  bool Scalar(const T& v) {
    return Allowed() && Put(&v, sizeof v);
  }
  template <typename T>
  bool Array(const T* p, int n) {
    if (!Allowed() || n < 0) return false;
    return n == 0 || Put(p, static_cast<std::size_t>(n) * sizeof(T));
  }
  // The host is little-endian (the input stream asserts it), so a value's
  // bytes are its file bytes.
  bool Put(const void* p, std::size_t n) {
    if (n > capacity - bytes.size()) return false;
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return true;
  }
  std::size_t capacity;
  long operations = 0;
};

// The bytes a record's Write produces.
template <typename Record>
std::vector<std::uint8_t> Encode(const Record& record) {
  MemoryOutStream out;
  if (!record.Write(out)) throw std::runtime_error("Write failed");
  return out.bytes;
}
