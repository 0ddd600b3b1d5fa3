// The file a write goes to, so that a write that fails leaves what was there
// exactly as it was: a new file is written beside the target under another
// name and put in its place only when complete and on disk; an append cuts
// the file back to its old size (or removes a file it created).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  // Opens; Ok() says whether it could, ErrorText() why not.
  OutputFile(const std::string& path, bool append);
  // Undoes everything unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Ok() const { return file != nullptr; }
  std::FILE* File() const { return file; }
  // Stores the file and puts it in place; false, with ErrorText, when it
  // could not (and then nothing changed).
  bool Commit();
  // "writing <path> failed: <the system's reason>" for the last failure.
  const std::string& ErrorText() const { return errorText; }
  // Takes the system's reason for a failed write.
  void WriteFailed();

 private:
  void Fail(const char* what);

  std::string path;
  std::string written;  // the temporary file, or the path itself when appending
  bool append;
  std::int64_t originalSize = -1;  // -1: there was no file
  std::FILE* file = nullptr;
  bool committed = false;
  std::string errorText;
};
