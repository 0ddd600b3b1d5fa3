#include "stream/skimming_in_stream.h"

// A negative count fails as the full read fails: unreadable.
bool SkimmingInStream::SkipArray(int n, std::uint64_t size) {
  if (n < 0) return inner.ExpectBytes(kUnreadable);
  if (n == 0) return true;
  return inner.Skip(static_cast<std::uint64_t>(n) * size);
}

bool SkimmingInStream::ReadFloatValarray(std::valarray<float>& v, int n) {
  if (n < 0) return inner.ExpectBytes(kUnreadable);
  // The caller sees the count it asked for; the values stay zero.
  v.resize(static_cast<std::size_t>(n));
  return SkipArray(n, sizeof(float));
}
