// Data lines: each version's layout for both lines and both trailers, the
// dataset count bounds, failures part way, round trips and the MATLAB forms.
#include "records/data_line.h"

#include <gtest/gtest.h>

#include "mex/record_struct.h"
#include "support/file_stream_fixture.h"
#include "support/line_bytes.h"
#include "support/memory_out_stream.h"
#include "support/mex_call.h"
#include "support/reject_case.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

LineFields ScanFields(std::int32_t version) {
  LineFields f;
  f.version = version;
  f.datasets = {ChannelBytes({1, -1}), ChannelBytes({32767, -32768, 5})};
  return f;
}

LineFields ResampledFields(std::int32_t version) {
  LineFields f;
  f.version = version;
  f.datasets = {ResampledBytes({0.5f, 1.5f})};
  return f;
}

const Bytes kRanges = RangesBytes(1, 2, 3, 4, 5, 6);

struct VersionCase {
  std::int32_t version;
  std::string information;  // as read
  std::string serialNumber;
};

class LineVersions : public testing::TestWithParam<VersionCase> {};

TEST_P(LineVersions, ScanChannelLine) {
  const VersionCase& c = GetParam();
  Bytes file = LineBytes(ScanFields(c.version));
  if (c.version == 4) file.U8(1);
  file.Append(kRanges);
  OpenRecordFile f(file);
  CScanChannelLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(f.cursor.nextOffset, static_cast<std::int64_t>(file.size()));
  EXPECT_EQ(line.time, 1000);
  EXPECT_EQ(line.signalBoundaries.start.value, 0.25f);
  EXPECT_EQ(line.signalBoundaries.stop.value, 0.75f);
  EXPECT_EQ(line.temperature, 21.5);
  EXPECT_EQ(line.information, c.information);
  EXPECT_EQ(line.serialNumber, c.serialNumber);
  ASSERT_EQ(line.datasets.size(), 2u);
  EXPECT_EQ(line.datasets[1].sampleCount, 3);
  EXPECT_EQ(line.datasets[1].samples[1], -32768);
  EXPECT_EQ(line.signalRanges.pulseCenter, 1);
  EXPECT_EQ(line.signalRanges.period, 6);
}

TEST_P(LineVersions, ResampledDatasetLine) {
  const VersionCase& c = GetParam();
  Bytes file = LineBytes(ResampledFields(c.version));
  if (c.version == 4) file.U8(7);  // any trailer byte is accepted
  OpenRecordFile f(file);
  CResampledDatasetLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(f.cursor.nextOffset, static_cast<std::int64_t>(file.size()));
  EXPECT_EQ(line.information, c.information);
  EXPECT_EQ(line.serialNumber, c.serialNumber);
  ASSERT_EQ(line.datasets.size(), 1u);
  EXPECT_EQ(line.datasets[0].size(), 2u);
  EXPECT_EQ(line.datasets[0][1], 1.5f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LineVersions,
                         testing::Values(VersionCase{1, "", ""}, VersionCase{2, "info", ""},
                                         VersionCase{3, "info", "SN-1"},
                                         VersionCase{4, "info", "SN-1"}));

TEST(DataLine, Version4ScanLineNeedsTrailerByteOne) {
  Bytes file = LineBytes(ScanFields(4));
  const std::size_t beforeTrailer = file.size();
  file.U8(0).Append(kRanges);
  OpenRecordFile f(file);
  CScanChannelLine line;
  std::string message;
  EXPECT_FALSE(f.ReadRecord(line, &message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(f.cursor.nextOffset, static_cast<std::int64_t>(beforeTrailer + 1));
  EXPECT_EQ(line.datasets.size(), 2u);
  EXPECT_EQ(line.signalRanges.pulseCenter, 0.0);
}

TEST(DataLine, Version3ResampledLineEndsAfterItsDatasets) {
  const Bytes file = LineBytes(ResampledFields(3));
  OpenRecordFile f(Bytes(file).U8(9));
  CResampledDatasetLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(f.cursor.nextOffset, static_cast<std::int64_t>(file.size()));
}

LineFields WithDatasetCount(std::int32_t n) {
  LineFields f = ResampledFields(4);
  f.datasets.assign(static_cast<std::size_t>(std::max(n, 0)), ResampledBytes({1}));
  return f;
}

// A line whose dataset count field says n while holding none.
Bytes ClaimedCount(std::int32_t n) {
  Bytes b = LineBytes(WithDatasetCount(0));
  std::vector<std::uint8_t> v = b.vec();
  for (int i = 0; i < 4; ++i) v[v.size() - 4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  return Bytes().Append(v).Append(std::vector<std::uint8_t>(64, 0));
}

class LineRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(LineRejects, WithoutAMessage) {
  OpenRecordFile f(GetParam().file);
  CResampledDatasetLine line;
  std::string message = "unset";
  EXPECT_FALSE(f.ReadRecord(line, &message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(f.cursor.nextOffset, GetParam().consumed);
  EXPECT_TRUE(line.datasets.empty());
}

const std::int64_t kHeader = static_cast<std::int64_t>(LineBytes(WithDatasetCount(0)).size());

INSTANTIATE_TEST_SUITE_P(
    Values, LineRejects,
    testing::Values(
        RejectCase{"Version0", Bytes().Le32(0).Append(std::vector<std::uint8_t>(60)), 4},
        RejectCase{"Version5", Bytes().Le32(5).Append(std::vector<std::uint8_t>(60)), 4},
        RejectCase{"Count1024", ClaimedCount(1024), kHeader},
        RejectCase{"CountNegative", ClaimedCount(-1), kHeader},
        RejectCase{"StringTooLong", Bytes().Le32(2).Le64(0).F32(0).F32(1).F64(0).Le32(4096), 32}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

TEST(DataLine, AcceptsTheLargestDatasetCount) {
  OpenRecordFile f(Bytes(LineBytes(WithDatasetCount(1023))).U8(0));
  CResampledDatasetLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(line.datasets.size(), 1023u);
}

TEST(DataLine, FailureInsideTheNthDatasetKeepsTheOnesBefore) {
  LineFields fields = ScanFields(4);
  fields.datasets = {ChannelBytes({1}), ChannelBytes({2}), ChannelBytes({}), ChannelBytes({4})};
  OpenRecordFile f(Bytes(LineBytes(fields)).U8(1).Append(kRanges));
  CScanChannelLine line;
  std::string message;
  EXPECT_FALSE(f.ReadRecord(line, &message));
  EXPECT_EQ(message, "");
  ASSERT_EQ(line.datasets.size(), 2u);
  EXPECT_EQ(line.datasets[1].samples[0], 2);

  // The same line cut inside its third dataset fails with the stream's message.
  fields.datasets[2] = ChannelBytes({3, 3});
  const std::vector<std::uint8_t> whole = LineBytes(fields);
  OpenRecordFile cut(std::vector<std::uint8_t>(whole.begin(), whole.end() - 2 * 2 - 4 - 1));
  EXPECT_FALSE(cut.ReadRecord(line, &message));
  EXPECT_EQ(message, kShortRead);
  EXPECT_EQ(cut.cursor.nextOffset, 0);
}

TEST(DataLine, ReadAgainHoldsOnlyTheNewRecord) {
  Bytes file = Bytes(LineBytes(ResampledFields(4))).U8(0);
  LineFields older = ResampledFields(1);
  older.datasets = {};
  file.Append(LineBytes(older));
  OpenRecordFile f(file);
  CResampledDatasetLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(line.information, "");
  EXPECT_EQ(line.serialNumber, "");
  EXPECT_TRUE(line.datasets.empty());
}

TEST(DataLine, RoundTripsWriteVersion4) {
  Bytes scan = LineBytes(ScanFields(4));
  scan.U8(1).Append(kRanges);
  OpenRecordFile f(scan);
  CScanChannelLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  EXPECT_EQ(Encode(line), scan.vec());

  // Version 1 comes back as version 4 with empty texts and the trailer byte 0.
  OpenRecordFile old(LineBytes(ResampledFields(1)));
  CResampledDatasetLine resampled;
  ASSERT_TRUE(old.ReadRecord(resampled));
  LineFields expected = ResampledFields(4);
  expected.information = expected.serialNumber = "";
  EXPECT_EQ(Encode(resampled), Bytes(LineBytes(expected)).U8(0).vec());
}

TEST(DataLine, CopiesAreDeep) {
  CScanChannelLine line;
  line.datasets.resize(2);
  line.datasets[0].sampleCount = 1;
  line.datasets[0].samples[0] = 5;
  line.information = "a";
  CScanChannelLine copy(line);
  line.datasets[0].samples[0] = 6;
  line.information = "b";
  EXPECT_EQ(copy.datasets[0].samples[0], 5);
  EXPECT_EQ(copy.information, "a");
}

TEST(DataLineMatlab, ScanChannelLineStruct) {
  LineFields fields = ScanFields(4);
  fields.time = (std::int64_t{1} << 53) + 1;
  fields.information = std::string("ab\0cd", 5);
  OpenRecordFile f(Bytes(LineBytes(fields)).U8(1).Append(kRanges));
  CScanChannelLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  ArrayPtr s(MakeRecordStruct(line));
  EXPECT_EQ(FieldsOf(s.get()),
            (std::vector<std::string>{"Time", "Temperature", "SignalBoundaries", "Information",
                                      "SerialNumber", "SignalRanges", "e"}));
  EXPECT_EQ(ScalarField(s.get(), "Time"), 9007199254740992.0);
  EXPECT_EQ(ScalarField(s.get(), "Temperature"), 21.5);
  EXPECT_EQ(ScalarField(host::Field(s.get(), "SignalBoundaries"), "Stop"), 0.75);
  EXPECT_EQ(host::Text(host::Field(s.get(), "Information")), "ab");
  EXPECT_EQ(host::Text(host::Field(s.get(), "SerialNumber")), "SN-1");
  EXPECT_EQ(ScalarField(host::Field(s.get(), "SignalRanges"), "BaseLevelStart"), 2);
  const mxArray* e = host::Field(s.get(), "e");
  ASSERT_EQ(host::Rows(e), 1u);
  ASSERT_EQ(host::Columns(e), 2u);
  const mxArray* samples = host::Field(host::Cell(e, 1), "e");
  EXPECT_EQ(host::RealValues(samples), (std::vector<double>{32767, -32768, 5}));
}

TEST(DataLineMatlab, ResampledDatasetLineStruct) {
  LineFields fields = ResampledFields(4);
  fields.time = -1;
  OpenRecordFile f(Bytes(LineBytes(fields)).U8(0));
  CResampledDatasetLine line;
  ASSERT_TRUE(f.ReadRecord(line));
  ArrayPtr s(MakeRecordStruct(line));
  EXPECT_EQ(FieldsOf(s.get()), (std::vector<std::string>{"Time", "Temperature", "SignalBoundaries",
                                                         "Information", "SerialNumber", "e"}));
  EXPECT_EQ(ScalarField(s.get(), "Time"), -1.0);
  const mxArray* values = host::Field(host::Cell(host::Field(s.get(), "e"), 0), "e");
  EXPECT_EQ(host::RealValues(values), (std::vector<double>{0.5, 1.5}));

  line.datasets.clear();
  ArrayPtr empty(MakeRecordStruct(line));
  const mxArray* e = host::Field(empty.get(), "e");
  EXPECT_EQ(host::ClassOf(e), host::ClassId::Cell);
  EXPECT_EQ(host::Rows(e), 1u);
  EXPECT_EQ(host::Columns(e), 0u);
}

TEST(DataLineMatlab, OperationsTwoAndFourThroughTheGateway) {
  TempDir dir;
  const std::string scan = dir.Write("scan.bin", Bytes(LineBytes(ScanFields(2))).Append(kRanges));
  MexReply two = CallMex(2, "0 " + scan);
  ASSERT_EQ(host::ClassOf(two.record.get()), host::ClassId::Struct);
  EXPECT_EQ(host::Text(host::Field(two.record.get(), "Information")), "info");
  EXPECT_EQ(host::Text(host::Field(two.record.get(), "SerialNumber")), "");

  const std::string resampled = dir.Write(
      "r.bin", Bytes(LineBytes(ResampledFields(4))).U8(0).Append(LineBytes(ResampledFields(1))));
  EXPECT_EQ(FieldsOf(CallMex(4, "1 " + resampled).record.get()).size(), 6u);
  EXPECT_EQ(host::Text(host::Field(CallMex(4, "1 next").record.get(), "Information")), "");
  EXPECT_EQ(CallMex(4, "1 next").ErrorText(), kShortRead);
}

}  // namespace
