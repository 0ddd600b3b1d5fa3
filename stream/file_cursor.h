// Where reading a file stands between calls: the offset at which the next
// record starts, and, for an input without offsets (a pipe), where its handle
// stands, since such an input is read on only from there.
#pragma once

#include <cstdint>

struct FileCursor {
  std::int64_t nextOffset = 0;
  std::int64_t handlePosition = -1;  // -1: not known, so not readable on
};
