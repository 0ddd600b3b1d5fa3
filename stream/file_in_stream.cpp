#include "stream/file_in_stream.h"

#include <algorithm>
#include <exception>

#include "stream/file_access.h"

namespace {
// A call that reads one small record fetches little; one that reads on
// fetches more each time, up to a block.
constexpr std::size_t kFirstFill = 1024;
}  // namespace

CFileBinaryInStream_Continue::CFileBinaryInStream_Continue(std::FILE* file_, FileCursor& cursor_)
    : file(file_),
      cursor(cursor_),
      position(cursor_.nextOffset),
      fetchOffset(cursor_.nextOffset),
      exceptionsAtStart(std::uncaught_exceptions()),
      nextFill(kFirstFill) {}

CFileBinaryInStream_Continue::~CFileBinaryInStream_Continue() {
  if (std::uncaught_exceptions() > exceptionsAtStart) positionDiscarded = true;
  SavePosition();
  if (access == Access::NotYetKnown) return;
  // Only an input without offsets has a position that later calls rely on.
  cursor.handlePosition = access == Access::Sequential && IsOk() ? fetchOffset : -1;
}

void CFileBinaryInStream_Continue::SavePosition() {
  if (!IsOk() || positionDiscarded) return;
  cursor.nextOffset = position;
}

bool CFileBinaryInStream_Continue::ReadRaw(void* p, std::size_t byteCount) {
  if (byteCount == 0 || !ReadThroughReadAhead(static_cast<char*>(p), byteCount)) return Fail();
  position += static_cast<std::int64_t>(byteCount);
  return true;
}

bool CFileBinaryInStream_Continue::ReadThroughReadAhead(char* p, std::size_t byteCount) {
  const std::size_t held = std::min(byteCount, readAhead.Size());
  readAhead.Take(p, held);
  p += held;
  byteCount -= held;
  if (byteCount == 0) return true;
  // Large reads go straight to the caller.
  if (byteCount >= ReadAhead::kMaxBlock) return Fetch(p, byteCount, byteCount) == byteCount;
  // An input without offsets delivers no more than is needed: no room is
  // made for more.
  const std::size_t room = access == Access::Sequential ? byteCount : std::max(byteCount, nextFill);
  nextFill = std::min(2 * nextFill, ReadAhead::kMaxBlock);
  const std::size_t arrived = Fetch(readAhead.Reserve(room), byteCount, room);
  readAhead.Commit(arrived);
  if (arrived < byteCount) return false;
  readAhead.Take(p, byteCount);
  return true;
}

std::size_t CFileBinaryInStream_Continue::Fetch(char* p, std::size_t needed, std::size_t room) {
  if (access == Access::Unusable) return 0;
  if (access != Access::Sequential) {
    const std::size_t arrived = file_access::ReadAt(file, fetchOffset, p, room);
    if (arrived != file_access::kNotPositional) {
      access = Access::AtOffsets;
      fetchOffset += static_cast<std::int64_t>(arrived);
      return arrived;
    }
    if (!BecomeSequential()) return 0;
  }
  const std::size_t arrived = file_access::Read(file, p, needed);
  fetchOffset += static_cast<std::int64_t>(arrived);
  return arrived;
}

// An input without offsets is usable only from where its handle stands on:
// the bytes up to this stream's start are read and dropped (a start offset
// on a pipe); a start before the handle reads nothing, as an offset past the
// end would. An input that ends before the start has delivered bytes only
// up to where it ended.
bool CFileBinaryInStream_Continue::BecomeSequential() {
  if (access == Access::NotYetKnown && cursor.handlePosition >= 0 &&
      cursor.handlePosition <= fetchOffset) {
    const std::int64_t reached =
        cursor.handlePosition + static_cast<std::int64_t>(Drop(static_cast<std::uint64_t>(
                                    fetchOffset - cursor.handlePosition)));
    if (reached == fetchOffset) {
      access = Access::Sequential;
      return true;
    }
    fetchOffset = reached;
  }
  access = Access::Unusable;
  Fail();
  return false;
}

std::uint64_t CFileBinaryInStream_Continue::Drop(std::uint64_t byteCount) {
  char scratch[16384];
  std::uint64_t dropped = 0;
  while (dropped < byteCount) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(byteCount - dropped, sizeof scratch));
    const std::size_t arrived = file_access::Read(file, scratch, chunk);
    dropped += arrived;
    if (arrived < chunk) break;
  }
  return dropped;
}

// A plain file is not read at all: its size says whether the bytes are
// there, and the next fetch starts further on. An input of unknown length
// (a pipe) is read and its bytes dropped a chunk at a time, never held.
bool CFileBinaryInStream_Continue::Skip(std::uint64_t byteCount) {
  if (byteCount == kUnreadable) return Fail();
  if (knownSize == kSizeNotAsked) knownSize = file_access::PlainFileSize(file);
  if (knownSize >= 0 && !ExpectBytes(byteCount)) return false;
  const std::size_t held =
      static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, readAhead.Size()));
  readAhead.Take(nullptr, held);
  std::uint64_t left = byteCount - held;
  if (knownSize < 0) {
    char scratch[16384];
    while (left > 0) {
      const std::size_t chunk =
          static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof scratch));
      if (Fetch(scratch, chunk, chunk) < chunk) return Fail();
      left -= chunk;
    }
  } else {
    fetchOffset += static_cast<std::int64_t>(left);
  }
  position += static_cast<std::int64_t>(byteCount);
  return true;
}

// The size is asked of the file once, and again only when the answer would
// be no: a file that grows while it is read is judged by its new size.
bool CFileBinaryInStream_Continue::ExpectBytes(std::uint64_t byteCount) {
  if (byteCount == kUnreadable) return Fail();
  for (int asked = 0; asked < 2; ++asked) {
    if (asked == 1 || knownSize == kSizeNotAsked) knownSize = file_access::PlainFileSize(file);
    if (knownSize < 0) return Prefetch(byteCount);
    const std::uint64_t total = static_cast<std::uint64_t>(knownSize);
    const std::uint64_t at = static_cast<std::uint64_t>(position);
    if (at <= total && byteCount <= total - at) return true;
  }
  return Fail();
}

// The length of the input is unknown: the bytes are read ahead a block at a
// time, so memory grows only as they actually arrive.
bool CFileBinaryInStream_Continue::Prefetch(std::uint64_t byteCount) {
  while (readAhead.Size() < byteCount) {
    const std::uint64_t missing = byteCount - readAhead.Size();
    const std::size_t block =
        static_cast<std::size_t>(std::min<std::uint64_t>(missing, ReadAhead::kMaxBlock));
    const std::size_t arrived = Fetch(readAhead.Reserve(block), block, block);
    readAhead.Commit(arrived);
    if (arrived < block) return Fail();
  }
  return true;
}
