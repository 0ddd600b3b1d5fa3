// The gateway through the test host: argument errors, the two file slots, the
// reply convention and the unknown operation.
#include <gtest/gtest.h>

#include <cmath>

#include "host.h"
#include "support/bytes.h"
#include "support/mex_call.h"
#include "support/temp_file.h"

namespace {

class Gateway : public testing::Test {
 protected:
  void SetUp() override {
    arraysBefore = host::LiveArrays();
    // Leave both slots without a file whatever an earlier test did.
    CallMex(0, "0 " + dir.PathOf("missing"));
    CallMex(0, "1 " + dir.PathOf("missing"));
  }
  void TearDown() override {
    EXPECT_EQ(host::LiveStringCopies(), 0u) << "a string copy was not freed";
    EXPECT_EQ(host::LiveArrays(), arraysBefore) << "an array was created and left behind";
  }
  TempDir dir;
  std::size_t arraysBefore = 0;
};

struct ArgumentCase {
  const char* name;
  std::vector<mxArray* (*)()> arguments;
  const char* raised;
  const char* identifier;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

mxArray* Op9() { return DoubleScalar(9); }
mxArray* Next() { return mxCreateString("0 next"); }
mxArray* Int32Op() { return host::MakeNumeric(host::ClassId::Int32, 1, 1); }
mxArray* LogicalOp() { return host::MakeNumeric(host::ClassId::Logical, 1, 1); }
mxArray* RowOp() { return mxCreateDoubleMatrix(1, 2, mxREAL); }
mxArray* EmptyOp() { return mxCreateDoubleMatrix(0, 0, mxREAL); }
mxArray* ColumnOp() { return mxCreateDoubleMatrix(2, 1, mxREAL); }

class ArgumentErrors : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentErrors, AreRaised) {
  std::vector<mxArray*> arguments;
  for (auto make : GetParam().arguments) arguments.push_back(make());
  const MexReply reply = CallMexWith(2, arguments);
  EXPECT_TRUE(reply.raised);
  EXPECT_EQ(reply.raisedText, GetParam().raised);
  EXPECT_EQ(reply.raisedId, GetParam().identifier);
  EXPECT_FALSE(reply.record);
  EXPECT_EQ(host::LiveStringCopies(), 0u);
}

const char* const kTwo = "Expected two parameters: [opIndex, readFunction].\n";
const char* const kDouble = "Parameter must be double type.\n";
const char* const kOne = "Only one parameter supported.\n";
const char* const kCount = "VarneskMatlab:argumentCount";
const char* const kNotDouble = "VarneskMatlab:notDouble";
const char* const kNotScalar = "VarneskMatlab:notScalar";

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentErrors,
    testing::Values(ArgumentCase{"None", {}, kTwo, kCount},
                    ArgumentCase{"One", {Op9}, kTwo, kCount},
                    ArgumentCase{"Three", {Op9, Next, Next}, kTwo, kCount},
                    ArgumentCase{"Int32", {Int32Op, Next}, kDouble, kNotDouble},
                    ArgumentCase{"Logical", {LogicalOp, Next}, kDouble, kNotDouble},
                    ArgumentCase{"Text", {Next, Next}, kDouble, kNotDouble},
                    ArgumentCase{"Row", {RowOp, Next}, kOne, kNotScalar},
                    ArgumentCase{"Column", {ColumnOp, Next}, kOne, kNotScalar},
                    ArgumentCase{"Empty", {EmptyOp, Next}, kOne, kNotScalar}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// MATLAB unloads the module on "clear mex": both slots' files are closed and
// the module answers as on a fresh start.
TEST_F(Gateway, UnloadClosesBothSlotsFiles) {
  const std::string path = dir.Write("f", Bytes().Le32(1).Le32(1).Le16(5).Le16(2500).Le64(9));
  CallMex(0, "0 " + path);
  CallMex(0, "1 " + path);
  ASSERT_TRUE(host::UnloadRegistered());
  host::Unload();
  for (const char* next : {"0 next", "1 next"}) {
    const MexReply reply = CallMex(0, next);
    EXPECT_FALSE(reply.raised);
    EXPECT_TRUE(reply.RecordIsEmptyText()) << next;
    EXPECT_EQ(reply.ErrorText(), "") << next;
  }
  // Opening again after the unload reads from the start.
  EXPECT_EQ(ScalarField(CallMex(0, "0 " + path).record.get(), "Time"), 9);
}

TEST_F(Gateway, RequestThatIsNotTextAnswersEmpty) {
  const MexReply reply = CallMexWith(2, {DoubleScalar(9), DoubleScalar(0)});
  EXPECT_FALSE(reply.raised);
  EXPECT_TRUE(reply.RecordIsEmptyText());
  EXPECT_EQ(reply.ErrorText(), "");
}

TEST_F(Gateway, InvalidSlotCharacter) {
  for (const char* request : {"2 next", "x", "", " 0next"}) {
    const MexReply reply = CallMex(9, request);
    EXPECT_FALSE(reply.raised) << request;
    EXPECT_TRUE(reply.RecordIsEmptyText());
    EXPECT_EQ(reply.ErrorText(), "Invalid index") << request;
  }
}

TEST_F(Gateway, InvalidSlotLeavesTheOpenSlotAlone) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  CallMex(9, "0 " + path);
  CallMex(9, "5 " + path);
  // The file is still open: the unknown operation is only reported with a stream.
  EXPECT_TRUE(CallMex(9, "0 next").raised);
}

TEST_F(Gateway, UnopenablePathReplies) {
  const std::string path = dir.PathOf("does-not-exist");
  const MexReply reply = CallMex(9, "0 " + path);
  EXPECT_FALSE(reply.raised);
  EXPECT_TRUE(reply.RecordIsEmptyText());
  EXPECT_EQ(reply.ErrorText(), "Unable to open " + path);
  EXPECT_EQ(reply.printed, "");
}

TEST_F(Gateway, TwoOrOneCharacterRequestHasAnEmptyPath) {
  for (const char* request : {"0 ", "1", "0x"}) {
    const MexReply reply = CallMex(9, request);
    EXPECT_EQ(reply.ErrorText(), "Unable to open ") << request;
  }
}

TEST_F(Gateway, NextWithoutAFileAnswersEmpty) {
  for (const char* request : {"0 next", "1 next"}) {
    const MexReply reply = CallMex(9, request);
    EXPECT_FALSE(reply.raised);
    EXPECT_TRUE(reply.RecordIsEmptyText());
    EXPECT_EQ(reply.ErrorText(), "");
  }
}

TEST_F(Gateway, UnknownOperationIsRaisedOnlyWithAStream) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  const MexReply opened = CallMex(9, "0 " + path);
  EXPECT_EQ(opened.printed, "Opened " + path + "\n");
  EXPECT_TRUE(opened.raised);
  EXPECT_EQ(opened.raisedText, "Unknown operation 9\n");
  EXPECT_EQ(opened.raisedId, "VarneskMatlab:unknownOperation");
  for (double op : {7.0, -1.0, 1e10, -1e10}) {
    const MexReply next = CallMex(op, "0 next");
    EXPECT_TRUE(next.raised) << op;
    EXPECT_EQ(next.raisedText.rfind("Unknown operation ", 0), 0u);
  }
  EXPECT_EQ(CallMex(7, "0 next").raisedText, "Unknown operation 7\n");
  EXPECT_EQ(CallMex(-1, "0 next").raisedText, "Unknown operation -1\n");
  EXPECT_EQ(CallMex(7.9, "0 next").raisedText, "Unknown operation 7\n");
  EXPECT_EQ(CallMex(-1.5, "0 next").raisedText, "Unknown operation -1\n");
}

TEST_F(Gateway, NanAndInfinityNameNoRecord) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  CallMex(9, "0 " + path);
  for (double op : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    const MexReply reply = CallMex(op, "0 next");
    EXPECT_TRUE(reply.raised);
    EXPECT_EQ(reply.raisedText.rfind("Unknown operation ", 0), 0u);
  }
}

TEST_F(Gateway, ComplexOperationIndexIsDispatchedByItsRealPart) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  const MexReply reply =
      CallMexWith(2, {host::MakeComplexScalar(8.5, 3), mxCreateString(("0 " + path).c_str())});
  EXPECT_EQ(reply.raisedText, "Unknown operation 8\n");
}

TEST_F(Gateway, SecondCharacterIsNeverExamined) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  for (const char* separator : {" ", ":", "q", "0"}) {
    const MexReply reply = CallMex(9, std::string("1") + separator + path);
    EXPECT_EQ(reply.printed, "Opened " + path + "\n") << separator;
  }
}

// "next" is the slot's character, any one character, then "next", as the
// text's characters read in column order; a NUL inside makes the text a path
// that names no file.
TEST_F(Gateway, NextIsTheSlotAnyCharacterAndNext) {
  Bytes records;
  for (int time = 1; time <= 4; ++time) records.Le32(1).Le32(1).Le16(5).Le16(2500).Le64(time);
  const std::string path = dir.Write("f", records);
  CallMex(0, "1 " + path);
  double time = 2;
  for (const std::vector<std::string>& rows :
       std::vector<std::vector<std::string>>{{"1:next"}, {"1\xE9next"}, {"1nx", "\tet"}}) {
    const MexReply reply = CallMexWith(2, {DoubleScalar(0), host::MakeCharMatrix(rows)});
    ASSERT_FALSE(reply.raised) << rows[0];
    EXPECT_EQ(ScalarField(reply.record.get(), "Time"), time++) << rows[0];
  }
  CallMex(0, "1 " + path);
  const MexReply withNul =
      CallMexWith(2, {DoubleScalar(0), host::MakeCharMatrix({std::string("1 ne\0t", 6)})});
  EXPECT_TRUE(withNul.RecordIsEmptyText());
  EXPECT_EQ(withNul.ErrorText(), "Unable to open ne");
  EXPECT_EQ(CallMex(0, "1 next").ErrorText(), "") << "the slot's file was closed";
  EXPECT_TRUE(CallMex(0, "1 next").RecordIsEmptyText());
}

TEST_F(Gateway, NextIsCaseSensitiveAndMustEndTheText) {
  for (const char* request : {"0 Next", "0 next ", "0 nex"}) {
    const MexReply reply = CallMex(9, request);
    EXPECT_EQ(reply.ErrorText(), std::string("Unable to open ") + (request + 2)) << request;
  }
}

TEST_F(Gateway, FailedOpenClosesThePreviousFile) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  CallMex(9, "1 " + path);
  CallMex(9, "1 " + dir.PathOf("missing"));
  const MexReply next = CallMex(9, "1 next");
  EXPECT_FALSE(next.raised);
  EXPECT_EQ(next.ErrorText(), "");
}

TEST_F(Gateway, SlotsAreIndependent) {
  const std::string path = dir.Write("f", Bytes().Le32(1));
  CallMex(9, "0 " + path);
  CallMex(9, "1 " + dir.PathOf("missing"));
  EXPECT_TRUE(CallMex(9, "0 next").raised);
  EXPECT_FALSE(CallMex(9, "1 next").raised);
}

TEST_F(Gateway, OneOutputSetsOnlyTheFirst) {
  for (int nlhs : {0, 1}) {
    const MexReply reply = CallMex(9, "0 " + dir.PathOf("missing"), nlhs);
    EXPECT_TRUE(reply.RecordIsEmptyText());
    EXPECT_FALSE(reply.errorText);
  }
}

}  // namespace
