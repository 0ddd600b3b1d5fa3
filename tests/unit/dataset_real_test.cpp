// Raw sample datasets: both file versions, their rejections and truncations,
// the hundredths scaling both ways, and operation 0 through the gateway.
#include "records/dataset_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/bytes.h"
#include "support/file_stream_fixture.h"
#include "support/memory_out_stream.h"
#include "support/mex_call.h"
#include "support/reject_case.h"

namespace {

// The text a reply carries when the file ends before the record does. The gateway tests use it to
// tell a short file from a rejected record, whose error text is empty.
const char* const kShortRead = "Incorrect character count returned";

// Lays out a version 1 record: version, sample count, samples, one temperature with no count
// before it, then the time. That makes 18 bytes plus two per sample.
Bytes DatasetV1(const std::vector<std::int16_t>& samples, std::int16_t temperature,
                std::int64_t time) {
  Bytes b;
  b.Le32(1).Le32(static_cast<std::int64_t>(samples.size()));
  for (auto s : samples) b.Le16(s);
  return b.Le16(temperature).Le64(time);
}

// Version 2 puts a 16-bit count before the temperatures and two extra fields after the time: 24
// bytes plus two per sample and per temperature. The counts come from the vectors, so a record
// whose count is out of range is built field by field in the reject cases instead.
Bytes DatasetV2(const std::vector<std::int16_t>& samples,
                const std::vector<std::int16_t>& temperatures, std::int64_t time,
                std::int16_t extraShort = 0, std::int32_t extraLong = 0) {
  Bytes b;
  b.Le32(2).Le32(static_cast<std::int64_t>(samples.size()));
  for (auto s : samples) b.Le16(s);
  b.Le16(static_cast<std::int32_t>(temperatures.size()));
  for (auto t : temperatures) b.Le16(t);
  return b.Le64(time).Le16(extraShort).Le32(extraLong);
}

// The step of 300 varies both bytes of the samples and takes them through zero: Ramp(96) runs from
// -14000 to 14500. Values stay within 16 bits up to n = 156.
std::vector<std::int16_t> Ramp(int n) {
  std::vector<std::int16_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<std::int16_t>(i * 300 - 14000));
  return v;
}

struct FormatCase {
  const char* name;
  Bytes file;
  std::vector<std::int16_t> samples;
  // Version 1 rows expect 1 here although their file stores no temperature count.
  std::int32_t temperatureCount;
  std::vector<double> temperatures;  // the first temperatureCount slots
  std::int64_t time;
  std::int16_t extraShort;
  std::int32_t extraLong;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DatasetFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(DatasetFormat, ReadsEveryField) {
  const FormatCase& c = GetParam();
  OpenRecordFile f(c.file);
  CDatasetReal d;
  std::string message;
  ASSERT_TRUE(f.ReadRecord(d, &message));
  EXPECT_EQ(message, "");
  // The read must stop exactly at the record's end, or the next read would start in the wrong
  // place. V2Typical, for example, has 24 + 4 + 4 = 32 bytes.
  EXPECT_EQ(f.cursor.nextOffset, static_cast<std::int64_t>(c.file.size()));
  ASSERT_EQ(d.sampleCount, static_cast<std::int32_t>(c.samples.size()));
  EXPECT_EQ(std::vector<std::int16_t>(d.samples, d.samples + d.sampleCount), c.samples);
  EXPECT_EQ(d.temperatureCount, c.temperatureCount);
  for (int i = 0; i < c.temperatureCount; ++i) EXPECT_EQ(d.temperatures[i], c.temperatures[i]);
  // Slots past the count must hold zero, not leftovers. V2NoTemperatures checks all four this way.
  for (int i = c.temperatureCount; i < 4; ++i) EXPECT_EQ(d.temperatures[i], 0.0);
  EXPECT_EQ(d.time, c.time);
  EXPECT_EQ(d.extraShort, c.extraShort);
  EXPECT_EQ(d.extraLong, c.extraLong);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DatasetFormat,
    testing::Values(
        FormatCase{"V2Typical",
                   DatasetV2({5, -1}, {2500, -29}, 77, -3, 123456),
                   {5, -1},
                   2,
                   {2500 * 0.01, -29 * 0.01},
                   77,
                   -3,
                   123456},
        FormatCase{"V1NoSamples", DatasetV1({}, 29, -1), {}, 1, {29 * 0.01}, -1, 0, 0},
        FormatCase{
            "V1FullSamples", DatasetV1(Ramp(96), -32768, 5), Ramp(96), 1, {-32768 * 0.01}, 5, 0, 0},
        FormatCase{"V2NoTemperatures", DatasetV2(Ramp(3), {}, 9), Ramp(3), 0, {}, 9, 0, 0},
        FormatCase{"V2ThreeTemperatures",
                   DatasetV2(Ramp(96), {1, 2, 32767}, 1LL << 40, 7, -1),
                   Ramp(96),
                   3,
                   {0.01, 0.02, 32767 * 0.01},
                   1LL << 40,
                   7,
                   -1}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// 35 tells the two scalings apart: 35 * 0.01 is not the double nearest 0.35.
TEST(DatasetReal, ScalingMultipliesByTheDoubleNearestAHundredth) {
  // Guards the premise: if both products were equal here, the comparison below could not tell
  // multiplying from dividing.
  ASSERT_NE(35 * 0.01, 35 / 100.0);
  OpenRecordFile f(DatasetV1({}, 35, 0));
  CDatasetReal d;
  ASSERT_TRUE(f.ReadRecord(d));
  EXPECT_EQ(d.temperatures[0], 35 * 0.01);
}

class DatasetRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(DatasetRejects, WithoutAMessageAfterTheConsumedFields) {
  OpenRecordFile f(GetParam().file);
  CDatasetReal d;
  // Starting from other text shows that a rejection clears the message instead of leaving it
  // alone.
  std::string message = "unset";
  EXPECT_FALSE(f.ReadRecord(d, &message));
  EXPECT_EQ(message, "");
  EXPECT_EQ(f.cursor.nextOffset, GetParam().consumed);
}

// The consumed sizes tell where each check stops. A bad version or sample count is refused after
// both leading fields, 8 bytes. Temperatures4 also reads one sample and the temperature count, 4 +
// 4 + 2 + 2 = 12, and TemperaturesNegative has no sample, so 10. The padding keeps a short file
// from being the cause.
INSTANTIATE_TEST_SUITE_P(
    Values, DatasetRejects,
    testing::Values(
        RejectCase{"Version0", Bytes().Le32(0).Le32(0).Le16(0).Le64(0), 8},
        RejectCase{"Version3", Bytes().Le32(3).Le32(0).Le16(0).Le64(0), 8},
        RejectCase{"Samples97", Bytes().Le32(2).Le32(97).Raw(std::string(400, '\0')), 8},
        RejectCase{"SamplesNegative", Bytes().Le32(1).Le32(-1).Raw(std::string(40, '\0')), 8},
        RejectCase{"Temperatures4",
                   Bytes().Le32(2).Le32(1).Le16(7).Le16(4).Raw(std::string(30, '\0')), 12},
        RejectCase{"TemperaturesNegative",
                   Bytes().Le32(2).Le32(0).Le16(-1).Raw(std::string(30, '\0')), 10}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// The temperatures pass through doubles and must come back exactly. 29 * 0.01 times 100 is
// slightly below 29, so a conversion that cut off the fraction would give 28.
TEST(DatasetReal, WriteProducesVersion2ByteForByte) {
  const Bytes v2 = DatasetV2(Ramp(5), {2500, -29, 1}, -5, -2, 99);
  OpenRecordFile f(v2);
  CDatasetReal d;
  ASSERT_TRUE(f.ReadRecord(d));
  EXPECT_EQ(Encode(d), v2.vec());
}

TEST(DatasetReal, Version1IsWrittenAsVersion2WithOneTemperature) {
  OpenRecordFile f(DatasetV1({3, -3}, 29, 1234));
  CDatasetReal d;
  ASSERT_TRUE(f.ReadRecord(d));
  EXPECT_EQ(Encode(d), DatasetV2({3, -3}, {29}, 1234, 0, 0).vec());
}

TEST(DatasetReal, EveryStoredTemperatureIsWrittenBackUnchanged) {
  CDatasetReal d;
  d.sampleCount = 0;
  d.temperatureCount = 1;
  // The counter is an int because a 16-bit one could never exceed 32767 and end the loop.
  for (int stored = -32768; stored <= 32767; ++stored) {
    d.temperatures[0] = static_cast<std::int16_t>(stored) * 0.01;
    const std::vector<std::uint8_t> bytes = Encode(d);
    // With no samples the first temperature follows 4 + 4 + 2 bytes, at offset 10, low byte first.
    // The cast restores the sign: FE FF gives 0xFFFE, which is -2.
    const std::int16_t written = static_cast<std::int16_t>(bytes[10] | (bytes[11] << 8));
    ASSERT_EQ(written, stored);
  }
}

TEST(DatasetReal, TemperatureBeyondSixteenBitsFailsBeforeWriting) {
  // -327.68 would still fit as -32768, so the negative side is probed at -327.69; 327.68 would
  // need 32768, one too many.
  for (double bad : {327.68, -327.69, 1e300, std::nan("")}) {
    CDatasetReal d;
    d.temperatureCount = 2;
    // A valid temperature comes first, so a check made only while writing each value would already
    // have put bytes out.
    d.temperatures[0] = 1.0;
    d.temperatures[1] = bad;
    MemoryOutStream out;
    EXPECT_FALSE(d.Write(out)) << bad;
    EXPECT_TRUE(out.bytes.empty());
  }
  CDatasetReal edge;
  edge.temperatures[0] = 327.674;  // rounds to 32767
  EXPECT_NO_THROW(Encode(edge));
}

// Operation 0 through the gateway.
class DatasetGateway : public testing::Test {
 protected:
  TempDir dir;
};

// The slot keeps its position between calls: the first record is 30 bytes long, and "next" must go
// on from there to a record of the other version.
TEST_F(DatasetGateway, WalksRecordsWithNext) {
  const std::string path = dir.Write(
      "d.bin", Bytes().Append(DatasetV2({-1, -32768}, {2500}, 11)).Append(DatasetV1({}, -29, 12)));
  MexReply first = CallMex(0, "0 " + path);
  ASSERT_FALSE(first.raised);
  EXPECT_EQ(first.ErrorText(), "");
  const mxArray* r = first.record.get();
  ASSERT_EQ(host::ClassOf(r), host::ClassId::Struct);
  EXPECT_EQ(FieldsOf(r), (std::vector<std::string>{"Temperature", "Time", "e"}));
  EXPECT_EQ(ScalarField(r, "Temperature"), 25.0);
  EXPECT_EQ(ScalarField(r, "Time"), 11.0);
  EXPECT_EQ(host::RealValues(host::Field(r, "e")), (std::vector<double>{-1, -32768}));

  MexReply second = CallMex(0, "0 next");
  r = second.record.get();
  ASSERT_EQ(host::ClassOf(r), host::ClassId::Struct);
  EXPECT_EQ(ScalarField(r, "Temperature"), -0.29);
  const mxArray* e = host::Field(r, "e");
  // No samples still give a row, 1 by 0, not a 0 by 0 array.
  EXPECT_EQ(host::Rows(e), 1u);
  EXPECT_EQ(host::Columns(e), 0u);

  // Asking twice shows that a failed read at the end leaves the slot in a state that gives the
  // same answer again.
  for (int again = 0; again < 2; ++again) {
    MexReply end = CallMex(0, "0 next");
    EXPECT_TRUE(end.RecordIsEmptyText());
    EXPECT_EQ(end.ErrorText(), kShortRead);
  }
  // Requesting the same path again starts over.
  EXPECT_EQ(ScalarField(CallMex(0, "0 " + path).record.get(), "Time"), 11.0);
}

TEST_F(DatasetGateway, TruncatedRecordReadsWholeOnceTheFileIsCompleted) {
  const std::vector<std::uint8_t> record = DatasetV2(Ramp(10), {1, 2}, 42);
  // The record has 48 bytes, so the cut at 24 falls after the eighth of ten samples. The short
  // read must leave the slot at the record's start; otherwise "next" would begin in the middle of
  // it.
  const std::size_t half = record.size() / 2;
  const std::string path = dir.Write("d.bin", {record.begin(), record.begin() + half});
  EXPECT_EQ(CallMex(0, "1 " + path).ErrorText(), kShortRead);
  dir.AppendTo("d.bin", {record.begin() + half, record.end()});
  MexReply whole = CallMex(0, "1 next");
  ASSERT_EQ(host::ClassOf(whole.record.get()), host::ClassId::Struct);
  EXPECT_EQ(ScalarField(whole.record.get(), "Time"), 42.0);
}

TEST_F(DatasetGateway, RejectedRecordRepliesEmptyAndMovesPastItsFields) {
  // A sample count of 97, then a valid record starting 8 bytes in.
  const std::string path =
      dir.Write("d.bin", Bytes().Le32(2).Le32(97).Append(DatasetV1({8}, 1, 5)));
  // Unlike a short read, a rejection gives no error text and does move the position, here by the 8
  // bytes read.
  MexReply rejected = CallMex(0, "0 " + path);
  EXPECT_TRUE(rejected.RecordIsEmptyText());
  EXPECT_EQ(rejected.ErrorText(), "");
  EXPECT_EQ(ScalarField(CallMex(0, "0 next").record.get(), "Time"), 5.0);
}

TEST_F(DatasetGateway, OperationIndexIsTruncatedTowardZero) {
  const std::string path = dir.Write("d.bin", DatasetV1({}, 1, 5));
  // Rounding would turn 0.99 into 1, and rounding down would turn -0.7 into -1; both must select
  // operation 0.
  for (double op : {0.0, -0.7, 0.99}) {
    MexReply reply = CallMex(op, "0 " + path);
    EXPECT_EQ(host::ClassOf(reply.record.get()), host::ClassId::Struct) << op;
  }
}

TEST_F(DatasetGateway, UnknownOperationKeepsTheJustOpenedFileAtItsStart) {
  const std::string path = dir.Write("d.bin", DatasetV1({}, 1, 5));
  // The file is opened before the operation is refused, but nothing is read from it, so "next"
  // gives the first record.
  EXPECT_TRUE(CallMex(9, "0 " + path).raised);
  EXPECT_EQ(ScalarField(CallMex(0, "0 next").record.get(), "Time"), 5.0);
}

TEST_F(DatasetGateway, SlotsKeepTheirOwnPositions) {
  const std::string a =
      dir.Write("a.bin", Bytes().Append(DatasetV1({}, 1, 1)).Append(DatasetV1({}, 1, 2)));
  const std::string b =
      dir.Write("b.bin", Bytes().Append(DatasetV1({}, 1, 10)).Append(DatasetV1({}, 1, 20)));
  // Both slots have read one record when the second calls come, in the opposite order, so a shared
  // position or file would show up in the times.
  CallMex(0, "0 " + a);
  CallMex(0, "1 " + b);
  EXPECT_EQ(ScalarField(CallMex(0, "1 next").record.get(), "Time"), 20.0);
  EXPECT_EQ(ScalarField(CallMex(0, "0 next").record.get(), "Time"), 2.0);
}

TEST_F(DatasetGateway, OneOutputOnSuccess) {
  const std::string path = dir.Write("d.bin", DatasetV1({}, 1, 5));
  // The last argument asks for a single output, so the reply must have no error text at all, not
  // merely an empty one.
  MexReply reply = CallMex(0, "0 " + path, 1);
  EXPECT_EQ(host::ClassOf(reply.record.get()), host::ClassId::Struct);
  EXPECT_FALSE(reply.errorText);
}

}  // namespace
