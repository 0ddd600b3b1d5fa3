// The tool's buffered output. A failed write (a full disk, a reader that
// left the pipe) is kept, not thrown: later output is dropped and the
// program asks Failed() after each record, so it stops at once.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

class Output {
 public:
  explicit Output(std::FILE* file_) : file(file_) { buffer.reserve(kCapacity); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Put(char c) {
    if (buffer.size() == kCapacity) Flush();
    buffer.push_back(c);
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* p, std::size_t n);
  // Writes what is held; false once any write failed.
  bool Flush();
  bool Failed() const { return failed; }
  // errno of the failed write.
  int Error() const { return error; }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;

  std::FILE* file;
  std::vector<char> buffer;
  bool failed = false;
  int error = 0;
};
