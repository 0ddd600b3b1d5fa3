// An input stream over bytes in memory that keeps no window and supplies only
// the raw read: every typed read costs one ReadRaw, as in a test stream made
// to fail where a test wants it to.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "stream/messaging_binary_in_stream.h"

class MemoryInStream final : public CMessagingBinaryInStream {
 public:
  explicit MemoryInStream(std::vector<std::uint8_t> bytes_) : bytes(std::move(bytes_)) {}

  bool ReadRaw(void* p, std::size_t byteCount) override {
    if (byteCount == 0 || byteCount > bytes.size() - at) return Fail();
    std::memcpy(p, bytes.data() + at, byteCount);
    at += byteCount;
    return true;
  }
  bool ExpectBytes(std::uint64_t byteCount) override {
    return byteCount <= bytes.size() - at ? true : Fail();
  }
  void SavePosition() override {}

  std::size_t Consumed() const { return at; }

 private:
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
};
