// Drives VarneskMatlabReadAll through the test host: the first byte picks the
// operation, the second the start offset and the third the record limit (255:
// no limit); the rest is the file. The records must be a struct row, the
// error text the reply convention's, endOffset within reach, nothing left
// behind.
#include <cmath>

#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string path = StoreInputFile(data + 3, size - 3);
  const double op = data[0] % kOperationCount;
  const double start = data[1] % 64;
  const double limit = data[2] == 255 ? HUGE_VAL : data[2] % 16;
  const std::size_t arraysBefore = host::LiveArrays();
  {
    const MexReply reply = CallMexWith(3, {DoubleScalar(op), mxCreateString(path.c_str()),
                                           DoubleScalar(start), DoubleScalar(limit)});
    Check(!reply.raised, "a record file made ReadAll raise an error");
    Check(host::ClassOf(reply.record.get()) == host::ClassId::Struct, "records is no struct");
    Check(host::Rows(reply.record.get()) == 1, "records is no row");
    Check(static_cast<double>(host::Columns(reply.record.get())) <= limit, "more than maxRecords");
    CheckErrorText(reply.ErrorText());
    const double end = host::RealValues(reply.third.get())[0];
    Check(end >= start && end <= std::max(start, static_cast<double>(size - 3)),
          "endOffset outside what was read");
  }
  Check(host::LiveArrays() == arraysBefore, "an array was created and left behind");
  Check(host::LiveStringCopies() == 0, "a string copy was not freed");
  return 0;
}
