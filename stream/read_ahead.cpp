#include "stream/read_ahead.h"

#include <algorithm>
#include <cstring>

char* ReadAhead::Reserve(std::size_t byteCount) {
  if (first == blocks.size()) {
    blocks.clear();
    first = 0;
  }
  Block block;
  block.bytes.reset(new char[std::min(byteCount, kMaxBlock)]);
  blocks.push_back(std::move(block));
  return blocks.back().bytes.get();
}

void ReadAhead::Commit(std::size_t arrived) {
  Block& last = blocks.back();
  last.end = arrived;
  size += arrived;
  if (arrived == 0) blocks.pop_back();
}

void ReadAhead::Take(char* p, std::size_t byteCount) {
  while (byteCount > 0) {
    Block& front = blocks[first];
    const std::size_t n = std::min(byteCount, front.end - front.begin);
    if (p != nullptr) {
      std::memcpy(p, front.bytes.get() + front.begin, n);
      p += n;
    }
    front.begin += n;
    byteCount -= n;
    size -= n;
    if (front.begin == front.end) {
      front.bytes.reset();
      ++first;
    }
  }
}
