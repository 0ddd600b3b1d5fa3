// The file a write goes to, so that a write that fails leaves what was there
// exactly as it was, and one that succeeds keeps what the user set on it.
// Only plain files are written: a symbolic link is followed to the file it
// names. A replace writes a new file beside that one under a short temporary
// name and puts it in its place only when complete and on disk, with the old
// file's mode (and owner where allowed); an append holds the lock every
// appender takes and cuts the file back to its old size (or removes the file
// it created).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "stream/file_access.h"

class OutputFile {
 public:
  enum class Failure { None, NotRegularFile, ReadOnly, CannotOpen, WriteFailed };

  // Opens; Ok() says whether it could, ErrorText() why not. appendOffered:
  // the caller offers 'append', so a replace that cannot be made names it.
  OutputFile(const std::string& path, bool append, bool appendOffered = true);
  // Undoes everything unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Ok() const { return file != nullptr; }
  std::FILE* File() const { return file; }
  // The new file of a replace (empty for an append), for a library that
  // writes by path; Commit then stores and places what it wrote there.
  const std::string& TemporaryPath() const { return temporary; }
  // Stores the file and puts it in place; false, with ErrorText, when it
  // could not (and then nothing changed, unless the text says otherwise).
  bool Commit();
  // What failed, naming the path, and the system's reason.
  const std::string& ErrorText() const { return errorText; }
  Failure FailureKind() const { return failure; }
  // Takes the system's reason for a failed write.
  void WriteFailed();

 private:
  bool Refused();
  void OpenToReplace();
  void OpenToAppend();
  bool CommitReplace();
  bool CommitAppend();
  void Fail(Failure kind, const std::string& text);

  std::string path;       // as the caller named it
  std::string target;     // the file written: the path with its links followed
  std::string temporary;  // the new file of a replace
  file_access::Node old;  // what was at the target
  bool append;
  bool appendOffered;
  bool created = false;  // this call created the file it appends to
  std::int64_t originalSize = 0;
  std::FILE* file = nullptr;
  bool committed = false;
  Failure failure = Failure::None;
  std::string errorText;
};
