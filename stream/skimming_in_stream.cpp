#include "stream/skimming_in_stream.h"

#include <algorithm>

// A negative count fails as the full read fails: unreadable.
bool SkimmingInStream::SkipArray(int n, std::uint64_t size) {
  if (n < 0) return inner.ExpectBytes(kUnreadable);
  if (n == 0) return true;
  const std::uint64_t bytes = static_cast<std::uint64_t>(n) * size;
  const std::uint64_t already = std::min(bytes, skippedAhead);
  skippedAhead -= already;
  return already == bytes || inner.Skip(bytes - already);
}

bool SkimmingInStream::ExpectBytes(std::uint64_t byteCount) {
  if (byteCount == kUnreadable) return inner.ExpectBytes(byteCount);
  if (!inner.Skip(byteCount)) return false;
  skippedAhead += byteCount;
  return true;
}

bool SkimmingInStream::ReadFloatValarray(std::valarray<float>& v, int n) {
  if (!Skipping()) return inner.ReadFloatValarray(v, n);
  if (n < 0) return inner.ExpectBytes(kUnreadable);
  // The caller sees the count it asked for; the values stay zero.
  v.resize(static_cast<std::size_t>(n));
  return SkipArray(n, sizeof(float));
}
