// The line on a terminal that says how far a long read has come: bytes read
// of the file's size, the rate and the time left, redrawn a few times a
// second and cleared at the end. Off unless asked for, so that nothing
// reaches a log or a pipe.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class Progress {
 public:
  // A file smaller than this is read before a line would be worth reading.
  static constexpr std::int64_t kSmallestShown = std::int64_t{4} << 20;

  Progress() = default;
  // Shows progress on out through total bytes, when shown.
  Progress(std::FILE* out, std::int64_t total, bool shown);
  ~Progress() { Finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // done bytes of the total are read.
  void Update(std::int64_t done) {
    if (out != nullptr && (++calls % 64 == 0 || !shown)) Draw(done);
  }
  // Clears the line.
  void Finish();

 private:
  void Draw(std::int64_t done);

  std::FILE* out = nullptr;
  std::int64_t total = 0;
  std::uint64_t calls = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point drawn;
  bool shown = false;  // drawn once: the first update draws at once
};
