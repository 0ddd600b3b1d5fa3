// The small records: layouts, count bounds, copies, and their MATLAB forms.
#include "records/small_records.h"

#include <gtest/gtest.h>

#include "mex/record_struct.h"
#include "support/file_stream_fixture.h"
#include "support/line_bytes.h"
#include "support/memory_out_stream.h"
#include "support/mex_call.h"

namespace {

TEST(SignalBoundaries, ReadsStartThenStopAndStartsAtZeroToHundred) {
  OpenRecordFile f(Bytes().F32(0.25f).F32(0.75f));
  CSignalBoundaries b;
  ASSERT_TRUE(f.ReadRecord(b));
  ArrayPtr s(MakeRecordStruct(b));
  EXPECT_EQ(FieldsOf(s.get()), (std::vector<std::string>{"Start", "Stop"}));
  EXPECT_EQ(ScalarField(s.get(), "Start"), 0.25);
  EXPECT_EQ(ScalarField(s.get(), "Stop"), 0.75);
  EXPECT_EQ(Encode(CSignalBoundaries()), Bytes().F32(0.0f).F32(100.0f).vec());
}

TEST(SignalRanges, FileOrderDiffersFromFieldOrder) {
  const Bytes file = RangesBytes(1, 2, 3, 4, 5, 6);
  OpenRecordFile f(file);
  CSignalRanges r;
  ASSERT_TRUE(f.ReadRecord(r));
  ArrayPtr s(MakeRecordStruct(r));
  EXPECT_EQ(FieldsOf(s.get()),
            (std::vector<std::string>{"BaseLevelStart", "BaseLevelEnd", "PulseCenter",
                                      "SignalStart", "SignalEnd", "Period"}));
  const std::vector<double> expected = {2, 3, 1, 4, 5, 6};
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(ScalarField(s.get(), FieldsOf(s.get())[k]), expected[k]);
  EXPECT_EQ(Encode(r), file.vec());
}

struct CountCase {
  std::int32_t count;
  bool accepted;
};

class ChannelCount : public testing::TestWithParam<CountCase> {};

TEST_P(ChannelCount, Bounds) {
  const auto [count, accepted] = GetParam();
  Bytes file;
  file.Le32(count);
  for (int i = 0; i < 1000; ++i) file.Le16(-i);
  OpenRecordFile f(file);
  CScanChannel c;
  std::string message;
  EXPECT_EQ(f.ReadRecord(c, &message), accepted);
  EXPECT_EQ(message, "");
  EXPECT_EQ(c.sampleCount, accepted ? count : 0);
  if (accepted) {
    EXPECT_EQ(c.samples[count - 1], -(count - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ChannelCount,
                         testing::Values(CountCase{1, true}, CountCase{999, true},
                                         CountCase{0, false}, CountCase{1000, false},
                                         CountCase{-1, false}));

TEST(ScanChannel, FailedSamplesLeaveItEmpty) {
  OpenRecordFile f(Bytes().Le32(3).Le16(1));
  CScanChannel c;
  c.sampleCount = 5;
  std::string message;
  EXPECT_FALSE(f.ReadRecord(c, &message));
  EXPECT_EQ(message, "Incorrect character count returned");
  EXPECT_EQ(c.sampleCount, 0);
}

TEST(ScanChannel, CopiesAreIndependentAndComplete) {
  CScanChannel source;
  source.sampleCount = 999;
  for (int i = 0; i < 999; ++i) source.samples[i] = static_cast<std::int16_t>(i - 500);
  CScanChannel copy(source);
  CScanChannel assigned;
  assigned = source;
  source.samples[998] = 0;
  for (const CScanChannel* c : {&copy, &assigned}) {
    EXPECT_EQ(c->sampleCount, 999);
    EXPECT_NE(c->samples.get(), source.samples.get());
    EXPECT_EQ(c->samples[0], -500);
    EXPECT_EQ(c->samples[998], 498);
  }
  assigned = assigned;
  EXPECT_EQ(assigned.samples[998], 498);
}

TEST(ScanChannel, EmptyChannelWritesACountThatReadsBackRejected) {
  const std::vector<std::uint8_t> bytes = Encode(CScanChannel());
  EXPECT_EQ(bytes, Bytes().Le32(0).vec());
  OpenRecordFile f(bytes);
  CScanChannel c;
  EXPECT_FALSE(f.ReadRecord(c));
}

class ResampledCount : public testing::TestWithParam<CountCase> {};

TEST_P(ResampledCount, Bounds) {
  const auto [count, accepted] = GetParam();
  Bytes file;
  file.Le32(count);
  for (int i = 0; i < 16; ++i) file.F32(0.5f * static_cast<float>(i));
  OpenRecordFile f(file);
  CResampledDataset d;
  std::string message;
  EXPECT_EQ(f.ReadRecord(d, &message), accepted);
  EXPECT_EQ(message, "");
  EXPECT_EQ(d.size(), accepted ? static_cast<std::size_t>(count) : 15u);
  if (accepted) {
    EXPECT_EQ(d[count - 1], 0.5f * static_cast<float>(count - 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ResampledCount,
                         testing::Values(CountCase{1, true}, CountCase{15, true},
                                         CountCase{0, false}, CountCase{16, false},
                                         CountCase{-3, false}));

TEST(ResampledDataset, FreshOneIsFifteenZerosBothWays) {
  const std::vector<std::uint8_t> bytes = Encode(CResampledDataset());
  EXPECT_EQ(bytes, ResampledBytes(std::vector<float>(15, 0.0f)).vec());
  OpenRecordFile f(bytes);
  CResampledDataset d;
  d[3] = 9;
  ASSERT_TRUE(f.ReadRecord(d));
  EXPECT_EQ(d.size(), 15u);
  EXPECT_EQ(d.max(), 0.0f);
}

TEST(ResampledDataset, ReadingFewerValuesShrinksAndAssignmentTakesTheSize) {
  OpenRecordFile f(ResampledBytes({1, 2, 3}));
  CResampledDataset d;
  ASSERT_TRUE(f.ReadRecord(d));
  EXPECT_EQ(d.size(), 3u);
  CResampledDataset fresh;
  fresh = d;
  EXPECT_EQ(fresh.size(), 3u);
  EXPECT_EQ(fresh[2], 3.0f);
  d = CResampledDataset();
  EXPECT_EQ(d.size(), 15u);
}

}  // namespace
