// The gateway's module-wide state: two file slots, each an open file and the
// offset at which its next record starts. They live as long as the module.
#pragma once

#include <cstdint>
#include <cstdio>

struct FileSlot {
  std::FILE* file = nullptr;
  std::int64_t offset = 0;
  // Where the handle of an input that cannot seek (a pipe) stands, when
  // known (-1 when not): such an input is read on only from there.
  std::int64_t handlePosition = -1;
};
