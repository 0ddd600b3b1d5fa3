// VarneskMatlabReadAll when an array cannot be made at any point of its
// reply, for every operation's builder: nothing the call made is left behind.
#include <gtest/gtest.h>

#include "host.h"
#include "support/host_failure.h"
#include "support/mex_call.h"
#include "support/operation_names.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

TEST_P(HostFailure, ReadAllLeavesNothingBehind) {
  const long creations = CountCreations(4, GetParam(), path, [] {});
  ASSERT_GT(creations, 0);
  for (const FailureCase& failure : kFailures) {
    for (long n = 0; n < creations; ++n) {
      SCOPED_TRACE(std::string(failure.name) + " at creation " + std::to_string(n));
      const MexReply reply = CallFailing(4, GetParam(), path, n, failure.failure);
      ExpectFailedAsItShould(reply, failure, "VarneskMatlabReadAll");
      EXPECT_EQ(host::LiveArrays(), arraysBefore);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, HostFailure, testing::Range(0, kOperationCount),
                         OperationTestName);

}  // namespace
