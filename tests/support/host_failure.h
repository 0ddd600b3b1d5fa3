// What may happen where a reply makes an array, and how a call must come out
// of it: the host's own error and an interrupt pass through the module
// untouched, the module's own allocation failure is raised as its
// out-of-memory error, a broken precondition (std::logic_error) as its
// internal error with the exception's text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host.h"
#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

struct FailureCase {
  const char* name;
  host::Failure failure;
  const char* passedThrough;  // the host's exception, or null: the module raises
  const char* mnemonic;       // what the module raises, and its text
  const char* text;
};

const FailureCase kFailures[] = {
    {"host error", host::Failure::HostError, "out of memory or dimension too large", "", ""},
    {"interrupt", host::Failure::Interrupt, "interrupt", "", ""},
    {"module's own allocation", host::Failure::BadAlloc, nullptr, ":outOfMemory",
     "Not enough memory to read the record.\n"},
    {"broken precondition", host::Failure::LogicError, nullptr, ":internalError",
     "Internal error of the module: a broken precondition\n"},
};

void ExpectFailedAsItShould(const MexReply& reply, const FailureCase& failure,
                            const char* component) {
  if (failure.passedThrough != nullptr) {
    EXPECT_FALSE(reply.raised) << "the host's exception became a module error";
    EXPECT_EQ(reply.passedThrough, failure.passedThrough);
  } else {
    EXPECT_TRUE(reply.raised);
    EXPECT_EQ(reply.raisedId, std::string(component) + failure.mnemonic);
    EXPECT_EQ(reply.raisedText, failure.text);
  }
}

// Calls the entry point with fresh arguments, the n-th array creation inside
// the call failing as failure says (n = -1: none).
inline MexReply CallFailing(int nlhs, double op, const std::string& text, long n,
                            host::Failure failure = host::Failure::HostError) {
  std::vector<mxArray*> arguments = {DoubleScalar(op), mxCreateString(text.c_str())};
  host::FailArrayCreation(n, failure);
  MexReply reply = CallMexWith(nlhs, arguments);
  host::FailArrayCreation(-1);
  return reply;
}

// How many arrays one call makes, counted by failing ever later creations
// until a call gets through; before is run ahead of each call.
template <typename Before>
long CountCreations(int nlhs, double op, const std::string& text, Before before) {
  for (long n = 0;; ++n) {
    before();
    std::vector<mxArray*> arguments = {DoubleScalar(op), mxCreateString(text.c_str())};
    host::FailArrayCreation(n);
    CallMexWith(nlhs, arguments);
    const bool gotThrough = host::ArrayCreationFailurePending();
    host::FailArrayCreation(-1);
    if (gotThrough) return n;
  }
}

// A file of two records of the operation that parameterises the test; the
// arrays and string copies alive before it must be all that is left after.
class HostFailure : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const auto record = SampleRecord(GetParam());
    std::vector<std::uint8_t> bytes = record;
    bytes.insert(bytes.end(), record.begin(), record.end());
    path = dir.Write("two.bin", bytes);
    arraysBefore = host::LiveArrays();
  }
  void TearDown() override {
    host::FailArrayCreation(-1);
    EXPECT_EQ(host::LiveArrays(), arraysBefore);
    EXPECT_EQ(host::LiveStringCopies(), 0u);
  }
  TempDir dir;
  std::string path;
  std::size_t arraysBefore = 0;
};
