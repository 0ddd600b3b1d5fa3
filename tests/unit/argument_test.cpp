// What only the test host can show of the five entry points' arguments: a
// host that cannot copy a text (mxArrayToString gives null), a broken
// precondition in the module's own code, texts longer than any fixed buffer,
// and sparse scalars read as MATLAB lays them out. Nothing is left behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host.h"
#include "support/entry_points.h"
#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

class Arguments : public testing::Test {
 protected:
  void SetUp() override {
    path = dir.Write("one.bin", SampleRecord(0));
    arraysBefore = host::LiveArrays();
  }
  void TearDown() override {
    host::FailStringCopy(-1);
    host::FailArrayCreation(-1);
    EXPECT_EQ(host::LiveStringCopies(), 0u) << "a string copy was not freed";
    EXPECT_EQ(host::LiveArrays(), arraysBefore) << "an array was created and left behind";
  }
  const EntryPoint& Entry(const char* name) const {
    for (const EntryPoint& entry : EntryPoints())
      if (std::string(entry.name) == name) return entry;
    throw std::logic_error("no entry point " + std::string(name));
  }
  // A call that reads (or, for the writer, writes) one record of operation 0.
  std::vector<mxArray*> GoodArguments(const EntryPoint& entry) const {
    if (entry.function == VarneskMatlab_mexFunction)
      return {DoubleScalar(0), mxCreateString(("0 " + path).c_str())};
    if (entry.function == VarneskMatlabWrite_mexFunction) {
      const char* names[] = {"Temperature", "Time", "e"};
      mxArray* record = mxCreateStructMatrix(1, 1, 3, names);
      mxSetFieldByNumber(record, 0, 0, DoubleScalar(20));
      mxSetFieldByNumber(record, 0, 1, DoubleScalar(1));
      mxSetFieldByNumber(record, 0, 2, host::MakeTyped(host::ClassId::Double, {1, 2}, {1, 2}));
      return {DoubleScalar(0), mxCreateString(dir.PathOf("out.bin").c_str()), record,
              mxCreateString("append")};
    }
    return {DoubleScalar(0), mxCreateString(path.c_str())};
  }
  MexReply Call(const EntryPoint& entry, std::vector<mxArray*> arguments) const {
    return CallFunctionWith(entry.function, entry.outputs, std::move(arguments));
  }

  TempDir dir;
  std::string path;
  std::size_t arraysBefore = 0;
};

TEST_F(Arguments, EveryEntryPointAnswersTheGoodCall) {
  for (const EntryPoint& entry : EntryPoints()) {
    const MexReply reply = Call(entry, GoodArguments(entry));
    EXPECT_FALSE(reply.raised) << entry.name << ": " << reply.raisedText;
    EXPECT_TRUE(reply.record) << entry.name;
  }
}

// Every text an entry point copies, failing in turn: the call raises its
// out-of-memory error, never reads the null and holds nothing.
TEST_F(Arguments, ATextTheHostCannotCopyRaisesOutOfMemory) {
  for (const EntryPoint& entry : EntryPoints()) {
    for (long n = 0;; ++n) {
      SCOPED_TRACE(std::string(entry.name) + ", copy " + std::to_string(n));
      host::FailStringCopy(n);
      const MexReply reply = Call(entry, GoodArguments(entry));
      const bool failed = !host::StringCopyFailurePending();
      host::FailStringCopy(-1);
      if (!failed) {
        EXPECT_FALSE(reply.raised) << reply.raisedText;
        EXPECT_GT(n, 0) << "the call copies no text";
        break;
      }
      ASSERT_TRUE(reply.raised);
      EXPECT_EQ(reply.raisedId, std::string(entry.component) + ":outOfMemory");
    }
  }
}

// A broken precondition where the call makes its first array: raised as
// the internal error with the exception's text, nothing left behind.
TEST_F(Arguments, ABrokenPreconditionIsRaisedAsAnInternalError) {
  for (const EntryPoint& entry : EntryPoints()) {
    SCOPED_TRACE(entry.name);
    std::vector<mxArray*> arguments = GoodArguments(entry);
    host::FailArrayCreation(0, host::Failure::LogicError);
    const MexReply reply = Call(entry, arguments);
    host::FailArrayCreation(-1);
    ASSERT_TRUE(reply.raised);
    EXPECT_EQ(reply.raisedId, std::string(entry.component) + ":internalError");
    EXPECT_EQ(reply.raisedText, "Internal error of the module: a broken precondition\n");
  }
}

TEST_F(Arguments, ALongTextIsRaisedWhole) {
  const std::string name(5000, 'x');
  for (const char* function :
       {"VarneskMatlabReadAll", "VarneskMatlabReadColumns", "VarneskMatlabIndex"}) {
    const EntryPoint& entry = Entry(function);
    std::vector<mxArray*> arguments = GoodArguments(entry);
    arguments.push_back(mxCreateString(name.c_str()));
    arguments.push_back(DoubleScalar(1));
    const MexReply reply = Call(entry, arguments);
    ASSERT_TRUE(reply.raised);
    EXPECT_EQ(reply.raisedId, std::string(function) + ":unknownOption");
    EXPECT_NE(reply.raisedText.find("'" + name + "'"), std::string::npos) << function;
  }
  // The system's reason after a long path.
  const EntryPoint& write = Entry("VarneskMatlabWrite");
  std::vector<mxArray*> arguments = GoodArguments(write);
  const std::string missing = dir.PathOf(std::string(3000, 'd')) + "/out.bin";
  mxDestroyArray(arguments[1]);
  arguments[1] = mxCreateString(missing.c_str());
  const MexReply reply = Call(write, arguments);
  ASSERT_TRUE(reply.raised);
  EXPECT_EQ(reply.raisedId, "VarneskMatlab:write:cannotOpen");
  EXPECT_NE(reply.raisedText.find(missing), std::string::npos);
  EXPECT_GT(reply.raisedText.size(), missing.size() + 10) << "no reason after the path";
}

// An empty row in the class the record keeps it in (no samples, int16) has
// no storage: the writer copies nothing from it (a sanitized run shows any
// copy from a null pointer), and writes the record.
TEST_F(Arguments, AnEmptyRowWithoutStorageWrites) {
  const EntryPoint& write = Entry("VarneskMatlabWrite");
  std::vector<mxArray*> arguments = GoodArguments(write);
  mxSetFieldByNumber(arguments[2], 0, 2, host::MakeTyped(host::ClassId::Int16, {1, 0}, {}));
  const MexReply reply = Call(write, arguments);
  EXPECT_FALSE(reply.raised) << reply.raisedText;
}

// A sparse scalar holds a value only when it is not zero: Jc says whether.
TEST_F(Arguments, ASparseOperationIndexIsReadAsItsValue) {
  const std::string bytes = "0 " + path;
  const MexReply nine =
      CallFunctionWith(VarneskMatlab_mexFunction, 2,
                       {host::MakeSparse(1, 1, {{0, 0, 9.0}}), mxCreateString(bytes.c_str())});
  EXPECT_EQ(nine.raisedText, "Unknown operation 9\n");
  const MexReply zero = CallFunctionWith(
      VarneskMatlab_mexFunction, 2, {host::MakeSparse(1, 1, {}), mxCreateString(bytes.c_str())});
  ASSERT_TRUE(zero.record);
  EXPECT_EQ(host::ClassOf(zero.record.get()), host::ClassId::Struct);
  const MexReply all = CallFunctionWith(VarneskMatlabReadAll_mexFunction, 4,
                                        {host::MakeSparse(1, 1, {}), mxCreateString(path.c_str())});
  ASSERT_TRUE(all.record);
  EXPECT_EQ(host::Columns(all.record.get()), 1u);
}

}  // namespace
