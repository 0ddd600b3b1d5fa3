// The gateway's module-wide state: two file slots, each an open file and the
// offset at which its next record starts. They live as long as the module.
#pragma once

#include <cstdio>
#include <string>

#include "stream/file_access.h"
#include "stream/file_cursor.h"

struct FileSlot {
  std::FILE* file = nullptr;
  FileCursor cursor;
  // A slot on a plain file keeps its path, made absolute (so that a change of
  // the current folder does not move it) but with its links as they are
  // (so that a link whose file was replaced is followed), and which file
  // that was: a writer may have put another file in its place since.
  bool followsPath = false;
  std::string path;
  file_access::FileIdentity identity;
};
