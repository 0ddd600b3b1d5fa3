// A file opened as the gateway opens it, with a saved offset, from which a test
// makes one stream per "call".
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "stream/file_access.h"
#include "stream/file_in_stream.h"
#include "support/temp_file.h"

class OpenRecordFile {
 public:
  explicit OpenRecordFile(const std::vector<std::uint8_t>& bytes, std::int64_t offset = 0)
      : path(dir.Write("records.bin", bytes)),
        file(file_access::OpenForReading(path.c_str())),
        cursor{offset, -1} {}
  ~OpenRecordFile() {
    if (file != nullptr) std::fclose(file);
  }
  OpenRecordFile(const OpenRecordFile&) = delete;
  OpenRecordFile& operator=(const OpenRecordFile&) = delete;

  std::unique_ptr<CFileBinaryInStream_Continue> Stream() {
    return std::make_unique<CFileBinaryInStream_Continue>(file, cursor);
  }
  // Reads a record of type Record in one "call"; returns Read's result and
  // leaves the stream's message in message.
  template <typename Record>
  bool ReadRecord(Record& record, std::string* message = nullptr) {
    auto stream = Stream();
    const bool ok = record.Read(*stream);
    if (message != nullptr) *message = stream->GetMessage();
    return ok;
  }

  TempDir dir;
  std::string path;
  std::FILE* file;
  FileCursor cursor;
};
