// The gateway's module-wide state: two file slots, each an open file and the
// offset at which its next record starts. They live as long as the module.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileSlot {
  std::FILE* file = nullptr;
  std::int64_t offset = 0;
  // Where the file handle stands, when known (-1 when not): lets a "next"
  // that continues where the last call stopped skip its seek.
  std::int64_t filePosition = -1;
};
