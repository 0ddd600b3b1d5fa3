// Bytes read from a file ahead of the record that needs them, held for one
// call only. They sit in blocks of bounded size, so holding n bytes never
// takes more than n plus one block of memory, however the bytes arrived.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class ReadAhead {
 public:
  static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;

  std::size_t Size() const { return size; }

  // Storage for up to byteCount (at most kMaxBlock) more bytes, at the end;
  // Commit then says how many of them arrived.
  char* Reserve(std::size_t byteCount);
  void Commit(std::size_t arrived);
  // Moves the first byteCount held bytes (at most Size()) into p, or drops
  // them when p is null.
  void Take(char* p, std::size_t byteCount);

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::vector<Block> blocks;
  std::size_t first = 0;  // blocks before it are used up
  std::size_t size = 0;
};
