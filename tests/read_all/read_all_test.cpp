// VarneskMatlabReadAll through the test host: where reading stops, what it
// answers there, resuming from endOffset, and its argument errors.
#include <gtest/gtest.h>

#include <cmath>

#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

const char* const kShortRead = "Incorrect character count returned";

struct ReadAllReply {
  MexReply reply;
  std::size_t Count() const { return host::Columns(reply.record.get()); }
  double EndOffset() const { return host::RealValues(reply.third.get())[0]; }
  std::string ErrorText() const { return reply.ErrorText(); }
};

ReadAllReply ReadAll(double op, const std::string& path, std::vector<double> more = {}) {
  std::vector<mxArray*> arguments = {DoubleScalar(op), mxCreateString(path.c_str())};
  for (double v : more) arguments.push_back(DoubleScalar(v));
  return {CallMexWith(3, arguments)};
}

class ReadAllTest : public testing::Test {
 protected:
  void SetUp() override { arraysBefore = host::LiveArrays(); }
  void TearDown() override {
    EXPECT_EQ(host::LiveArrays(), arraysBefore);
    EXPECT_EQ(host::LiveStringCopies(), 0u);
  }
  // n copies of op's sample record.
  std::string File(int op, int n, const std::vector<std::uint8_t>& tail = {}) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < n; ++i) {
      const auto record = SampleRecord(op);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return dir.Write("records.bin", bytes);
  }
  std::size_t arraysBefore = 0;
  TempDir dir;
};

TEST_F(ReadAllTest, ReadsEveryRecordToACleanEnd) {
  for (int op = 0; op < kOperationCount; ++op) {
    const ReadAllReply all = ReadAll(op, File(op, 3));
    ASSERT_FALSE(all.reply.raised) << op;
    EXPECT_EQ(host::ClassOf(all.reply.record.get()), host::ClassId::Struct);
    EXPECT_EQ(host::Rows(all.reply.record.get()), 1u);
    EXPECT_EQ(all.Count(), 3u) << op;
    EXPECT_EQ(all.ErrorText(), "");
    EXPECT_EQ(all.EndOffset(), 3.0 * SampleRecord(op).size());
    EXPECT_TRUE(
        host::Equal(host::Field(all.reply.record.get(), FieldsOf(all.reply.record.get())[0], 0),
                    host::Field(all.reply.record.get(), FieldsOf(all.reply.record.get())[0], 2)));
  }
}

TEST_F(ReadAllTest, EmptyFileGivesNoRecordsWithTheFields) {
  const ReadAllReply all = ReadAll(0, File(0, 0));
  EXPECT_EQ(all.Count(), 0u);
  EXPECT_EQ(FieldsOf(all.reply.record.get()),
            (std::vector<std::string>{"Temperature", "Time", "e"}));
  EXPECT_EQ(all.ErrorText(), "");
  EXPECT_EQ(all.EndOffset(), 0);
}

TEST_F(ReadAllTest, StopsAtATruncatedRecordWhereItStarts) {
  const std::size_t size = SampleRecord(6).size();
  const ReadAllReply all = ReadAll(6, File(6, 2, {0x01, 0x00}));
  EXPECT_EQ(all.Count(), 2u);
  EXPECT_EQ(all.ErrorText(), kShortRead);
  EXPECT_EQ(all.EndOffset(), 2.0 * size);
}

TEST_F(ReadAllTest, StopsAtARejectedRecordWhereItStarts) {
  // Two datasets, then one of version 7: rejected, with no message.
  std::vector<std::uint8_t> rejected = SampleRecord(0);
  rejected[0] = 7;
  const std::string path = File(0, 2, rejected);
  const ReadAllReply all = ReadAll(0, path);
  EXPECT_EQ(all.Count(), 2u);
  EXPECT_EQ(all.ErrorText(), "");
  EXPECT_EQ(all.EndOffset(), 2.0 * SampleRecord(0).size());
}

TEST_F(ReadAllTest, MaxRecordsAndResumingFromEndOffset) {
  const std::string path = File(4, 5);
  const ReadAllReply first = ReadAll(4, path, {0, 2});
  EXPECT_EQ(first.Count(), 2u);
  EXPECT_EQ(first.ErrorText(), "");
  const ReadAllReply rest = ReadAll(4, path, {first.EndOffset(), HUGE_VAL});
  EXPECT_EQ(rest.Count(), 3u);
  EXPECT_EQ(rest.EndOffset(), 5.0 * SampleRecord(4).size());
  EXPECT_EQ(ReadAll(4, path, {0, 0}).Count(), 0u);
}

TEST_F(ReadAllTest, StartBeyondTheEndIsAShortRead) {
  const ReadAllReply all = ReadAll(0, File(0, 1), {1000});
  EXPECT_EQ(all.Count(), 0u);
  EXPECT_EQ(all.ErrorText(), kShortRead);
  EXPECT_EQ(all.EndOffset(), 1000);
}

TEST_F(ReadAllTest, UnopenablePath) {
  const std::string path = dir.PathOf("missing.bin");
  const ReadAllReply all = ReadAll(2, path);
  EXPECT_FALSE(all.reply.raised);
  EXPECT_EQ(all.Count(), 0u);
  EXPECT_EQ(FieldsOf(all.reply.record.get()).size(), 7u);
  EXPECT_EQ(all.ErrorText(), "Unable to open " + path);
}

TEST_F(ReadAllTest, ArgumentErrorsAreRaised) {
  const std::string path = File(0, 1);
  struct Case {
    std::vector<mxArray*> arguments;
    const char* starts;
  };
  std::vector<Case> cases;
  cases.push_back({{DoubleScalar(0)}, "Expected two to four parameters"});
  cases.push_back({{host::MakeNumeric(host::ClassId::Int32, 1, 1), mxCreateString(path.c_str())},
                   "Parameter must be double type."});
  cases.push_back({{DoubleScalar(0), DoubleScalar(1)}, "The path must be a character row."});
  cases.push_back(
      {{DoubleScalar(0), mxCreateString(path.c_str()), DoubleScalar(-1)}, "startOffset must be"});
  cases.push_back(
      {{DoubleScalar(0), mxCreateString(path.c_str()), DoubleScalar(1.5)}, "startOffset must be"});
  cases.push_back(
      {{DoubleScalar(0), mxCreateString(path.c_str()), DoubleScalar(0), DoubleScalar(std::nan(""))},
       "maxRecords must be"});
  cases.push_back({{DoubleScalar(9), mxCreateString(path.c_str())}, "Unknown operation 9"});
  for (Case& c : cases) {
    const MexReply reply = CallMexWith(3, c.arguments);
    EXPECT_TRUE(reply.raised) << c.starts;
    EXPECT_EQ(reply.raisedText.rfind(c.starts, 0), 0u) << reply.raisedText;
  }
}

}  // namespace
