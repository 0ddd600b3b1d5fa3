// Identified objects: range lists, lines, the threshold image and its size
// check, the flags, and the MATLAB form.
#include "records/identified_object.h"

#include <gtest/gtest.h>

#include "mex/record_struct.h"
#include "support/file_stream_fixture.h"
#include "support/line_bytes.h"
#include "support/memory_out_stream.h"
#include "support/mex_call.h"

namespace {

using Object = CIdentifiedObject<CResampledDatasetLine>;

const char* const kShortRead = "Incorrect character count returned";
constexpr std::int64_t kObjectMagic = 0xAACC0001;
constexpr std::int64_t kListMagic = 0xAABB0001;

struct Triple {
  std::int32_t line, start, stop;
};

Bytes RangeListBytes(const std::vector<Triple>& ranges) {
  Bytes b;
  b.Le32(kListMagic).Le32(static_cast<std::int64_t>(ranges.size()));
  for (const Triple& t : ranges) b.Le32(t.line).Le32(t.start).Le32(t.stop);
  return b;
}

Bytes ResampledLine(std::int64_t time) {
  LineFields f;
  f.time = time;
  f.datasets = {ResampledBytes({1.5f, 2.5f})};
  return Bytes(LineBytes(f)).U8(0);
}

// The object around already encoded lists and lines.
Bytes ObjectBytes(const std::vector<Bytes>& lists, const std::vector<Bytes>& lines,
                  std::int32_t width, std::int32_t height, const std::vector<std::uint8_t>& pixels,
                  std::uint8_t flagB = 1, std::uint8_t flagA = 0, std::int32_t value = 42) {
  Bytes b;
  b.Le32(kObjectMagic).Le32(static_cast<std::int64_t>(lists.size()));
  for (const Bytes& l : lists) b.Append(l);
  b.Le32(static_cast<std::int64_t>(lines.size()));
  for (const Bytes& l : lines) b.Append(l);
  b.Le32(width).Le32(height).Append(pixels);
  return b.U8(flagB).U8(flagA).Le32(value);
}

struct ReadOutcome {
  bool ok;
  std::string message;
  std::int64_t savedOffset;
};

ReadOutcome ReadOnce(const std::vector<std::uint8_t>& file, Object& object) {
  OpenRecordFile f(file);
  std::string message;
  const bool ok = f.ReadRecord(object, &message);
  return {ok, message, f.cursor.nextOffset};
}

TEST(IdentifiedObject, SmallestRecordIs27Bytes) {
  const Bytes file = ObjectBytes({}, {}, 1, 1, {200});
  ASSERT_EQ(file.size(), 27u);
  Object o;
  const ReadOutcome out = ReadOnce(file, o);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.savedOffset, 27);
  EXPECT_EQ(o.threshold[0][0], 200);
  EXPECT_TRUE(o.flagB);
  EXPECT_FALSE(o.flagA);
  EXPECT_EQ(o.intValue, 42);

  ArrayPtr s(MakeRecordStruct(o));
  EXPECT_EQ(FieldsOf(s.get()), (std::vector<std::string>{"data", "Threshold"}));
  const mxArray* data = host::Field(s.get(), "data");
  EXPECT_EQ(host::ClassOf(data), host::ClassId::Cell);
  EXPECT_EQ(host::Rows(data), 1u);
  EXPECT_EQ(host::Columns(data), 0u);
  EXPECT_EQ(ScalarField(s.get(), "Threshold"), 200);
}

TEST(IdentifiedObject, NegativeCountsReadNoEntries) {
  Bytes file;
  file.Le32(kObjectMagic).Le32(-3).Le32(-1).Le32(1).Le32(1).U8(5).U8(0).U8(0).Le32(0);
  Object o;
  EXPECT_TRUE(ReadOnce(file, o).ok);
  EXPECT_TRUE(o.rangeLists.empty());
  EXPECT_TRUE(o.lines.empty());

  OpenRecordFile f(Bytes().Le32(kListMagic).Le32(-5));
  CRangeList list;
  list.ranges.push_back({1, 2, 3});
  EXPECT_TRUE(f.ReadRecord(list));
  EXPECT_TRUE(list.ranges.empty());
}

TEST(IdentifiedObject, ListsLinesThresholdAndFlags) {
  const Bytes file =
      ObjectBytes({RangeListBytes({{1, 2, 3}}), RangeListBytes({{4, 5, 6}, {7, 8, 9}})},
                  {ResampledLine(10), ResampledLine(11), ResampledLine(12)}, 2, 3,
                  {1, 2, 3, 4, 5, 6}, 2, 0, -7);
  Object o;
  ASSERT_TRUE(ReadOnce(file, o).ok);
  ASSERT_EQ(o.rangeLists.size(), 2u);
  EXPECT_EQ(o.rangeLists[1].ranges[1].stop, 9);
  ASSERT_EQ(o.lines.size(), 3u);
  EXPECT_EQ(o.lines[2].time, 12);
  EXPECT_TRUE(o.flagB);
  EXPECT_FALSE(o.flagA);
  EXPECT_EQ(o.intValue, -7);

  // Flags are written back as 01 00; everything else byte for byte.
  const Bytes expected =
      ObjectBytes({RangeListBytes({{1, 2, 3}}), RangeListBytes({{4, 5, 6}, {7, 8, 9}})},
                  {ResampledLine(10), ResampledLine(11), ResampledLine(12)}, 2, 3,
                  {1, 2, 3, 4, 5, 6}, 1, 0, -7);
  EXPECT_EQ(Encode(o), expected.vec());

  ArrayPtr s(MakeRecordStruct(o));
  const mxArray* data = host::Field(s.get(), "data");
  ASSERT_EQ(host::Columns(data), 3u);
  EXPECT_EQ(ScalarField(host::Cell(data, 1), "Time"), 11);
  const mxArray* threshold = host::Field(s.get(), "Threshold");
  EXPECT_EQ(host::Rows(threshold), 3u);
  EXPECT_EQ(host::Columns(threshold), 2u);
  EXPECT_EQ(host::RealValues(threshold), (std::vector<double>{1, 3, 5, 2, 4, 6}));
}

TEST(IdentifiedObject, WrongListMagicFailsAfterItsFourBytes) {
  Bytes badList = RangeListBytes({{1, 1, 1}});
  std::vector<std::uint8_t> bytes =
      ObjectBytes({RangeListBytes({{4, 5, 6}}), badList}, {}, 1, 1, {0});
  const std::size_t secondList = 8 + RangeListBytes({{4, 5, 6}}).size();
  bytes[secondList] = 0x02;
  Object o;
  const ReadOutcome out = ReadOnce(bytes, o);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.savedOffset, static_cast<std::int64_t>(secondList + 4));
  ASSERT_EQ(o.rangeLists.size(), 1u);
  EXPECT_EQ(o.rangeLists[0].ranges[0].line, 4);
}

TEST(IdentifiedObject, FileEndingAfterTheFirstValueOfATriple) {
  Bytes file;
  file.Le32(kObjectMagic).Le32(1).Le32(kListMagic).Le32(2).Le32(1).Le32(2).Le32(3).Le32(4);
  Object o;
  const ReadOutcome out = ReadOnce(file, o);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, kShortRead);
  EXPECT_EQ(out.savedOffset, 0);
  EXPECT_TRUE(o.rangeLists.empty());
}

TEST(IdentifiedObject, ObjectMagicAndThresholdSizeRejections) {
  Object o;
  ReadOutcome out = ReadOnce(RangeListBytes({}), o);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.savedOffset, 4);
  for (const auto& [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-1, 5}}) {
    out = ReadOnce(ObjectBytes({}, {}, w, h, {1, 2, 3, 4}), o);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "");
    EXPECT_EQ(out.savedOffset, 20);
  }
}

TEST(IdentifiedObject, ThresholdTheFileCannotFillIsNeverAllocated) {
  for (const auto& [w, h] : {std::pair{100000, 100000}, std::pair{INT32_MAX, 2}, std::pair{3, 4}}) {
    Object o;
    const ReadOutcome out = ReadOnce(ObjectBytes({}, {}, w, h, {1, 2, 3, 4}), o);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, kShortRead);
    EXPECT_EQ(o.threshold.width(), 0);
  }
}

TEST(IdentifiedObject, FailedLineIsNotKept) {
  std::vector<std::uint8_t> bad = ResampledLine(2);
  bad[0] = 9;  // version 9
  Object o;
  const ReadOutcome out =
      ReadOnce(ObjectBytes({}, {ResampledLine(1), Bytes().Append(bad)}, 1, 1, {0}), o);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "");
  ASSERT_EQ(o.lines.size(), 1u);
  EXPECT_EQ(o.lines[0].time, 1);
}

TEST(IdentifiedObject, ThroughTheGateway) {
  TempDir dir;
  const std::string path =
      dir.Write("o.bin", ObjectBytes({}, {ResampledLine(5)}, 2, 3, {1, 2, 3, 4, 5, 6}));
  MexReply reply = CallMex(3, "0 " + path);
  ASSERT_EQ(host::ClassOf(reply.record.get()), host::ClassId::Struct);
  const mxArray* line = host::Cell(host::Field(reply.record.get(), "data"), 0);
  EXPECT_EQ(FieldsOf(line).size(), 6u);
  EXPECT_EQ(ScalarField(line, "Time"), 5);
  EXPECT_EQ(CallMex(3, "0 next").ErrorText(), kShortRead);
}

}  // namespace
