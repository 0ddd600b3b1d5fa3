#include "stream/file_in_stream.h"

#include <sys/stat.h>
#include <sys/types.h>

CFileBinaryInStream_Continue::CFileBinaryInStream_Continue(std::FILE* file_,
                                                           std::int64_t* savedOffset_,
                                                           std::int64_t* filePosition_)
    : file(file_), savedOffset(savedOffset_), filePosition(filePosition_), position(*savedOffset_) {
  // A position past the end shows up as a failure of the first read.
  if (filePosition == nullptr || *filePosition != position)
    fseeko(file, static_cast<off_t>(position), SEEK_SET);
}

CFileBinaryInStream_Continue::~CFileBinaryInStream_Continue() {
  SavePosition();
  // After a failed read the file may stand anywhere inside the record.
  if (filePosition != nullptr) *filePosition = IsOk() ? position : -1;
}

void CFileBinaryInStream_Continue::SavePosition() {
  if (!IsOk() || positionDiscarded) return;
  *savedOffset = position;
}

// The file is used by one call on one thread at a time, so the stdio lock
// that fread takes for every primitive buys nothing.
#if defined(__GLIBC__)
#define VARNESK_FREAD fread_unlocked
#else
#define VARNESK_FREAD std::fread
#endif

bool CFileBinaryInStream_Continue::ReadRaw(void* p, std::size_t byteCount) {
  if (VARNESK_FREAD(p, byteCount, 1, file) == 1) {
    position += static_cast<std::int64_t>(byteCount);
    return true;
  }
  return Fail();
}

bool CFileBinaryInStream_Continue::ExpectBytes(std::uint64_t byteCount) {
  if (byteCount == kUnreadable) return Fail();
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || position < 0) {
    // Not a plain file: its length is unknown, so only reading can tell.
    return true;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t at = static_cast<std::uint64_t>(position);
  if (at <= size && byteCount <= size - at) return true;
  return Fail();
}
