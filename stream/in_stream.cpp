#include "stream/in_stream.h"

namespace {
// n values of size bytes fit in memory's address range; false on a 32-bit
// host for counts whose byte size would wrap.
bool ByteCountFits(int n, std::size_t size) {
  return static_cast<std::uint64_t>(n) <= std::numeric_limits<std::size_t>::max() / size;
}
}  // namespace

void CInStream::CopyOut(void* p, const char* from, std::size_t byteCount) {
  std::memcpy(p, from, byteCount);
}

// A negative count is the caller's fault; it is refused like an unreadable
// input, so nothing is written to the caller's buffer.
bool CInStream::ReadArrayBeyondWindow(void* p, int n, std::size_t size) {
  if (n < 0 || !ByteCountFits(n, size)) return ExpectBytes(kUnreadable);
  if (n == 0) return true;
  const std::size_t byteCount = static_cast<std::size_t>(n) * size;
  if (skimming) return Skip(byteCount);
  return ReadBeyondWindow(p, byteCount);
}

bool CInStream::ReadFloatValarray(std::valarray<float>& v, int n) {
  if (n < 0 || !ByteCountFits(n, sizeof(float))) return ExpectBytes(kUnreadable);
  // While skimming, the caller sees the count it asked for; the values stay
  // zero.
  v.resize(static_cast<std::size_t>(n));
  if (v.size() == 0) return true;
  return ReadFloats(&v[0], n);
}

bool CInStream::ReadString(std::string& s) {
  std::int32_t length = 0;
  if (!ReadLong(length)) return false;
  if (length == 0) {
    s.clear();
    return true;
  }
  if (length < 0 || length > kMaxStringLength) return false;
  char buffer[kMaxStringLength + 1];
  const std::size_t byteCount = static_cast<std::size_t>(length);
  buffer[byteCount] = '\0';
  if (byteCount <= Held()) {
    std::memcpy(buffer, next, byteCount);
    next += byteCount;
  } else if (!ReadBeyondWindow(buffer, byteCount)) {
    return false;
  }
  // A zero byte inside the text ends it; all length bytes stay consumed.
  s.assign(buffer, std::strlen(buffer));
  return true;
}
