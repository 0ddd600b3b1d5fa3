// How every record's Write ends when a write fails or a count is out of
// bounds: it stops at the failed write, and only the parts the format writes
// regardless (the combined result's time, the object's flags and value)
// follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"
#include "records/record_type.h"
#include "support/file_stream_fixture.h"
#include "support/memory_out_stream.h"
#include "support/operation_names.h"
#include "support/sample_records.h"

namespace {

using Byte = std::uint8_t;

// Decodes a sample record of operation op and writes it to out.
bool WriteSample(int op, MemoryOutStream& out) {
  OpenRecordFile file(SampleRecord(op));
  return VisitRecordType(op, [&](auto type) {
    typename decltype(type)::Type record;
    return file.ReadRecord(record) && record.Write(out);
  });
}

// The bytes of the whole encoding that remain when operation k fails: those
// before it, then what the format writes regardless. The combined result
// writes its time after a failed part (not after its own magic); the
// object writes its two flags and its value each, once it reached them, and
// a range's line, start and stop each, then stops.
std::vector<Byte> ExpectedAfterFailure(int op, const MemoryOutStream& whole, std::size_t k) {
  const std::vector<Byte>& all = whole.bytes;
  std::vector<std::size_t> starts = whole.operationStarts;
  starts.push_back(all.size());
  const std::size_t operations = starts.size() - 1;
  std::vector<Byte> expected(all.begin(), all.begin() + static_cast<long>(starts[k]));
  std::size_t resume = operations;  // nothing follows
  if (op == 1 && k > 0 && k < operations - 1) resume = operations - 1;
  std::size_t stop = operations;
  if (op == 3 && k >= operations - 3) resume = k + 1;
  if (op == 3) {
    // The object's writes: magic, list count, then per list its magic, its
    // count and three per range.
    CIdentifiedObject<CResampledDatasetLine> object;
    OpenRecordFile file(SampleRecord(3));
    EXPECT_TRUE(file.ReadRecord(object));
    std::size_t next = 2;
    for (const CRangeList& list : object.rangeLists) {
      next += 2;
      for (std::size_t range = 0; range < list.ranges.size(); ++range, next += 3) {
        if (k >= next && k < next + 3) {
          resume = k + 1;
          stop = next + 3;
        }
      }
    }
  }
  expected.insert(expected.end(), all.begin() + static_cast<long>(starts[std::min(resume, stop)]),
                  all.begin() + static_cast<long>(starts[stop]));
  return expected;
}

class RecordWrite : public testing::TestWithParam<int> {};

TEST_P(RecordWrite, StopsAtEveryFailedWrite) {
  const int op = GetParam();
  MemoryOutStream whole;
  ASSERT_TRUE(WriteSample(op, whole));
  const std::size_t operations = whole.operationStarts.size();
  ASSERT_GT(operations, 3u);
  for (std::size_t k = 0; k < operations; ++k) {
    MemoryOutStream out;
    out.failingOperation = static_cast<long>(k);
    EXPECT_FALSE(WriteSample(op, out)) << k;
    ASSERT_EQ(out.bytes, ExpectedAfterFailure(op, whole, k)) << "failing write " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, RecordWrite, testing::Range(0, kOperationCount),
                         OperationTestName);

// Counts set by hand that Read would never produce: Write refuses them
// before writing a byte, and never reads past a buffer.
TEST(RecordWrite, CountsOutOfBoundsFailBeforeWriting) {
  struct DatasetCase {
    std::int32_t samples;
    std::int32_t temperatures;
  };
  for (const DatasetCase c : {DatasetCase{97, 1}, DatasetCase{-1, 1}, DatasetCase{1 << 30, 1},
                              DatasetCase{0, 4}, DatasetCase{0, -1}, DatasetCase{0, 1 << 20}}) {
    CDatasetReal d;
    d.sampleCount = c.samples;
    d.temperatureCount = c.temperatures;
    MemoryOutStream out;
    EXPECT_FALSE(d.Write(out)) << c.samples << " " << c.temperatures;
    EXPECT_TRUE(out.bytes.empty());
  }
  for (const std::int32_t count : {-1, 1000, 5000}) {
    CScanChannel channel;
    channel.sampleCount = count;
    MemoryOutStream out;
    EXPECT_FALSE(channel.Write(out)) << count;
    EXPECT_TRUE(out.bytes.empty());
    // A copy takes no more than the buffer holds.
    const CScanChannel copy(channel);
    EXPECT_EQ(copy.sampleCount, count);
  }
}

TEST(ScanChannel, MovesHandTheBufferOver) {
  CScanChannel channel;
  channel.sampleCount = 2;
  channel.samples[1] = -9;
  const std::int16_t* buffer = channel.samples.get();
  CScanChannel moved(std::move(channel));
  EXPECT_EQ(moved.samples.get(), buffer);
  EXPECT_EQ(moved.samples[1], -9);
  EXPECT_EQ(moved.sampleCount, 2);
  // What was moved from is empty and reads anew into a buffer of its own.
  EXPECT_EQ(channel.sampleCount, 0);
  OpenRecordFile file(Bytes().Le32(1).Le16(7));
  ASSERT_TRUE(file.ReadRecord(channel));
  EXPECT_EQ(channel.samples[0], 7);
  EXPECT_NE(channel.samples.get(), buffer);
  // A list that grows moves its channels.
  std::vector<CScanChannel> channels(1);
  const std::int16_t* first = channels[0].samples.get();
  channels.resize(64);
  EXPECT_EQ(channels[0].samples.get(), first);
}

}  // namespace
