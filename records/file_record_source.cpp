#include "records/file_record_source.h"

#include "stream/file_access.h"

const char* StopText(Stop stop) {
  switch (stop) {
    case Stop::End:
      return "end";
    case Stop::Count:
      return "count";
    case Stop::Truncated:
      return "truncated";
    case Stop::Rejected:
      return "rejected";
    case Stop::Open:
      break;
  }
  return "open";
}

FileRecordSource::FileRecordSource(std::FILE* file_, std::int64_t offset_, double maxRecords_,
                                   bool skim)
    : file(file_),
      startOffset(offset_),
      maxRecords(maxRecords_),
      fileSize(file_access::PlainFileSize(file_)) {
  Start(skim, maxRecords_);
}

void FileRecordSource::Start(bool skim, double maxRecords_) {
  // The earlier stream saves where it stopped as it goes: it goes first.
  stream.reset();
  maxRecords = maxRecords_;
  cursor.nextOffset = startOffset;
  recordStart = startOffset;
  count = 0;
  stream.emplace(file, cursor);
  stream->SetSkimming(skim);
  if (firstPass) answer = End{cursor.nextOffset, "", Stop::End};
}

void FileRecordSource::ReadAgain(bool skim, double maxRecords_) {
  firstPass = false;
  Start(skim, maxRecords_);
}

bool FileRecordSource::Stopped(Stop reason) {
  if (firstPass) answer = End{cursor.nextOffset, stream->GetMessage(), reason};
  return false;
}

bool FileRecordSource::NextThrough(CSerializableData& record, CInStream& through) {
  if (static_cast<double>(count) >= maxRecords) return Stopped(Stop::Count);
  if (stream->Position() == fileSize) return Stopped(Stop::End);
  recordStart = stream->Position();
  if (record.Read(through)) {
    stream->SavePosition();
    ++count;
    return true;
  }
  if (stream->IsOk()) {
    // Resuming goes on past the bytes the rejected record consumed, as
    // "next" does.
    stream->SavePosition();
    return Stopped(Stop::Rejected);
  }
  // The failing record's start is where a caller resumes; an input of
  // unknown length that gave no byte of it ended after the last record.
  stream->DiscardPosition();
  return Stopped(fileSize < 0 && stream->ArrivedUpTo() == recordStart ? Stop::End
                                                                      : Stop::Truncated);
}
