// A small byte builder for fixtures, so a test shows the layout it writes:
// Bytes().Le32(2).Le32(0).Le16(2500)...
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& Le16(std::int32_t v) { return Little(static_cast<std::uint64_t>(v), 2); }
  Bytes& Le32(std::int64_t v) { return Little(static_cast<std::uint64_t>(v), 4); }
  Bytes& Le64(std::int64_t v) { return Little(static_cast<std::uint64_t>(v), 8); }
  Bytes& F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Little(bits, 4);
  }
  Bytes& F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Little(bits, 8);
  }
  // A string field: signed 32-bit length, then the bytes.
  Bytes& Str(const std::string& s) {
    Le32(static_cast<std::int64_t>(s.size()));
    return Raw(s);
  }
  Bytes& Raw(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Append(const std::vector<std::uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  std::size_t size() const { return data.size(); }
  operator const std::vector<std::uint8_t>&() const { return data; }
  const std::vector<std::uint8_t>& vec() const { return data; }

 private:
  Bytes& Little(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  std::vector<std::uint8_t> data;
};
