// The stream over a file that the gateway keeps open between calls. It resumes
// at an offset saved outside itself and, when no read failed, saves where it
// stopped, so consecutive calls walk through a file record by record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "stream/messaging_binary_in_stream.h"

class CFileBinaryInStream_Continue : public CMessagingBinaryInStream {
 public:
  // Borrows file (never closes it) and seeks it to *savedOffset.
  // filePosition, when given, is where the caller knows the file to stand (-1:
  // not known); the seek, a system call even when it goes nowhere, is skipped
  // when that is *savedOffset, and the destructor updates it.
  CFileBinaryInStream_Continue(std::FILE* file, std::int64_t* savedOffset,
                               std::int64_t* filePosition = nullptr);
  // Saves the position into *savedOffset unless a read failed.
  ~CFileBinaryInStream_Continue() override;

  CFileBinaryInStream_Continue(const CFileBinaryInStream_Continue&) = delete;
  CFileBinaryInStream_Continue& operator=(const CFileBinaryInStream_Continue&) = delete;

  bool ReadRaw(void* p, std::size_t byteCount) override;
  void SavePosition() override;
  bool ExpectBytes(std::uint64_t byteCount) override;

  // For a call that is abandoned (an exception while reading): the position
  // is then never saved, so the next call starts at the same record again.
  void DiscardPosition() { positionDiscarded = true; }

 private:
  std::FILE* file;
  std::int64_t* savedOffset;
  std::int64_t* filePosition;
  // Where the next read starts, counted here rather than asked of the file:
  // asking costs a system call per record. Only meaningful while IsOk.
  std::int64_t position;
  bool positionDiscarded = false;
};
