// "next" when an array cannot be made at any point of its reply, for every
// operation's builder: nothing the call made is left behind, and the record
// is read again by the next call.
#include "support/host_failure.h"

#include <gtest/gtest.h>

#include "host.h"
#include "support/mex_call.h"
#include "support/operation_names.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

TEST_P(HostFailure, NextLeavesNothingAndReadsTheRecordAgain) {
  const double op = GetParam();
  const long creations = CountCreations(2, op, "0 next", [&] { CallMex(op, "0 " + path); });
  ASSERT_GT(creations, 0);
  for (const FailureCase& failure : kFailures) {
    for (long n = 0; n < creations; ++n) {
      SCOPED_TRACE(std::string(failure.name) + " at creation " + std::to_string(n));
      CallMex(op, "0 " + path);  // reads the first record
      const MexReply reply = CallFailing(2, op, "0 next", n, failure.failure);
      ExpectFailedAsItShould(reply, failure, "VarneskMatlab");
      EXPECT_EQ(host::LiveArrays(), arraysBefore);
      const MexReply again = CallMex(op, "0 next");
      ASSERT_TRUE(again.record);
      EXPECT_EQ(host::ClassOf(again.record.get()), host::ClassId::Struct) << "the record was lost";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, HostFailure, testing::Range(0, kOperationCount),
                         OperationTestName);

}  // namespace
