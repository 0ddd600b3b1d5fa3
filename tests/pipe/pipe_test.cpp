// Inputs whose length is unknown in advance (a named pipe fed by a small
// writer): a header that claims a huge image must not make the stream
// allocate more than the bytes that actually arrive, plus one block.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "records/analysis_result.h"
#include "records/dataset_real.h"
#include "records/file_record_source.h"
#include "records/record_type.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"
#include "stream/read_ahead.h"
#include "support/bytes.h"
#include "support/sample_records.h"
#include "support/temp_file.h"
#include "support/test_platform.h"

namespace {
std::atomic<std::size_t> largestAllocation{0};
constexpr std::size_t kBigAllocation = 64 * 1024;
std::atomic<int> bigAllocations{0};  // of kBigAllocation bytes or more
}  // namespace

// Every allocation of this program is measured.
void* operator new(std::size_t size) {
  if (size >= kBigAllocation) ++bigAllocations;
  std::size_t seen = largestAllocation.load();
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Pipe : public testing::Test {
 protected:
  void SetUp() override {
    path = dir.PathOf("pipe");
    if (!test_platform::MakeNamedPipe(path)) GTEST_SKIP() << "no named pipes here";
  }
  // Writes bytes into the pipe from another thread, as a producer would.
  void Feed(std::vector<std::uint8_t> bytes) {
    writer = std::thread([this, bytes] {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) return;
      if (!bytes.empty()) std::fwrite(bytes.data(), bytes.size(), 1, f);
      std::fclose(f);
    });
  }
  // The same, one byte at a time with a pause after each, so that reads
  // find the bytes of a value arriving apart.
  void FeedByteByByte(std::vector<std::uint8_t> bytes) {
    writer = std::thread([this, bytes] {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr) return;
      std::setvbuf(f, nullptr, _IONBF, 0);
      for (std::uint8_t byte : bytes) {
        std::fputc(byte, f);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      std::fclose(f);
    });
  }
  void TearDown() override {
    if (writer.joinable()) writer.join();
  }
  TempDir dir;
  std::string path;
  std::thread writer;
};

std::vector<std::uint8_t> FatHeader(std::int32_t width, std::int32_t height) {
  return Bytes().Le32(0xFFFF0001).Le64(5).F64(0.5).Le32(width).Le32(height);
}

TEST_F(Pipe, HugeImageClaimAllocatesOnlyWhatArrives) {
  Bytes bytes;
  bytes.Append(FatHeader(40000, 40000));
  bytes.Append(std::vector<std::uint8_t>(3 * ReadAhead::kMaxBlock + 100, 0));
  Feed(bytes);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file_access::PlainFileSize(file), -1);
  largestAllocation = 0;
  FileCursor cursor{0, 0};  // the pipe stands at its start
  CFatAnalysisResult fat;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    EXPECT_FALSE(fat.Read(stream));
    EXPECT_EQ(stream.GetMessage(), "Incorrect character count returned");
  }
  EXPECT_LE(largestAllocation.load(), ReadAhead::kMaxBlock);
  EXPECT_EQ(cursor.nextOffset, 0);
  std::fclose(file);
}

TEST_F(Pipe, ImagesAndRecordsArriveWholeAcrossCalls) {
  Bytes bytes;
  bytes.Append(FatHeader(3, 2));
  for (int k = 0; k < 6; ++k) bytes.F32(static_cast<float>(k));
  bytes.Le32(1).Le32(2).Le16(5).Le16(6).Le16(2500).Le64(77);
  Feed(bytes);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  FileCursor cursor{0, 0};  // the pipe stands at its start
  CFatAnalysisResult fat;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    ASSERT_TRUE(fat.Read(stream));
  }
  EXPECT_EQ(fat.result(2, 1), 5.0f);
  EXPECT_EQ(cursor.nextOffset, 28 + 24);
  EXPECT_EQ(cursor.handlePosition, cursor.nextOffset) << "no byte read ahead of the record";
  CDatasetReal dataset;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    ASSERT_TRUE(dataset.Read(stream));
  }
  EXPECT_EQ(dataset.time, 77);
  std::fclose(file);
}

// Every operation's records from a pipe that delivers a byte at a time: read
// whole, a stream per record as "next" reads them, or skimmed in one stream
// as an index reads them; then the end of the input.
class SlowPipe : public Pipe, public testing::WithParamInterface<int> {};

TEST_P(SlowPipe, RecordsArriveWholeAByteAtATime) {
  const int op = GetParam();
  const std::vector<std::uint8_t> record = SampleRecord(op);
  Bytes twice;
  twice.Append(record).Append(SampleRecord(op, 1));
  VisitRecordType(op, [&](auto type) {
    using Record = typename decltype(type)::Type;
    for (bool skim : {false, true}) {
      SCOPED_TRACE(skim ? "skimming" : "reading");
      FeedByteByByte(twice);
      std::FILE* file = file_access::OpenForReading(path.c_str());
      ASSERT_NE(file, nullptr);
      if (skim) {
        FileRecordSource source(file, 0, HUGE_VAL, true);
        Record skimmed;
        EXPECT_TRUE(source.Next(skimmed) && source.Next(skimmed));
        EXPECT_FALSE(source.Next(skimmed));
        EXPECT_EQ(source.StopReason(), Stop::End);
        EXPECT_EQ(source.Offset(), static_cast<std::int64_t>(twice.size()));
      } else {
        FileCursor cursor{0, 0};  // the pipe stands at its start
        for (int k = 0; k < 2; ++k) {
          Record read;
          CFileBinaryInStream_Continue stream(file, cursor);
          ASSERT_TRUE(read.Read(stream)) << k;
          EXPECT_EQ(Encode(read), SampleRecord(op, k));
        }
        EXPECT_EQ(cursor.nextOffset, static_cast<std::int64_t>(twice.size()));
        EXPECT_EQ(cursor.handlePosition, cursor.nextOffset) << "no byte read ahead of a record";
        CFileBinaryInStream_Continue stream(file, cursor);
        Record none;
        EXPECT_FALSE(none.Read(stream));
        EXPECT_EQ(stream.GetMessage(), "Incorrect character count returned");
      }
      std::fclose(file);
      writer.join();
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Operations, SlowPipe, testing::Range(0, kOperationCount));

std::vector<std::uint8_t> Dataset(std::int64_t time) {
  return Bytes().Le32(1).Le32(2).Le16(5).Le16(6).Le16(2500).Le64(time);
}

// A start offset on a pipe: the bytes before it are read and dropped.
TEST_F(Pipe, AStartOffsetSkipsThatManyBytes) {
  Bytes bytes;
  bytes.Append(std::vector<std::uint8_t>(100000, 0xAB));
  bytes.Append(Dataset(7));
  bytes.Append(Dataset(8));
  Feed(bytes);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  FileRecordSource source(file, 100000, HUGE_VAL);
  CDatasetReal dataset;
  ASSERT_TRUE(source.Next(dataset));
  EXPECT_EQ(dataset.time, 7);
  EXPECT_EQ(source.RecordStart(), 100000);
  ASSERT_TRUE(source.Next(dataset));
  EXPECT_EQ(dataset.time, 8);
  EXPECT_FALSE(source.Next(dataset));
  EXPECT_EQ(source.StopReason(), Stop::End);
  EXPECT_EQ(source.Offset(), 100000 + 2 * static_cast<std::int64_t>(Dataset(0).size()));
  std::fclose(file);
}

// A pipe that ends before the start offset: the record there is cut short.
TEST_F(Pipe, APipeThatEndsBeforeTheStartIsTruncated) {
  Feed(std::vector<std::uint8_t>(50, 0));
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  FileRecordSource source(file, 100, HUGE_VAL);
  CDatasetReal dataset;
  EXPECT_FALSE(source.Next(dataset));
  EXPECT_EQ(source.StopReason(), Stop::Truncated);
  EXPECT_EQ(source.ErrorText(), "Incorrect character count returned");
  EXPECT_EQ(source.Offset(), 100);
  std::fclose(file);
}

// Skimming records with images on a pipe: the pixels are dropped as they
// arrive, never read ahead; the one big allocation is the record's image.
TEST_F(Pipe, SkimmedImagesAreNotHeld) {
  Bytes bytes;
  for (int k = 0; k < 2; ++k) {
    bytes.Append(FatHeader(1024, 1024));
    bytes.Append(std::vector<std::uint8_t>(4 * 1024 * 1024, 0));
  }
  Feed(bytes);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  bigAllocations = 0;
  {
    FileRecordSource source(file, 0, HUGE_VAL, true);
    CFatAnalysisResult fat;
    ASSERT_TRUE(source.Next(fat));
    ASSERT_TRUE(source.Next(fat));
    EXPECT_EQ(fat.result.width(), 1024);
    EXPECT_FALSE(source.Next(fat));
    EXPECT_EQ(source.StopReason(), Stop::End);
  }
  EXPECT_EQ(bigAllocations.load(), 1) << "bytes of the images were held";
  std::fclose(file);
}

// Skimming the images alone (the tool's CSV): a pipe's pixels are dropped as
// they arrive, and every other value is read.
TEST_F(Pipe, ImagesSkimmedAloneAreNotHeldAndTheRestIsRead) {
  Bytes bytes;
  bytes.Append(FatHeader(1024, 1024));
  bytes.Append(std::vector<std::uint8_t>(4 * 1024 * 1024, 0x7F));
  bytes.Append(Dataset(9));
  Feed(bytes);
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  bigAllocations = 0;
  {
    FileRecordSource source(file, 0, HUGE_VAL);
    source.Reader().SetSkimmingImages(true);
    CFatAnalysisResult fat;
    ASSERT_TRUE(source.Next(fat));
    EXPECT_EQ(fat.time, 5);
    EXPECT_EQ(fat.result.width(), 1024);
    CDatasetReal dataset;
    ASSERT_TRUE(source.Next(dataset));
    EXPECT_EQ(dataset.sampleCount, 2);
    EXPECT_EQ(dataset.samples[0], 5);
    EXPECT_EQ(dataset.samples[1], 6);
    EXPECT_EQ(dataset.time, 9);
    EXPECT_FALSE(source.Next(dataset));
    EXPECT_EQ(source.StopReason(), Stop::End);
    EXPECT_EQ(source.Offset(), static_cast<std::int64_t>(bytes.size()));
  }
  EXPECT_EQ(bigAllocations.load(), 1) << "bytes of the image were held";
  std::fclose(file);
}

}  // namespace
