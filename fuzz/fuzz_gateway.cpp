// Drives mexFunction through the test host with arbitrary files: the first
// byte picks the operation and the stream's fills (fuzz_fills.h), the rest is
// the file, opened with a path request and walked with "next". Every reply must follow the reply
// convention and every array the module created must reach its outputs.
#include "fuzz/fuzz_fills.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr int kMaxCallsPerInput = 8;

// True while the walk may go on.
bool CheckReply(const MexReply& reply) {
  Check(!reply.raised, "a record file made the gateway raise an error");
  Check(static_cast<bool>(reply.record), "no first output");
  if (host::ClassOf(reply.record.get()) == host::ClassId::Struct) {
    Check(reply.ErrorText().empty(), "a record came with an error text");
    return true;
  }
  Check(reply.RecordIsEmptyText(), "the first output is neither a record nor empty");
  CheckErrorText(reply.ErrorText());
  return reply.ErrorText().empty();  // a rejected value moves on; a short read stays put
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string path = StoreInputFile(data + 1, size - 1);
  const double op = data[0] % kOperationCount;
  UseFuzzFills(data[0]);
  const std::size_t arraysBefore = host::LiveArrays();
  {
    bool goOn = CheckReply(CallMex(op, "0 " + path));
    for (int call = 1; goOn && call < kMaxCallsPerInput; ++call)
      goOn = CheckReply(CallMex(op, "0 next"));
  }
  Check(host::LiveArrays() == arraysBefore, "an array was created and left behind");
  Check(host::LiveStringCopies() == 0, "a string copy was not freed");
  return 0;
}
