// A record that starts beyond 4 GiB: a fat result whose image spans more than
// 4 GiB of a sparse file (its pixels cost no disk), followed by a raw sample
// dataset that the next call must find at its 64-bit offset.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "records/analysis_result.h"
#include "records/dataset_real.h"
#include "support/bytes.h"
#include "support/file_stream_fixture.h"
#include "support/temp_file.h"

namespace {

constexpr std::int32_t kWidth = 65536;
constexpr std::int32_t kHeight = 16385;
constexpr std::int64_t kDatasetOffset = 28 + std::int64_t{4} * kWidth * kHeight;

void WriteAt(int fd, const std::vector<std::uint8_t>& bytes, std::int64_t offset) {
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
}

TEST(LargeFile, RecordBeyondFourGibibytesIsFoundByTheNextCall) {
  static_assert(kDatasetOffset > (std::int64_t{1} << 32), "the dataset must start past 4 GiB");
  TempDir dir;
  const std::string path = dir.PathOf("sparse.bin");
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  WriteAt(fd, Bytes().Le32(0xFFFF0001).Le64(1).F64(0.5).Le32(kWidth).Le32(kHeight), 0);
  WriteAt(fd, Bytes().Le32(1).Le32(2).Le16(-7).Le16(8).Le16(2500).Le64(123456789), kDatasetOffset);
  close(fd);

  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::int64_t savedOffset = 0;
  {
    CFatAnalysisResult fat;
    CFileBinaryInStream_Continue stream(file, &savedOffset);
    ASSERT_TRUE(fat.Read(stream));
    EXPECT_EQ(fat.result.height(), kHeight);
  }
  EXPECT_EQ(savedOffset, kDatasetOffset);
  {
    CDatasetReal dataset;
    CFileBinaryInStream_Continue stream(file, &savedOffset);
    ASSERT_TRUE(dataset.Read(stream));
    EXPECT_EQ(dataset.sampleCount, 2);
    EXPECT_EQ(dataset.samples[0], -7);
    EXPECT_EQ(dataset.temperatures[0], 25.0);
    EXPECT_EQ(dataset.time, 123456789);
  }
  EXPECT_EQ(savedOffset, kDatasetOffset + 18 + 4);
  std::fclose(file);
}

}  // namespace
