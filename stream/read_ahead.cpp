#include "stream/read_ahead.h"

#include <algorithm>

char* ReadAhead::Reserve(std::size_t byteCount) {
  if (first == blocks.size()) {
    blocks.clear();
    first = 0;
  }
  const std::size_t capacity = std::min(byteCount, kMaxBlock);
  Block block;
  if (spare.capacity >= capacity) {
    block = std::move(spare);
    spare = Block();
  } else {
    block.bytes.reset(new char[capacity]);
    block.capacity = capacity;
  }
  blocks.push_back(std::move(block));
  return blocks.back().bytes.get();
}

void ReadAhead::Commit(std::size_t arrived) {
  Block& last = blocks.back();
  last.size = arrived;
  size += arrived;
  if (arrived > 0) return;
  Retire(last, true);
  blocks.pop_back();
}

bool ReadAhead::NextWindow(const char*& begin, const char*& end) {
  if (windowOpen) {
    Retire(blocks[first], first + 1 == blocks.size());
    ++first;
    windowOpen = false;
  }
  if (first == blocks.size()) {
    begin = end = nullptr;
    return false;
  }
  Block& window = blocks[first];
  windowOpen = true;
  size -= window.size;
  begin = window.bytes.get();
  end = begin + window.size;
  return true;
}

// Only storage that nothing held follows is kept: held bytes and what was
// read of the window stay within one block of memory together.
void ReadAhead::Retire(Block& block, bool keep) {
  if (keep && block.capacity > spare.capacity) {
    spare = std::move(block);
    spare.size = 0;
  }
  block = Block();
}
