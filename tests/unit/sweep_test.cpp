// Sweeps over a valid record of every operation in every version, through the
// gateway: every
// proper prefix is a short read that keeps the slot at the record, and every
// corrupted byte gives either a record or the reply convention, never a crash
// or a raised error.
#include <gtest/gtest.h>

#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

class Sweep : public testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override { arraysBefore = host::LiveArrays(); }
  void TearDown() override {
    CallMex(0, "0 " + dir.PathOf("none"));
    EXPECT_EQ(host::LiveArrays(), arraysBefore);
    EXPECT_EQ(host::LiveStringCopies(), 0u);
  }
  TempDir dir;
  std::size_t arraysBefore = 0;
};

TEST_P(Sweep, EveryProperPrefixIsRetriedWholeOnceCompleted) {
  const int op = GetParam().op;
  const std::vector<std::uint8_t>& record = GetParam().bytes;
  const MexReply reference = CallMex(op, "0 " + dir.Write("whole.bin", record));
  ASSERT_EQ(host::ClassOf(reference.record.get()), host::ClassId::Struct);

  for (std::size_t n = 0; n < record.size(); ++n) {
    const std::string path = dir.Write("prefix.bin", {record.begin(), record.begin() + n});
    const MexReply cut = CallMex(op, "1 " + path);
    ASSERT_FALSE(cut.raised) << n;
    ASSERT_TRUE(cut.RecordIsEmptyText()) << n;
    ASSERT_EQ(cut.ErrorText(), kShortRead) << n;
    ASSERT_EQ(CallMex(op, "1 next").ErrorText(), kShortRead) << n;

    dir.AppendTo("prefix.bin", {record.begin() + n, record.end()});
    const MexReply whole = CallMex(op, "1 next");
    ASSERT_EQ(whole.ErrorText(), "") << n;
    ASSERT_TRUE(host::Equal(whole.record.get(), reference.record.get())) << n;
  }
}

TEST_P(Sweep, EveryCorruptedByteGivesARecordOrAReply) {
  const int op = GetParam().op;
  const std::vector<std::uint8_t>& record = GetParam().bytes;
  int records = 0;
  int rejections = 0;
  for (std::size_t i = 0; i < record.size(); ++i) {
    for (std::uint8_t flip : {0xFF, 0x80, 0x01}) {
      std::vector<std::uint8_t> corrupt = record;
      corrupt[i] ^= flip;
      const std::string path = dir.Write("corrupt.bin", corrupt);
      for (const char* request : {"", "next", "next"}) {
        const MexReply reply = CallMex(op, *request ? std::string("0 next") : "0 " + path);
        ASSERT_FALSE(reply.raised) << i << " " << reply.raisedText;
        ASSERT_TRUE(reply.record);
        if (host::ClassOf(reply.record.get()) == host::ClassId::Struct) {
          ASSERT_EQ(reply.ErrorText(), "");
          ++records;
        } else {
          ASSERT_TRUE(reply.RecordIsEmptyText());
          const std::string text = reply.ErrorText();
          ASSERT_TRUE(text.empty() || text == kShortRead) << text;
          ++rejections;
        }
      }
    }
  }
  // Both outcomes occur, or the sweep did not reach what it means to.
  EXPECT_GT(records, 0);
  EXPECT_GT(rejections, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, Sweep, testing::ValuesIn(SampleRecordsOfEveryVersion()),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           return info.param.name;
                         });

}  // namespace
