#include "stream/binary_in_stream.h"

#include <algorithm>

bool CBinaryInStream::SkipBeyondWindow(std::uint64_t byteCount) {
  if (!ExpectBytes(byteCount)) return false;
  char scratch[4096];
  while (byteCount > 0) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(byteCount, sizeof scratch));
    if (!ReadRaw(scratch, chunk)) return false;
    byteCount -= chunk;
  }
  return true;
}
