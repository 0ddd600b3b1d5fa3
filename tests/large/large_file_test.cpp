// Records at offsets that 32 bits cannot hold, in sparse files (the gap costs
// no disk): a small record past 4 GiB, which every platform must reach
// without a large allocation, and, where the address space allows, a fat
// result whose image itself spans more than 4 GiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "records/analysis_result.h"
#include "records/dataset_real.h"
#include "stream/file_access.h"
#include "support/bytes.h"
#include "support/file_stream_fixture.h"
#include "support/temp_file.h"

namespace {

constexpr std::int32_t kWidth = 65536;
constexpr std::int32_t kHeight = 16385;
constexpr std::int64_t kImageBytes = std::int64_t{4} * kWidth * kHeight;
constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

std::vector<std::uint8_t> DatasetBytes() {
  return Bytes().Le32(1).Le32(2).Le16(-7).Le16(8).Le16(2500).Le64(123456789);
}

void ExpectTheDataset(std::FILE* file, FileCursor& cursor) {
  CDatasetReal dataset;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    ASSERT_TRUE(dataset.Read(stream)) << stream.GetMessage();
  }
  EXPECT_EQ(dataset.sampleCount, 2);
  EXPECT_EQ(dataset.samples[0], -7);
  EXPECT_EQ(dataset.temperatures[0], 25.0);
  EXPECT_EQ(dataset.time, 123456789);
}

struct ClosedFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

TEST(LargeFile, SmallRecordBeyondFourGibibytesIsReadAtItsOffset) {
  TempDir dir;
  // Past 4 GiB + 28, so that a wrapped 32-bit offset would land on the header.
  const std::int64_t offset = kFourGiB + 28;
  const std::string path =
      dir.Write("sparse.bin", Bytes().Le32(0xFFFF0001).Le64(1).F64(0.5).Le32(8).Le32(4));
  dir.WriteAt("sparse.bin", DatasetBytes(), offset);
  std::unique_ptr<std::FILE, ClosedFile> file(file_access::OpenForReading(path.c_str()));
  ASSERT_TRUE(file);
  EXPECT_EQ(file_access::PlainFileSize(file.get()),
            offset + static_cast<std::int64_t>(DatasetBytes().size()));
  FileCursor cursor{offset, -1};
  ExpectTheDataset(file.get(), cursor);
  EXPECT_EQ(cursor.nextOffset, offset + 22);
}

TEST(LargeFile, RecordAfterAnImageOfMoreThanFourGibibytes) {
  if (std::numeric_limits<std::size_t>::max() <= std::numeric_limits<std::uint32_t>::max())
    GTEST_SKIP() << "a 32-bit process cannot hold a 4 GiB image";
  constexpr std::int64_t datasetOffset = 28 + kImageBytes;
  static_assert(datasetOffset > kFourGiB, "the dataset must start past 4 GiB");
  TempDir dir;
  const std::string path =
      dir.Write("sparse.bin", Bytes().Le32(0xFFFF0001).Le64(1).F64(0.5).Le32(kWidth).Le32(kHeight));
  dir.WriteAt("sparse.bin", DatasetBytes(), datasetOffset);
  std::unique_ptr<std::FILE, ClosedFile> file(file_access::OpenForReading(path.c_str()));
  ASSERT_TRUE(file);
  FileCursor cursor;
  {
    CFatAnalysisResult fat;
    CFileBinaryInStream_Continue stream(file.get(), cursor);
    ASSERT_TRUE(fat.Read(stream));
    EXPECT_EQ(fat.result.height(), kHeight);
  }
  EXPECT_EQ(cursor.nextOffset, datasetOffset);
  ExpectTheDataset(file.get(), cursor);
  EXPECT_EQ(cursor.nextOffset, datasetOffset + 22);
}

}  // namespace
