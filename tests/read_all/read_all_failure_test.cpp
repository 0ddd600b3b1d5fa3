// VarneskMatlabReadAll when an array cannot be made at any point of its
// reply, for every operation's builder: nothing the call made is left behind.
#include <gtest/gtest.h>

#include "host.h"
#include "support/host_failure.h"
#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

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

INSTANTIATE_TEST_SUITE_P(Operations, HostFailure, testing::Range(0, kOperationCount));

}  // namespace
