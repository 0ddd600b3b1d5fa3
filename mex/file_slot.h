// The gateway's module-wide state: two file slots, each an open file and the
// offset at which its next record starts. They live as long as the module.
#pragma once

#include <cstdio>

#include "stream/file_cursor.h"

struct FileSlot {
  std::FILE* file = nullptr;
  FileCursor cursor;
};
