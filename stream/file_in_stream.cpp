#include "stream/file_in_stream.h"

#include <sys/stat.h>
#include <sys/types.h>

CFileBinaryInStream_Continue::CFileBinaryInStream_Continue(std::FILE* file_,
                                                           std::int64_t* savedOffset_)
    : file(file_), savedOffset(savedOffset_) {
  // A position past the end shows up as a failure of the first read.
  fseeko(file, static_cast<off_t>(*savedOffset), SEEK_SET);
}

CFileBinaryInStream_Continue::~CFileBinaryInStream_Continue() { SavePosition(); }

void CFileBinaryInStream_Continue::SavePosition() {
  if (!IsOk() || positionDiscarded) return;
  const off_t position = ftello(file);
  if (position >= 0) *savedOffset = position;
}

bool CFileBinaryInStream_Continue::ReadRaw(void* p, std::size_t byteCount) {
  if (std::fread(p, byteCount, 1, file) == 1) return true;
  return Fail();
}

bool CFileBinaryInStream_Continue::ExpectBytes(std::uint64_t byteCount) {
  struct stat status;
  const off_t position = ftello(file);
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || position < 0) {
    // Not a plain file: its length is unknown, so only reading can tell.
    return true;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
  const std::uint64_t at = static_cast<std::uint64_t>(position);
  if (at <= size && byteCount <= size - at) return true;
  return Fail();
}
