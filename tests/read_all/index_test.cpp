// The index against the whole-file read, through the same call: for every
// operation and every way a file can end, the index has one row per record
// the full read returns, with the same stop, error text and end offset; its
// values are the records' own, and each Offset reads back its record.
#include <gtest/gtest.h>

#include "host.h"
#include "mex/whole_file_readers.h"
#include "support/mex_call.h"
#include "support/operation_names.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

struct Answer {
  ArrayPtr result, errorText, endOffset, stopReason;
};

Answer Call(WholeFileReader read, bool skim, double op, const std::string& path, double start = 0,
            double max = HUGE_VAL) {
  ArrayPtr arguments[] = {ArrayPtr(DoubleScalar(op)), ArrayPtr(mxCreateString(path.c_str())),
                          ArrayPtr(DoubleScalar(start)), ArrayPtr(DoubleScalar(max))};
  const mxArray* prhs[] = {arguments[0].get(), arguments[1].get(), arguments[2].get(),
                           arguments[3].get()};
  const FileRequest request = CheckFileRequest("VarneskMatlabIndex", kNoOptions, 4, prhs);
  mxArray* plhs[4] = {nullptr, nullptr, nullptr, nullptr};
  ServeWholeFile("VarneskMatlabIndex", request, read, skim, 4, plhs);
  return {ArrayPtr(plhs[0]), ArrayPtr(plhs[1]), ArrayPtr(plhs[2]), ArrayPtr(plhs[3])};
}

std::vector<double> Column(const mxArray* index, const char* name) {
  const mxArray* column = host::Field(index, name);
  EXPECT_EQ(host::Columns(column), 1u) << name;
  return host::RealValues(column);
}

class IndexTest : public testing::TestWithParam<int> {
 protected:
  void TearDown() override { EXPECT_EQ(host::LiveArrays(), 0u); }
  std::string File(const std::string& name, int count, std::vector<std::uint8_t> tail = {}) {
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < count; ++k) {
      const auto record = SampleRecord(GetParam());
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return dir.Write(name, bytes);
  }
  TempDir dir;
};

TEST_P(IndexTest, AgreesWithTheFullReadHoweverTheFileEnds) {
  const int op = GetParam();
  std::vector<std::uint8_t> rejected = SampleRecord(op);
  rejected[0] ^= 0x5A;  // a magic or a version no record has
  std::vector<std::uint8_t> truncated = SampleRecord(op);
  truncated.resize(truncated.size() - 1);
  const std::string paths[] = {File("three.bin", 3), File("empty.bin", 0),
                               File("rejected.bin", 2, rejected),
                               File("truncated.bin", 2, truncated), dir.PathOf("missing.bin")};
  for (const std::string& path : paths) {
    for (double max : {HUGE_VAL, 1.0}) {
      SCOPED_TRACE(path + " max " + std::to_string(max));
      const Answer all = Call(ReadStructArray, false, op, path, 0, max);
      const Answer index = Call(ReadIndex, true, op, path, 0, max);
      EXPECT_EQ(host::Text(index.errorText.get()), host::Text(all.errorText.get()));
      EXPECT_EQ(host::RealValues(index.endOffset.get()), host::RealValues(all.endOffset.get()));
      EXPECT_EQ(host::Text(index.stopReason.get()), host::Text(all.stopReason.get()));
      EXPECT_EQ(Column(index.result.get(), "Offset").size(), host::Columns(all.result.get()));
    }
  }
}

TEST_P(IndexTest, OffsetsReadBackEachRecord) {
  const int op = GetParam();
  const std::string path = File("three.bin", 3);
  const Answer all = Call(ReadStructArray, false, op, path);
  const Answer index = Call(ReadIndex, true, op, path);
  const std::vector<double> offsets = Column(index.result.get(), "Offset");
  ASSERT_EQ(offsets.size(), 3u);
  const std::vector<std::string> fields = host::FieldNames(all.result.get());
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(offsets[k], static_cast<double>(k * SampleRecord(op).size()));
    const Answer one = Call(ReadStructArray, false, op, path, offsets[k], 1);
    for (const std::string& field : fields)
      EXPECT_TRUE(host::Equal(host::Field(one.result.get(), field),
                              host::Field(all.result.get(), field, k)))
          << field << " of record " << k;
  }
}

// The index's values are what the full read decodes.
TEST(IndexValues, AreTheRecordsOwn) {
  TempDir dir;
  const auto dataset = SampleRecord(0);
  const std::string datasets = dir.Write("d.bin", dataset);
  const Answer all = Call(ReadStructArray, false, 0, datasets);
  const Answer index = Call(ReadIndex, true, 0, datasets);
  EXPECT_EQ(Column(index.result.get(), "Time")[0], ScalarField(all.result.get(), "Time"));
  EXPECT_EQ(Column(index.result.get(), "SampleCount")[0],
            host::Columns(host::Field(all.result.get(), "e")));

  const std::string fat = dir.Write("f.bin", SampleRecord(6));
  const Answer fatAll = Call(ReadStructArray, false, 6, fat);
  const Answer fatIndex = Call(ReadIndex, true, 6, fat);
  const mxArray* image = host::Field(fatAll.result.get(), "FatResult");
  EXPECT_EQ(Column(fatIndex.result.get(), "Width")[0], host::Columns(image));
  EXPECT_EQ(Column(fatIndex.result.get(), "Height")[0], host::Rows(image));
  EXPECT_EQ(Column(fatIndex.result.get(), "Time")[0], ScalarField(fatAll.result.get(), "Time"));
}

INSTANTIATE_TEST_SUITE_P(Operations, IndexTest, testing::Range(0, kOperationCount),
                         OperationTestName);

}  // namespace
