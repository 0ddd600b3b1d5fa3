// Writing files: the file output stream gives exactly the bytes the records'
// Write gives a memory stream, and a write that does not commit leaves the
// target as it was, whether it was replaced or appended to.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/analysis_result.h"
#include "stream/file_out_stream.h"
#include "stream/output_file.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

std::vector<std::uint8_t> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes bytes as one record would, through the file stream.
bool WriteThrough(std::FILE* file, const std::vector<std::uint8_t>& bytes) {
  CFileBinaryOutStream out(file);
  return out.WriteChars(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<int>(bytes.size())) &&
         out.Flush();
}

TEST(FileOutput, RecordsWriteTheBytesTheyReadFrom) {
  TempDir dir;
  for (int op = 0; op < kOperationCount; ++op) {
    // An image larger than the stream's buffer goes straight to the file.
    CFatAnalysisResult big = SampleResult<CFatAnalysisResult>(3, 700, 400);
    OutputFile output(dir.PathOf("records.bin"), false);
    ASSERT_TRUE(output.Ok()) << output.ErrorText();
    ASSERT_TRUE(WriteThrough(output.File(), SampleRecord(op)));
    {
      CFileBinaryOutStream out(output.File());
      ASSERT_TRUE(big.Write(out));
      ASSERT_TRUE(out.Flush());
    }
    ASSERT_TRUE(output.Commit()) << output.ErrorText();
    std::vector<std::uint8_t> expected = SampleRecord(op);
    const std::vector<std::uint8_t> image = Encode(big);
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(Contents(dir.PathOf("records.bin")), expected) << op;
  }
}

TEST(FileOutput, AnUncommittedWriteLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string path = dir.Write("target.bin", {1, 2, 3});
  for (const bool append : {false, true}) {
    {
      OutputFile output(path, append);
      ASSERT_TRUE(output.Ok());
      ASSERT_TRUE(WriteThrough(output.File(), std::vector<std::uint8_t>(5000, 9)));
      // Gone out of scope without Commit: a failure on the way.
    }
    EXPECT_EQ(Contents(path), (std::vector<std::uint8_t>{1, 2, 3})) << append;
  }
  {
    OutputFile output(path, true);
    ASSERT_TRUE(WriteThrough(output.File(), {4}));
    ASSERT_TRUE(output.Commit());
  }
  EXPECT_EQ(Contents(path), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  {
    OutputFile output(path, false);
    ASSERT_TRUE(WriteThrough(output.File(), {7}));
    ASSERT_TRUE(output.Commit());
  }
  EXPECT_EQ(Contents(path), (std::vector<std::uint8_t>{7}));
  // An append to no file that fails leaves no file.
  {
    OutputFile output(dir.PathOf("new.bin"), true);
    ASSERT_TRUE(WriteThrough(output.File(), {1}));
  }
  EXPECT_FALSE(std::ifstream(dir.PathOf("new.bin")).good());
}

TEST(FileOutput, AFolderCannotBeWritten) {
  TempDir dir;
  const std::string folder = dir.PathOf("folder");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  OutputFile output(folder, false);
  // The file beside it opens; putting it in the folder's place fails.
  if (output.Ok()) {
    EXPECT_FALSE(output.Commit());
    EXPECT_NE(output.ErrorText().find(folder), std::string::npos);
  }
  OutputFile appended(folder, true);
  EXPECT_FALSE(appended.Ok());
  EXPECT_NE(appended.ErrorText().find("cannot open"), std::string::npos);
}

}  // namespace
