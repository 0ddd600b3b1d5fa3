// The file stream: primitive encodings, strings, failures that stick, and when
// the saved offset moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/bytes.h"
#include "support/file_stream_fixture.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

TEST(InStream, ReadsEveryPrimitiveLittleEndian) {
  OpenRecordFile f(Bytes()
                       .U8(0xFE)
                       .Le16(0xFFFF)
                       .Le16(0x8001)
                       .Le32(-2)
                       .Le32(0xFFFFFFFE)
                       .Le32(-7)
                       .Le64(-3)
                       .F32(0.25f)
                       .F64(-1.5));
  auto s = f.Stream();
  char c = 0;
  std::uint16_t us = 0;
  std::int16_t sh = 0;
  std::int32_t i = 0, l = 0;
  std::uint32_t ui = 0;
  std::int64_t i64 = 0;
  float fl = 0;
  double d = 0;
  ASSERT_TRUE(s->ReadChar(c) && s->ReadUShort(us) && s->ReadShort(sh) && s->ReadInt(i) &&
              s->ReadUInt(ui) && s->ReadLong(l) && s->ReadInt64(i64) && s->ReadFloat(fl) &&
              s->ReadDouble(d));
  EXPECT_EQ(static_cast<unsigned char>(c), 0xFE);
  EXPECT_EQ(us, 0xFFFF);
  EXPECT_EQ(sh, -32767);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(ui, 0xFFFFFFFEu);
  EXPECT_EQ(l, -7);
  EXPECT_EQ(i64, -3);
  EXPECT_EQ(fl, 0.25f);
  EXPECT_EQ(d, -1.5);
  EXPECT_TRUE(s->IsOk());
  s.reset();
  EXPECT_EQ(f.cursor.nextOffset, 1 + 2 + 2 + 4 + 4 + 4 + 8 + 4 + 8);
}

TEST(InStream, ReadsArraysIntoTheCallersBuffer) {
  OpenRecordFile f(Bytes()
                       .Le16(1)
                       .Le16(-1)
                       .Le16(-32768)
                       .Le32(5)
                       .Le32(-6)
                       .F32(1.5f)
                       .F32(2.5f)
                       .Le64(1LL << 40)
                       .F64(3.0)
                       .Raw("xyz"));
  auto s = f.Stream();
  std::int16_t shorts[3];
  std::int32_t longs[2];
  std::valarray<float> floats(9);
  std::int64_t big[1];
  double doubles[1];
  char chars[3];
  ASSERT_TRUE(s->ReadShorts(shorts, 3));
  ASSERT_TRUE(s->ReadLongs(longs, 2));
  ASSERT_TRUE(s->ReadFloatValarray(floats, 2));
  ASSERT_TRUE(s->ReadInt64s(big, 1));
  ASSERT_TRUE(s->ReadDoubles(doubles, 1));
  ASSERT_TRUE(s->ReadChars(chars, 3));
  EXPECT_EQ(shorts[1], -1);
  EXPECT_EQ(shorts[2], -32768);
  EXPECT_EQ(longs[1], -6);
  ASSERT_EQ(floats.size(), 2u);
  EXPECT_EQ(floats[1], 2.5f);
  EXPECT_EQ(big[0], 1LL << 40);
  EXPECT_EQ(doubles[0], 3.0);
  EXPECT_EQ(std::string(chars, 3), "xyz");
}

TEST(InStream, ArrayOfZeroSucceedsEvenAtTheEnd) {
  OpenRecordFile f({});
  auto s = f.Stream();
  std::int16_t none[1];
  std::valarray<float> v(4);
  EXPECT_TRUE(s->ReadShorts(none, 0));
  EXPECT_TRUE(s->ReadFloatValarray(v, 0));
  EXPECT_EQ(v.size(), 0u);
  EXPECT_TRUE(s->IsOk());
}

TEST(InStream, NegativeCountReadsNothingAndFails) {
  OpenRecordFile f(Bytes().Le32(1).Le32(2));
  auto s = f.Stream();
  std::int32_t guard[2] = {7, 7};
  std::valarray<float> v(3);
  EXPECT_FALSE(s->ReadLongs(guard, -1));
  EXPECT_FALSE(s->ReadFloatValarray(v, -5));
  EXPECT_EQ(guard[0], 7);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(s->GetMessage(), kShortRead);
}

struct StringCase {
  const char* name;
  Bytes file;
  bool ok;
  std::string text;       // expected value on success
  std::string message;    // the stream's message afterwards
  std::int64_t consumed;  // saved offset after the call, when no message
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class StringRead : public testing::TestWithParam<StringCase> {};

TEST_P(StringRead, Case) {
  const StringCase& c = GetParam();
  OpenRecordFile f(c.file);
  std::string s = "unchanged";
  {
    auto stream = f.Stream();
    EXPECT_EQ(stream->ReadString(s), c.ok);
    EXPECT_EQ(stream->GetMessage(), c.message);
  }
  EXPECT_EQ(s, c.ok ? c.text : std::string("unchanged"));
  EXPECT_EQ(f.cursor.nextOffset, c.message.empty() ? c.consumed : 0);
}

std::string Letters(std::size_t n) { return std::string(n, 'q'); }

INSTANTIATE_TEST_SUITE_P(
    Lengths, StringRead,
    testing::Values(
        StringCase{"Plain", Bytes().Str("abc"), true, "abc", "", 7},
        StringCase{"Empty", Bytes().Le32(0), true, "", "", 4},
        StringCase{"Longest", Bytes().Str(Letters(4095)), true, Letters(4095), "", 4099},
        StringCase{"TooLong", Bytes().Le32(4096).Raw(Letters(4096)), false, "", "", 4},
        StringCase{"Negative", Bytes().Le32(-1).Raw("abcd"), false, "", "", 4},
        StringCase{"EmbeddedZero", Bytes().Le32(5).Raw(std::string("ab\0cd", 5)), true, "ab", "",
                   9},
        StringCase{"TruncatedBytes", Bytes().Le32(5).Raw("ab"), false, "", kShortRead, 0},
        StringCase{"TruncatedLength", Bytes().U8(3).U8(0), false, "", kShortRead, 0}),
    [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST(InStream, ShortReadFailsAndLeavesTheValue) {
  OpenRecordFile f(Bytes().Le16(9));
  {
    auto s = f.Stream();
    std::int32_t v = 42;
    EXPECT_FALSE(s->ReadLong(v));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(s->GetMessage(), kShortRead);
    EXPECT_FALSE(s->IsOk());
    s->SavePosition();
  }
  EXPECT_EQ(f.cursor.nextOffset, 0);
}

TEST(InStream, FailureSticksThroughLaterReads) {
  OpenRecordFile f(Bytes().Le32(1).Le32(2));
  {
    auto s = f.Stream();
    EXPECT_FALSE(s->ExpectBytes(100));
    std::int32_t v = 0;
    EXPECT_TRUE(s->ReadLong(v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(s->IsOk());
  }
  EXPECT_EQ(f.cursor.nextOffset, 0);
}

TEST(InStream, RawReadOfZeroBytesFails) {
  OpenRecordFile f(Bytes().Le32(1));
  auto s = f.Stream();
  char c;
  EXPECT_FALSE(s->ReadRaw(&c, 0));
  EXPECT_EQ(s->GetMessage(), kShortRead);
}

TEST(InStream, ResumesAtSavedOffsetAndSavesOnlyWhenHealthy) {
  OpenRecordFile f(Bytes().Le32(10).Le32(20).Le32(30));
  std::int32_t v = 0;
  f.cursor.nextOffset = 4;
  {
    auto s = f.Stream();
    ASSERT_TRUE(s->ReadLong(v));
    EXPECT_EQ(v, 20);
    s->SavePosition();
    EXPECT_EQ(f.cursor.nextOffset, 8);
    ASSERT_TRUE(s->ReadLong(v));
  }
  EXPECT_EQ(f.cursor.nextOffset, 12);
  {
    auto s = f.Stream();
    EXPECT_FALSE(s->ReadLong(v));
  }
  EXPECT_EQ(f.cursor.nextOffset, 12);
}

TEST(InStream, OffsetBeyondTheEndFailsOnFirstRead) {
  OpenRecordFile f(Bytes().Le32(1), 100);
  {
    auto s = f.Stream();
    std::int32_t v;
    EXPECT_FALSE(s->ReadLong(v));
    EXPECT_EQ(s->GetMessage(), kShortRead);
  }
  EXPECT_EQ(f.cursor.nextOffset, 100);
}

TEST(InStream, DiscardedPositionIsNeverSaved) {
  OpenRecordFile f(Bytes().Le32(1));
  {
    auto s = f.Stream();
    std::int32_t v;
    ASSERT_TRUE(s->ReadLong(v));
    s->DiscardPosition();
  }
  EXPECT_EQ(f.cursor.nextOffset, 0);
}

TEST(InStream, ExpectBytesComparesWithWhatIsLeft) {
  OpenRecordFile f(Bytes().Le32(1).Le32(2).Le32(3));
  auto s = f.Stream();
  std::int32_t v;
  ASSERT_TRUE(s->ReadLong(v));
  EXPECT_TRUE(s->ExpectBytes(0));
  EXPECT_TRUE(s->ExpectBytes(8));
  EXPECT_TRUE(s->IsOk());
  EXPECT_FALSE(s->ExpectBytes(9));
  EXPECT_EQ(s->GetMessage(), kShortRead);
}

TEST(InStream, ExpectBytesRefusesTheLargestClaims) {
  OpenRecordFile f(Bytes().Le32(1));
  auto s = f.Stream();
  EXPECT_FALSE(s->ExpectBytes(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_FALSE(s->IsOk());
}

}  // namespace
