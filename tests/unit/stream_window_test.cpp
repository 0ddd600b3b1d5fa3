// The window under the typed reads: records read through windows of every
// small size give what the usual window gives, end where it ends and fail
// alike wherever the file is cut, in one stream (a whole-file reader) or a
// stream per record ("next"), skimming or not; a stream that keeps no window
// reads alike; and a skim leaves the bytes it skips unfetched.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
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

class Walker {
 public:
  Walker(int op_, bool skim_, bool streamPerRecord_)
      : op(op_), skim(skim_), streamPerRecord(streamPerRecord_) {}

  // Reads records of op from the start of bytes until one fails.
  Transcript Walk(const std::vector<std::uint8_t>& bytes) {
    Transcript t;
    FileCursor cursor{0, -1};
    Continue(bytes, cursor, t);
    return t;
  }

  // Reads on from cursor in the file now holding bytes, adding to t.
  void Continue(const std::vector<std::uint8_t>& bytes, FileCursor& cursor, Transcript& t) {
    const std::string path = test_platform::StoreScratchFile(bytes.data(), bytes.size());
    std::FILE* file = file_access::OpenForReading(path.c_str());
    ASSERT_NE(file, nullptr);
    VisitRecordType(op, [&](auto type) {
      using Record = typename decltype(type)::Type;
      t.message.clear();
      bool more = true;
      while (more && t.records.size() < kMaxRecords) {
        CFileBinaryInStream_Continue stream(file, cursor);
        stream.SetSkimming(skim);
        do {
          Record record;
          more = record.Read(stream);
          if (more) t.records.push_back(skim ? std::vector<std::uint8_t>() : Encode(record));
          stream.SavePosition();
        } while (more && !streamPerRecord && t.records.size() < kMaxRecords);
        t.message = stream.GetMessage();
      }
    });
    std::fclose(file);
    t.saved = cursor.nextOffset;
  }

 private:
  int op;
  bool skim;
  bool streamPerRecord;
};

std::vector<std::uint8_t> Copies(const std::vector<std::uint8_t>& record, int count) {
  std::vector<std::uint8_t> bytes;
  for (int k = 0; k < count; ++k) bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// Windows of one byte and up, growing slowly or fast, and ones larger than
// the records: their ends fall on every offset of the records.
const Fills kSmallFills[] = {{1, 1}, {1, 2}, {1, 16}, {3, 64}, {7, 1000}, {64, 64}};

struct WalkMode {
  bool skim;
  bool streamPerRecord;
};
const WalkMode kWalkModes[] = {{false, false}, {false, true}, {true, false}, {true, true}};

class Window : public testing::TestWithParam<SampleCase> {};

TEST_P(Window, AnyWindowReadsAndFailsAsTheUsualOne) {
  const SampleCase& c = GetParam();
  const std::vector<std::uint8_t> file = Copies(c.bytes, 2);
  const std::int64_t size = static_cast<std::int64_t>(c.bytes.size());
  for (const WalkMode mode : kWalkModes) {
    SCOPED_TRACE(std::string(mode.skim ? "skimming" : "reading") +
                 (mode.streamPerRecord ? ", a stream per record" : ", one stream"));
    Walker walker(c.op, mode.skim, mode.streamPerRecord);
    // The usual window: both records, then a short read at the end.
    std::vector<Transcript> usual;
    for (std::size_t n = 0; n <= file.size(); ++n)
      usual.push_back(walker.Walk({file.begin(), file.begin() + n}));
    ASSERT_EQ(usual.back().records.size(), 2u);
    ASSERT_EQ(usual.back().saved, 2 * size);
    ASSERT_EQ(usual.back().message, kShortRead);
    for (std::size_t n = 0; n < file.size(); ++n) {
      ASSERT_EQ(usual[n].records.size(), n / c.bytes.size()) << n;
      ASSERT_EQ(usual[n].saved, static_cast<std::int64_t>(n / c.bytes.size()) * size) << n;
      ASSERT_EQ(usual[n].message, kShortRead) << n;
    }
    for (const Fills fills : kSmallFills) {
      SCOPED_TRACE("fills " + std::to_string(fills.first) + " to " + std::to_string(fills.largest));
      const ScopedFills scoped(fills);
      for (std::size_t n = 0; n <= file.size(); ++n) {
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + n);
        Transcript t = walker.Walk(cut);
        ASSERT_EQ(t, usual[n]) << "cut at " << n;
        // The file grows to its whole length: reading goes on from where it
        // stopped and finds every record.
        FileCursor cursor{t.saved, -1};
        walker.Continue(file, cursor, t);
        ASSERT_EQ(t, usual.back()) << "grown from " << n;
      }
    }
  }
}

// A stream that supplies only its raw read reads every record as the file
// stream does, and skims it to the same end.
TEST_P(Window, AStreamWithoutAWindowReadsAlike) {
  const SampleCase& c = GetParam();
  const std::vector<std::uint8_t> expected = Walker(c.op, false, false).Walk(c.bytes).records.at(0);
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
