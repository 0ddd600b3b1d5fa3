// Fuzzes the records' Write against their Read: the first byte picks the
// operation and the stream's fills (fuzz_fills.h), the rest is a file. Whatever record its start
// decodes to is written to memory; those bytes must read back as a record whose Write gives the
// same bytes again, consuming exactly what was written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_fills.h"
#include "records/record_type.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"
#include "support/memory_out_stream.h"
#include "support/test_platform.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Reads one record of type Record from bytes; the cursor says where the
// read stopped.
template <typename Record>
bool ReadFrom(const std::uint8_t* bytes, std::size_t size, Record& record, FileCursor& cursor) {
  const std::string path = test_platform::StoreScratchFile(bytes, size);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  Check(file != nullptr, "the scratch file opens");
  bool read = false;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    read = record.Read(stream);
  }
  std::fclose(file);
  return read;
}

template <typename Record>
void RoundTrip(const std::uint8_t* bytes, std::size_t size) {
  Record record;
  FileCursor cursor;
  if (!ReadFrom(bytes, size, record, cursor)) return;
  MemoryOutStream first;
  Check(record.Write(first), "a record that was read can be written");
  Record again;
  FileCursor secondCursor;
  Check(ReadFrom(first.bytes.data(), first.bytes.size(), again, secondCursor),
        "what was written reads back");
  Check(secondCursor.nextOffset == static_cast<std::int64_t>(first.bytes.size()),
        "reading back consumes exactly what was written");
  MemoryOutStream second;
  Check(again.Write(second), "the record read back can be written");
  Check(second.bytes == first.bytes, "writing what was read back gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;
  UseFuzzFills(data[0]);
  VisitRecordType(data[0] % kRecordTypeCount,
                  [&](auto type) { RoundTrip<typename decltype(type)::Type>(bytes, length); });
  return 0;
}
