// Drives mexFunction through the test host with arbitrary files: the first
// byte picks the operation, the rest is the file, opened with a path request
// and walked with "next". Every reply must follow the reply convention and
// every array the module created must reach its outputs.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/mex_call.h"

namespace {

constexpr int kOperationCount = 7;
constexpr int kMaxCallsPerInput = 8;

int InputFile() {
  static const int fd = memfd_create("varnesk-fuzz-input", 0);
  return fd;
}

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// True while the walk may go on.
bool CheckReply(const MexReply& reply) {
  Check(!reply.raised, "a record file made the gateway raise an error");
  Check(static_cast<bool>(reply.record), "no first output");
  if (host::ClassOf(reply.record.get()) == host::ClassId::Struct) {
    Check(reply.ErrorText().empty(), "a record came with an error text");
    return true;
  }
  Check(reply.RecordIsEmptyText(), "the first output is neither a record nor empty");
  const std::string text = reply.ErrorText();
  Check(text.empty() || text == "Incorrect character count returned", "unexpected error text");
  return text.empty();  // a rejected value moves on; a short read stays put
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int fd = InputFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  if (size > 1 && pwrite(fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) std::abort();

  const double op = data[0] % kOperationCount;
  const std::size_t arraysBefore = host::LiveArrays();
  {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    bool goOn = CheckReply(CallMex(op, "0 " + path));
    for (int call = 1; goOn && call < kMaxCallsPerInput; ++call)
      goOn = CheckReply(CallMex(op, "0 next"));
  }
  Check(host::LiveArrays() == arraysBefore, "an array was created and left behind");
  Check(host::LiveStringCopies() == 0, "a string copy was not freed");
  return 0;
}
