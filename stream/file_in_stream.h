// The stream over a file that the gateway keeps open between calls. It resumes
// at the cursor's offset and, when no read failed, saves where it stopped
// there, so consecutive calls walk through a file record by record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "stream/file_cursor.h"
#include "stream/messaging_binary_in_stream.h"
#include "stream/read_ahead.h"

class CFileBinaryInStream_Continue : public CMessagingBinaryInStream {
 public:
  // Borrows file (opened by file_access::OpenForReading; never closes it) and
  // cursor, and starts at cursor.nextOffset. A plain file is read at offsets,
  // so every call reads what the file holds now, however it was rewritten,
  // truncated or grown since. An input without offsets (a pipe) is read on
  // from cursor.handlePosition only, its bytes up to cursor.nextOffset
  // dropped; the stream then reads no byte ahead of what a record asks for.
  CFileBinaryInStream_Continue(std::FILE* file, FileCursor& cursor);
  // Saves the position into the cursor unless a read failed or the stream is
  // destroyed by an exception (the call was abandoned).
  ~CFileBinaryInStream_Continue() override;

  CFileBinaryInStream_Continue(const CFileBinaryInStream_Continue&) = delete;
  CFileBinaryInStream_Continue& operator=(const CFileBinaryInStream_Continue&) = delete;

  bool ReadRaw(void* p, std::size_t byteCount) override;
  void SavePosition() override;
  bool ExpectBytes(std::uint64_t byteCount) override;
  bool Skip(std::uint64_t byteCount) override;

  // For a call that is abandoned: the position is then never saved, so the
  // next call starts at the same record again.
  void DiscardPosition() { positionDiscarded = true; }

  // Where the next read starts; only meaningful while IsOk.
  std::int64_t Position() const { return position; }
  // The offset up to which bytes have arrived from the file, read ahead or
  // not: equal to a record's start when not one byte of it arrived.
  std::int64_t ArrivedUpTo() const { return fetchOffset; }

 private:
  // Unusable: an input without offsets that does not stand where this
  // stream starts; nothing is read from it.
  enum class Access { NotYetKnown, AtOffsets, Sequential, Unusable };

  bool ReadThroughReadAhead(char* p, std::size_t byteCount);
  // Reads into p from the first byte not yet fetched: up to room bytes from
  // a file read at offsets, exactly needed (at most room) from an input
  // without offsets, which is never read ahead. Returns how many arrived.
  std::size_t Fetch(char* p, std::size_t needed, std::size_t room);
  bool BecomeSequential();
  // Reads and drops up to byteCount bytes of an input without offsets;
  // returns how many arrived.
  std::uint64_t Drop(std::uint64_t byteCount);
  bool Prefetch(std::uint64_t byteCount);

  std::FILE* file;
  FileCursor& cursor;
  // Counted here rather than asked of the file: asking costs a system call.
  std::int64_t position;
  // The first byte not yet taken from the file: position plus what is held.
  std::int64_t fetchOffset;
  Access access = Access::NotYetKnown;
  bool positionDiscarded = false;
  int exceptionsAtStart;
  ReadAhead readAhead;
  std::size_t nextFill;
  static constexpr std::int64_t kSizeNotAsked = -2;
  std::int64_t knownSize = kSizeNotAsked;  // -1: no size known in advance
};
