// The columns reader's two passes: the counting pass surveys the records,
// a second source reads them again, and a file that changed between the
// two (fewer records, a record that grew, one whose end moved) raises the
// error that says so instead of columns that mix two files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "host.h"
#include "mex/guarded.h"
#include "mex/operation_table.h"
#include "records/dataset_real.h"
#include "records/file_record_source.h"
#include "stream/file_access.h"
#include "support/memory_out_stream.h"
#include "support/temp_file.h"

namespace {

std::vector<std::uint8_t> Datasets(const std::vector<int>& sampleCounts) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t k = 0; k < sampleCounts.size(); ++k) {
    CDatasetReal dataset;
    dataset.time = static_cast<std::int64_t>(k);
    dataset.sampleCount = sampleCounts[k];
    for (int j = 0; j < dataset.sampleCount; ++j) dataset.samples[j] = static_cast<std::int16_t>(j);
    const auto record = Encode(dataset);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// The file's records, and before the second pass begins, change().
class ChangingSource final : public RecordSource {
 public:
  ChangingSource(std::FILE* file, std::function<void()> change_)
      : first(file, 0, HUGE_VAL, true), change(std::move(change_)) {}
  bool Next(CSerializableData& record) override { return first.Next(record); }
  std::int64_t RecordStart() const override { return first.RecordStart(); }
  std::int64_t LastRecordEnd() const override { return first.LastRecordEnd(); }
  std::unique_ptr<RecordSource> SecondPass(double maxRecords) override {
    change();
    return first.SecondPass(maxRecords);
  }

 private:
  FileRecordSource first;
  std::function<void()> change;
};

struct PassesCase {
  const char* name;
  std::vector<int> before;
  std::vector<int> after;  // what the second pass finds
  bool refused;
};

void PrintTo(const PassesCase& c, std::ostream* os) { *os << c.name; }

class ColumnsPasses : public testing::TestWithParam<PassesCase> {};

TEST_P(ColumnsPasses, AChangedFileIsRefused) {
  const PassesCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("records.bin", Datasets(c.before));
  std::FILE* file = file_access::OpenForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  ChangingSource source(file, [&] { dir.Write("records.bin", Datasets(c.after)); });
  const std::size_t before = host::LiveArrays();
  bool refused = false;
  try {
    OwnedArray columns = FindOperation(0)->readColumns(source, false, false);
    EXPECT_EQ(host::Rows(host::Field(columns.get(), "Time")), c.before.size());
  } catch (const ModuleError& error) {
    refused = true;
    EXPECT_NE(std::string(error.what()).find("the file changed"), std::string::npos);
  }
  std::fclose(file);
  EXPECT_EQ(refused, c.refused);
  EXPECT_EQ(host::LiveArrays(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ColumnsPasses,
    testing::Values(PassesCase{"Unchanged", {3, 3, 3}, {3, 3, 3}, false},
                    PassesCase{"UnchangedSizesDiffer", {3, 2, 3}, {3, 2, 3}, false},
                    PassesCase{"FewerRecords", {3, 3, 3}, {3, 3}, true},
                    PassesCase{"MoreRecordsAfter", {3, 3}, {3, 3, 3}, false},
                    PassesCase{"AStackedRowGrew", {3, 3, 3}, {3, 4, 3}, true},
                    PassesCase{"TheLastRecordEndsElsewhere", {3, 2, 3}, {3, 2, 4}, true},
                    PassesCase{"SizesSwappedSameEnd", {3, 2, 3}, {2, 3, 3}, false}),
    [](const testing::TestParamInfo<PassesCase>& info) { return std::string(info.param.name); });

}  // namespace
