// The window under the typed reads: records read through windows of every
// small size give what the usual window gives, end where it ends and fail
// alike wherever the file is cut, in one stream (a whole-file reader,
// skimming or not) or a stream per record ("next"); a stream that keeps no window
// reads alike; and a skim leaves the bytes it skips unfetched.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/file_record_source.h"
#include "records/record_type.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"
#include "support/file_stream_fixture.h"
#include "support/memory_in_stream.h"
#include "support/sample_records.h"
#include "support/test_platform.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";
using Fills = CFileBinaryInStream_Continue::FillSizes;

// The streams made while it lives fill their windows as told.
class ScopedFills {
 public:
  explicit ScopedFills(Fills fills) { CFileBinaryInStream_Continue::SetFillSizes(fills); }
  ~ScopedFills() { CFileBinaryInStream_Continue::SetFillSizes(Fills()); }
  ScopedFills(const ScopedFills&) = delete;
  ScopedFills& operator=(const ScopedFills&) = delete;
};

// The records read until one failed (each written back, or nothing when
// skimmed), the failing read's message and where the cursor was left.
struct Transcript {
  std::vector<std::vector<std::uint8_t>> records;
  std::string message;
  std::int64_t saved = 0;
  bool operator==(const Transcript& o) const {
    return records == o.records && message == o.message && saved == o.saved;
  }
};

std::ostream& operator<<(std::ostream& os, const Transcript& t) {
  return os << t.records.size() << " records, \"" << t.message << "\", saved " << t.saved;
}

constexpr int kMaxRecords = 8;

// Stores bytes in the scratch file; returns its path.
std::string Store(const std::vector<std::uint8_t>& bytes) {
  return test_platform::StoreScratchFile(bytes.data(), bytes.size());
}

struct WalkMode {
  bool skim;
  bool streamPerRecord;
};
// As a whole-file reader reads and skims, and as "next" reads.
const WalkMode kWalkModes[] = {{false, false}, {true, false}, {false, true}};

std::string Describe(WalkMode mode, Fills fills) {
  return std::string(mode.skim ? "skimming" : "reading") +
         (mode.streamPerRecord ? " a stream per record" : " in one stream") + ", fills " +
         std::to_string(fills.first) + " to " + std::to_string(fills.largest);
}

// Reads records of op from file, on from cursor, until one fails, adding
// them to t.
void Walk(int op, WalkMode mode, Fills fills, std::FILE* file, FileCursor& cursor, Transcript& t) {
  const ScopedFills scoped(fills);
  VisitRecordType(op, [&](auto type) {
    using Record = typename decltype(type)::Type;
    t.message.clear();
    bool more = true;
    while (more && t.records.size() < kMaxRecords) {
      CFileBinaryInStream_Continue stream(file, cursor);
      stream.SetSkimming(mode.skim);
      do {
        Record record;
        more = record.Read(stream);
        if (more) t.records.push_back(mode.skim ? std::vector<std::uint8_t>() : Encode(record));
        stream.SavePosition();
      } while (more && !mode.streamPerRecord && t.records.size() < kMaxRecords);
      t.message = stream.GetMessage();
    }
  });
  t.saved = cursor.nextOffset;
}

Transcript WalkFromTheStart(int op, WalkMode mode, Fills fills, std::FILE* file) {
  Transcript t;
  FileCursor cursor{0, -1};
  Walk(op, mode, fills, file, cursor, t);
  return t;
}

// The scratch file, open for reading while it lives: it is read at offsets,
// so each walk reads what the file holds when it starts.
class ScratchFile {
 public:
  explicit ScratchFile(const std::vector<std::uint8_t>& bytes)
      : file(file_access::OpenForReading(Store(bytes).c_str())) {
    if (file == nullptr) throw std::runtime_error("the scratch file does not open");
  }
  ~ScratchFile() { std::fclose(file); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::FILE* const file;
};

std::vector<std::uint8_t> Copies(const std::vector<std::uint8_t>& record, int count) {
  std::vector<std::uint8_t> bytes;
  for (int k = 0; k < count; ++k) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// Windows of one byte and up, growing slowly or fast, and ones larger than
// the records: their ends fall on every offset of the records. The file is
// cut at every byte under the usual fills and two small ones (the smallest
// cost a read system call a byte).
const Fills kFillsOfTheWhole[] = {{1, 1}, {1, 2}, {1, 16}, {5, 64}, {64, 64}};
const Fills kFillsOfTheCuts[] = {Fills(), {1, 16}, {5, 64}};

class Window : public testing::TestWithParam<SampleCase> {};

TEST_P(Window, AnyWindowReadsAndFailsAsTheUsualOne) {
  const SampleCase& c = GetParam();
  const std::vector<std::uint8_t> file = Copies(c.bytes, 2);
  const std::size_t size = c.bytes.size();
  // The usual window: both records, then a short read at the end.
  std::vector<Transcript> whole;
  const ScratchFile scratch(file);
  for (const WalkMode mode : kWalkModes) {
    whole.push_back(WalkFromTheStart(c.op, mode, Fills(), scratch.file));
    ASSERT_EQ(whole.back().records.size(), 2u);
    ASSERT_EQ(whole.back().saved, static_cast<std::int64_t>(2 * size));
    ASSERT_EQ(whole.back().message, kShortRead);
    for (const Fills fills : kFillsOfTheWhole)
      ASSERT_EQ(WalkFromTheStart(c.op, mode, fills, scratch.file), whole.back())
          << Describe(mode, fills);
  }
  for (std::size_t n = 0; n < file.size(); ++n) {
    Store({file.begin(), file.begin() + n});
    std::vector<Transcript> cut;  // by mode, then by fills
    for (const WalkMode mode : kWalkModes) {
      const Transcript usual = WalkFromTheStart(c.op, mode, Fills(), scratch.file);
      ASSERT_EQ(usual.records.size(), n / size) << n;
      ASSERT_EQ(usual.saved, static_cast<std::int64_t>(n / size * size)) << n;
      ASSERT_EQ(usual.message, kShortRead) << n;
      for (const Fills fills : kFillsOfTheCuts) {
        cut.push_back(WalkFromTheStart(c.op, mode, fills, scratch.file));
        ASSERT_EQ(cut.back(), usual) << "cut at " << n << ", " << Describe(mode, fills);
      }
    }
    // The file grows to its whole length: reading goes on from where it
    // stopped and finds every record.
    Store(file);
    auto t = cut.begin();
    for (std::size_t m = 0; m < std::size(kWalkModes); ++m) {
      for (const Fills fills : kFillsOfTheCuts) {
        FileCursor cursor{t->saved, -1};
        Walk(c.op, kWalkModes[m], fills, scratch.file, cursor, *t);
        ASSERT_EQ(*t, whole[m]) << "grown from " << n << ", " << Describe(kWalkModes[m], fills);
        ++t;
      }
    }
  }
}

// A stream that supplies only its raw read reads every record as the file
// stream does, and skims it to the same end.
TEST_P(Window, AStreamWithoutAWindowReadsAlike) {
  const SampleCase& c = GetParam();
  const ScratchFile scratch(c.bytes);
  const std::vector<std::uint8_t> expected =
      WalkFromTheStart(c.op, {false, false}, Fills(), scratch.file).records.at(0);
  VisitRecordType(c.op, [&](auto type) {
    using Record = typename decltype(type)::Type;
    for (bool skim : {false, true}) {
      MemoryInStream stream(c.bytes);
      stream.SetSkimming(skim);
      Record record;
      ASSERT_TRUE(record.Read(stream)) << skim;
      EXPECT_EQ(stream.Consumed(), c.bytes.size()) << skim;
      if (!skim) {
        EXPECT_EQ(Encode(record), expected);
      }
    }
    for (std::size_t n = 0; n < c.bytes.size(); ++n) {
      MemoryInStream stream({c.bytes.begin(), c.bytes.begin() + n});
      Record record;
      ASSERT_FALSE(record.Read(stream)) << n;
      ASSERT_EQ(stream.GetMessage(), kShortRead) << n;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Records, Window, testing::ValuesIn(SampleRecordsOfEveryVersion()),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Skim, HugeCountsFailAtOnceAndLeaveTheOffset) {
  OpenRecordFile f(Bytes().Le32(1).Le32(2).Le32(3));
  {
    auto s = f.Stream();
    s->SetSkimming(true);
    std::int32_t v = 0;
    ASSERT_TRUE(s->ReadLong(v));
    EXPECT_TRUE(s->ReadLongs(nullptr, 2)) << "a skim within the file";
    EXPECT_FALSE(s->ReadInt64s(nullptr, INT_MAX));
    EXPECT_EQ(s->GetMessage(), kShortRead);
    EXPECT_FALSE(s->Skip(std::uint64_t{1} << 62));
    EXPECT_FALSE(s->Skip(CInStream::kUnreadable));
  }
  EXPECT_EQ(f.cursor.nextOffset, 0);
  {
    auto s = f.Stream();
    s->SetSkimming(true);
    EXPECT_FALSE(s->ReadDoubles(nullptr, -1));
    EXPECT_EQ(s->GetMessage(), kShortRead);
  }
  EXPECT_EQ(f.cursor.nextOffset, 0);
}

// Records whose images are far larger than a window: skimming them fetches
// their headers and little else, while reading them fetches every pixel.
TEST(Skim, FetchesTheHeadersNotTheImagesItSkips) {
  if (test_platform::BytesReadSoFar() < 0) GTEST_SKIP() << "no count of the bytes read here";
  constexpr int kRecords = 8;
  constexpr int kSide = 512;  // 1 MiB of pixels each
  const std::vector<std::uint8_t> file =
      Copies(Encode(SampleResult<CFatAnalysisResult>(3, kSide, kSide)), kRecords);
  OpenRecordFile f(file);
  for (bool skim : {true, false}) {
    FileRecordSource source(f.file, 0, HUGE_VAL, skim);
    const std::int64_t before = test_platform::BytesReadSoFar();
    int count = 0;
    for (CFatAnalysisResult record; source.Next(record);) ++count;
    const std::int64_t fetched = test_platform::BytesReadSoFar() - before;
    ASSERT_EQ(count, kRecords);
    if (skim) {
      EXPECT_LT(fetched, kRecords * 4096) << "skimming";
    } else {
      EXPECT_GE(fetched, static_cast<std::int64_t>(file.size())) << "reading";
    }
  }
}

}  // namespace
