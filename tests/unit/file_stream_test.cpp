// The file stream against the file as it is now: a file rewritten, truncated
// or grown between calls, seeks the platform refuses, paths that name no
// readable file, and names outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "host.h"
#include "records/dataset_real.h"
#include "stream/file_access.h"
#include "support/bytes.h"
#include "support/file_stream_fixture.h"
#include "support/mex_call.h"
#include "support/temp_file.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

std::vector<std::uint8_t> Dataset(std::int64_t time) {
  return Bytes().Le32(1).Le32(2).Le16(5).Le16(6).Le16(2500).Le64(time);
}

std::vector<std::uint8_t> Datasets(std::initializer_list<std::int64_t> times) {
  Bytes bytes;
  for (std::int64_t time : times) bytes.Append(Dataset(time));
  return bytes;
}

TEST(FileStream, EachCallReadsTheFileAsItIsNow) {
  OpenRecordFile f(Datasets({1, 2, 3}));
  CDatasetReal dataset;
  ASSERT_TRUE(f.ReadRecord(dataset));
  EXPECT_EQ(dataset.time, 1);

  // Rewritten in place with new times: the next call sees them, not what an
  // earlier call may have read ahead.
  f.dir.Write("records.bin", Datasets({10, 20, 30}));
  ASSERT_TRUE(f.ReadRecord(dataset));
  EXPECT_EQ(dataset.time, 20);

  // Truncated inside the third record: nothing of it is answered.
  const std::vector<std::uint8_t> three = Datasets({10, 20, 30});
  f.dir.Write("records.bin", std::vector<std::uint8_t>(three.begin(), three.begin() + 50));
  std::string message;
  EXPECT_FALSE(f.ReadRecord(dataset, &message));
  EXPECT_EQ(message, kShortRead);
  EXPECT_EQ(f.cursor.nextOffset, 22 * 2);

  // Grown again: the same call reads the record whole.
  f.dir.Write("records.bin", Datasets({10, 20, 30, 40}));
  ASSERT_TRUE(f.ReadRecord(dataset));
  EXPECT_EQ(dataset.time, 30);
  ASSERT_TRUE(f.ReadRecord(dataset));
  EXPECT_EQ(dataset.time, 40);
}

TEST(FileStream, TruncatedToAFewBytesAnswersNoRecord) {
  OpenRecordFile f(Datasets({1, 2, 3}));
  CDatasetReal dataset;
  ASSERT_TRUE(f.ReadRecord(dataset));
  f.dir.Write("records.bin", std::vector<std::uint8_t>(10, 0));
  std::string message;
  EXPECT_FALSE(f.ReadRecord(dataset, &message));
  EXPECT_EQ(message, kShortRead);
  EXPECT_EQ(f.cursor.nextOffset, 22);
}

// Offsets the platform cannot seek to read nothing, however the file begins.
class RefusedSeek : public testing::TestWithParam<std::int64_t> {};

TEST_P(RefusedSeek, ReadsNothingAndKeepsTheOffset) {
  OpenRecordFile f(Datasets({1, 2}), GetParam());
  CDatasetReal dataset;
  std::string message;
  EXPECT_FALSE(f.ReadRecord(dataset, &message));
  EXPECT_EQ(message, kShortRead);
  EXPECT_EQ(f.cursor.nextOffset, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Offsets, RefusedSeek,
                         testing::Values(std::int64_t{44}, std::int64_t{1} << 44,
                                         std::int64_t{1} << 53,
                                         std::numeric_limits<std::int64_t>::max()));

TEST(FileAccess, OpensOnlyFilesThatCanBeRead) {
  TempDir dir;
  EXPECT_EQ(file_access::OpenForReading(dir.Path().c_str()), nullptr) << "a folder";
  EXPECT_EQ(file_access::OpenForReading(dir.PathOf("missing").c_str()), nullptr);
  EXPECT_EQ(file_access::OpenForReading(""), nullptr);
  std::FILE* file = file_access::OpenForReading(dir.Write("f.bin", Dataset(1)).c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file_access::PlainFileSize(file), 22);
  std::fclose(file);
}

// "Grüße 测量 ∂" in UTF-8: a name outside any single code page.
const char* const kWideName =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE6\xB5\x8B\xE9\x87\x8F \xE2\x88\x82.bin";

TEST(FileAccess, OpensANameOutsideAscii) {
  TempDir dir;
  const std::filesystem::path path =
      std::filesystem::path(dir.Path()) / std::filesystem::u8path(kWideName);
  {
    std::ofstream out(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes = Dataset(7);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  const std::string utf8 = dir.Path() + "/" + kWideName;
  std::FILE* file = file_access::OpenForReading(utf8.c_str());
  ASSERT_NE(file, nullptr);
  FileCursor cursor;
  CDatasetReal dataset;
  {
    CFileBinaryInStream_Continue stream(file, cursor);
    ASSERT_TRUE(dataset.Read(stream));
  }
  EXPECT_EQ(dataset.time, 7);
  std::fclose(file);

  const MexReply reply = CallMex(0, "0 " + utf8);
  EXPECT_EQ(reply.ErrorText(), "");
  EXPECT_EQ(reply.printed, "Opened " + utf8 + "\n");
  EXPECT_EQ(ScalarField(reply.record.get(), "Time"), 7);
}

TEST(FileAccess, GatewayAnswersUnableToOpenForAFolderAndAnEmbeddedNul) {
  TempDir dir;
  const std::string file = dir.Write("f.bin", Dataset(3));
  const std::string withNul = "0 " + file + std::string(1, '\0') + "x";
  struct Case {
    const char* name;
    std::string request;
    std::string answer;
  };
  const Case cases[] = {
      {"a plain file (control)", "0 " + file, ""},
      {"a folder", "0 " + dir.Path(), "Unable to open " + dir.Path()},
      {"a NUL inside the path", withNul, "Unable to open " + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MexReply reply = CallMexWith(2, {DoubleScalar(0), host::MakeCharMatrix({c.request})});
    EXPECT_FALSE(reply.raised);
    EXPECT_EQ(reply.ErrorText(), c.answer);
    EXPECT_EQ(reply.printed.empty(), !c.answer.empty()) << "no Opened notice for a failure";
  }
}

}  // namespace
