// Fat, colour and combined analysis results: magics, size checks before any
// allocation, truncated images, the combined record's time, and MATLAB forms.
#include "records/analysis_result.h"

#include <gtest/gtest.h>

#include <chrono>

#include "mex/record_struct.h"
#include "support/analysis_bytes.h"
#include "support/file_stream_fixture.h"
#include "support/memory_out_stream.h"
#include "support/mex_call.h"
#include "support/reject_case.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

struct ReadOutcome {
  bool ok;
  std::string message;
  std::int64_t savedOffset;
};

template <typename Record>
ReadOutcome ReadOnce(const std::vector<std::uint8_t>& file, Record& r) {
  OpenRecordFile f(file);
  std::string message;
  const bool ok = f.ReadRecord(r, &message);
  return {ok, message, f.cursor.nextOffset};
}

TEST(AnalysisResult, ReadsTimeValueAndImageRows) {
  CFatAnalysisResult r;
  const Bytes file = ResultBytes(kFatMagic, -1, 0.5, 3, 2, Counting(6));
  const ReadOutcome out = ReadOnce(file, r);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.savedOffset, 28 + 24);
  EXPECT_EQ(r.time, -1);
  EXPECT_EQ(r.value, 0.5);
  ASSERT_EQ(r.result.width(), 3);
  ASSERT_EQ(r.result.height(), 2);
  EXPECT_EQ(r.result[1][0], 4.0f);
  EXPECT_EQ(Encode(r), file.vec());
}

class AnalysisRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(AnalysisRejects, WithoutAMessage) {
  CFatAnalysisResult r;
  const ReadOutcome out = ReadOnce(GetParam().file, r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.savedOffset, GetParam().consumed);
  EXPECT_EQ(r.result.width(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AnalysisRejects,
    testing::Values(RejectCase{"ColourMagic", ResultBytes(kColorMagic, 1, 2, 1, 1, {1}), 4},
                    RejectCase{"CombinedMagic", ResultBytes(kCombinedMagic, 1, 2, 1, 1, {1}), 4},
                    RejectCase{"WidthZero", ResultBytes(kFatMagic, 1, 2, 0, 1, {1}), 28},
                    RejectCase{"HeightNegative", ResultBytes(kFatMagic, 1, 2, 1, -1, {1}), 28},
                    RejectCase{"WidthMin", ResultBytes(kFatMagic, 1, 2, INT32_MIN, 5, {}), 28}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// The size check sees the missing bytes before any row is read, so the image
// is never resized for pixels the file does not hold.
TEST(AnalysisResult, FileEndingInsideRowOneFailsBeforeTheImageIsResized) {
  CColorAnalysisResult r;
  const ReadOutcome out = ReadOnce(ResultBytes(kColorMagic, 1, 2, 3, 2, Counting(4)), r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, kShortRead);
  EXPECT_EQ(out.savedOffset, 0);
  EXPECT_EQ(r.result.width(), 0);
}

TEST(AnalysisResult, ExactlyEnoughPixelsSucceedsOneByteLessFails) {
  const std::vector<std::uint8_t> whole = ResultBytes(kFatMagic, 1, 2, 4, 3, Counting(12));
  CFatAnalysisResult r;
  EXPECT_TRUE(ReadOnce(whole, r).ok);
  CFatAnalysisResult cut;
  const ReadOutcome out = ReadOnce({whole.begin(), whole.end() - 1}, cut);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, kShortRead);
}

// Claims the file cannot fill fail at once with the stream's message, before
// the image is resized.
TEST(AnalysisResult, OversizedClaimsFailFastWithoutAllocating) {
  const std::pair<std::int32_t, std::int32_t> claims[] = {
      {100000, 100000}, {INT32_MAX, INT32_MAX}, {65536, 32768}, {1000, 1000}, {1, 2}};
  for (const auto& [width, height] : claims) {
    CFatAnalysisResult r;
    const auto start = std::chrono::steady_clock::now();
    const ReadOutcome out = ReadOnce(ResultBytes(kFatMagic, 1, 2, width, height, {1}), r);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(out.ok) << width << "x" << height;
    EXPECT_EQ(out.message, kShortRead);
    EXPECT_EQ(out.savedOffset, 0);
    EXPECT_EQ(r.result.width(), 0) << "the image was resized for " << width << "x" << height;
    EXPECT_LT(elapsed, std::chrono::seconds(5));
  }
}

TEST(AnalysisResult, FreshResultWrittenAndReadBackFailsAtTheWidth) {
  const std::vector<std::uint8_t> bytes = Encode(CFatAnalysisResult());
  EXPECT_EQ(bytes.size(), 28u);
  CFatAnalysisResult r;
  const ReadOutcome out = ReadOnce(bytes, r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.savedOffset, 28);
}

TEST(AnalysisResult, ReadAgainWithTheSameSizeKeepsTheStorage) {
  const Bytes file = Bytes()
                         .Append(ResultBytes(kFatMagic, 1, 2, 2, 2, Counting(4)))
                         .Append(ResultBytes(kFatMagic, 3, 4, 2, 2, {9, 8, 7, 6}));
  OpenRecordFile f(file);
  CFatAnalysisResult r;
  ASSERT_TRUE(f.ReadRecord(r));
  const float* storage = r.result.data();
  ASSERT_TRUE(f.ReadRecord(r));
  EXPECT_EQ(r.result.data(), storage);
  EXPECT_EQ(r.result[1][1], 6.0f);
}

Bytes Combined(const Bytes& fat, const Bytes& color, std::int64_t time) {
  return Bytes().Le32(kCombinedMagic).Append(fat).Append(color).Le64(time);
}

TEST(CombinedResult, ReadsFatColourThenTimeAndWritesTheSame) {
  const Bytes file = Combined(ResultBytes(kFatMagic, 10, 0.25, 2, 1, {1, 2}),
                              ResultBytes(kColorMagic, 20, 0.75, 1, 3, {3, 4, 5}), 30);
  CFatAndColorAnalysisResult r;
  ASSERT_TRUE(ReadOnce(file, r).ok);
  EXPECT_EQ(r.fat.time, 10);
  EXPECT_EQ(r.color.value, 0.75);
  EXPECT_EQ(r.color.result.height(), 3);
  EXPECT_EQ(r.time, 30);
  EXPECT_EQ(Encode(r), file.vec());
}

TEST(CombinedResult, FailedFatPartStillConsumesTheTime) {
  // The fat part carries the colour magic: 4 + 4 bytes, then 8 taken as the time.
  const Bytes file = Combined(ResultBytes(kColorMagic, 10, 0.25, 2, 1, {1, 2}),
                              ResultBytes(kColorMagic, 20, 0.75, 1, 1, {3}), 30);
  CFatAndColorAnalysisResult r;
  const ReadOutcome out = ReadOnce(file, r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "");
  EXPECT_EQ(out.savedOffset, 16);
  EXPECT_EQ(r.time, 10);
  EXPECT_EQ(r.color.time, 0);
}

TEST(CombinedResult, WrongMagicReadsNothingMore) {
  CFatAndColorAnalysisResult r;
  const ReadOutcome out = ReadOnce(ResultBytes(kFatMagic, 1, 2, 1, 1, {1}), r);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.savedOffset, 4);
}

TEST(CombinedResult, WriteStillWritesTheTimeAfterAFailedPart) {
  CFatAndColorAnalysisResult r;
  r.fat.result.resize(1, 1);
  r.color.result.resize(1, 1);
  r.time = 77;
  // Magic, the fat part's six writes, then the colour part's magic fails.
  MemoryOutStream out;
  out.failingOperation = 7;
  EXPECT_FALSE(r.Write(out));
  ASSERT_EQ(out.bytes.size(), 4u + 32u + 8u);
  EXPECT_EQ(out.bytes[36], 77);
}

TEST(AnalysisMatlab, StructsThroughTheGateway) {
  TempDir dir;
  const std::string fat = dir.Write("fat.bin", ResultBytes(kFatMagic, -1, 0.5, 3, 2, Counting(6)));
  MexReply six = CallMex(6, "0 " + fat);
  const mxArray* s = six.record.get();
  ASSERT_EQ(host::ClassOf(s), host::ClassId::Struct);
  EXPECT_EQ(FieldsOf(s), (std::vector<std::string>{"Time", "FatValue", "FatResult"}));
  EXPECT_EQ(ScalarField(s, "Time"), -1);
  EXPECT_EQ(ScalarField(s, "FatValue"), 0.5);
  const mxArray* image = host::Field(s, "FatResult");
  EXPECT_EQ(host::Rows(image), 2u);
  EXPECT_EQ(host::Columns(image), 3u);
  EXPECT_EQ(host::RealValues(image), (std::vector<double>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(CallMex(5, "0 " + fat).ErrorText(), "");
  EXPECT_TRUE(CallMex(5, "0 " + fat).RecordIsEmptyText());

  const std::string both =
      dir.Write("both.bin", Combined(ResultBytes(kFatMagic, 10, 1, 1, 1, {1}),
                                     ResultBytes(kColorMagic, 20, 2, 1, 1, {2}), 30));
  MexReply one = CallMex(1, "1 " + both);
  s = one.record.get();
  ASSERT_EQ(host::ClassOf(s), host::ClassId::Struct);
  EXPECT_EQ(FieldsOf(s), (std::vector<std::string>{"Time", "ColorAnalysis", "FatAnalysis"}));
  EXPECT_EQ(ScalarField(s, "Time"), 30);
  EXPECT_EQ(FieldsOf(host::Field(s, "ColorAnalysis")),
            (std::vector<std::string>{"Time", "ColorValue", "ColorResult"}));
  EXPECT_EQ(ScalarField(host::Field(s, "ColorAnalysis"), "Time"), 20);
  EXPECT_EQ(ScalarField(host::Field(s, "FatAnalysis"), "FatValue"), 1);
}

TEST(AnalysisMatlab, OversizedClaimRepliesWithTheStreamsMessage) {
  TempDir dir;
  const std::string path = dir.Write("huge.bin", ResultBytes(kFatMagic, 1, 2, 100000, 100000, {}));
  MexReply reply = CallMex(6, "0 " + path);
  EXPECT_FALSE(reply.raised);
  EXPECT_TRUE(reply.RecordIsEmptyText());
  EXPECT_EQ(reply.ErrorText(), kShortRead);
}

}  // namespace
