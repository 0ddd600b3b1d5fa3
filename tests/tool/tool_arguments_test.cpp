// The tool takes a file name beyond ASCII as it is given: UTF-8 on Linux,
// from the UTF-16 command line on Windows, where main's argv holds the ANSI
// code page's bytes and cannot name such a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stream/file_access.h"
#include "support/sample_records.h"
#include "support/temp_file.h"
#include "support/test_platform.h"

namespace {

TEST(ToolArguments, AFileNameBeyondAsciiOpens) {
  const TempDir dir;
  // Not through std::filesystem: on Windows its narrow strings are ANSI too.
  const std::string path = dir.Path() + "/caf\xc3\xa9-\xe2\x88\x91-\xe6\x97\xa5.bin";
  std::FILE* file = nullptr;
  std::string reason;
  ASSERT_EQ(file_access::CreateExclusive(path, false, file, reason),
            file_access::OpenOutcome::Opened)
      << reason;
  const std::vector<std::uint8_t> record = SampleRecord(0);
  ASSERT_EQ(std::fwrite(record.data(), record.size(), 1, file), 1u);
  ASSERT_EQ(std::fclose(file), 0);
  EXPECT_EQ(test_platform::RunProgram(VARNESK_TOOL_FILE, {"dump", "--op", "0", path}), 0);
  EXPECT_EQ(test_platform::RunProgram(VARNESK_TOOL_FILE, {"info", "--op", "0", path}), 0);
  // The exit code says when it cannot: a name one character longer.
  EXPECT_EQ(test_platform::RunProgram(VARNESK_TOOL_FILE, {"dump", "--op", "0", path + "x"}), 1);
  // The file is there by the name it was given (the folder goes with dir).
  file_access::FileIdentity identity;
  EXPECT_TRUE(file_access::IdentityAt(path.c_str(), identity));
}

}  // namespace
