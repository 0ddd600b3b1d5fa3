// Bytes read from a file ahead of the record that needs them, held for one
// call only. They sit in blocks of bounded size, so holding n bytes never
// takes more than n plus one block of memory, however the bytes arrived. The
// stream reads the first block in place: it is the stream's window.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class ReadAhead {
 public:
  static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;

  // The bytes held in the blocks after the window's.
  std::size_t Size() const { return size; }

  // Storage for up to byteCount (at most kMaxBlock) more bytes, at the end;
  // Commit then says how many of them arrived.
  char* Reserve(std::size_t byteCount);
  void Commit(std::size_t arrived);
  // Ends the window, whose bytes were all read or dropped, and makes the next
  // block the window, [begin, end). False, with both null, when no more bytes
  // are held.
  bool NextWindow(const char*& begin, const char*& end);

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };
  void Retire(Block& block, bool keep);

  std::vector<Block> blocks;
  std::size_t first = 0;  // blocks before it are used up; it is the window's while open
  bool windowOpen = false;
  std::size_t size = 0;
  // The storage of the last block that ended, when nothing followed it: the
  // next Reserve reuses it, so a stream that reads on allocates once.
  Block spare;
};
