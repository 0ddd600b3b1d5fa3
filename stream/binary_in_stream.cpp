#include "stream/binary_in_stream.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {
// n values of size bytes fit in memory's address range; false on a 32-bit
// host for counts whose byte size would wrap.
bool ByteCountFits(int n, std::size_t size) {
  return static_cast<std::uint64_t>(n) <= std::numeric_limits<std::size_t>::max() / size;
}
}  // namespace

// A negative count is the caller's fault; it is refused like an unreadable
// input, so nothing is written to the caller's buffer.
template <typename T>
bool CBinaryInStream::ReadArray(T* p, int n) {
  if (n < 0 || !ByteCountFits(n, sizeof(T))) return Fail();
  if (n == 0) return true;
  return ReadRaw(p, static_cast<std::size_t>(n) * sizeof(T));
}

template <typename T>
bool CBinaryInStream::ReadScalar(T& v) {
  T value;
  if (!ReadRaw(&value, sizeof value)) return false;
  v = value;
  return true;
}

bool CBinaryInStream::ReadFloatValarray(std::valarray<float>& v, int n) {
  if (n < 0 || !ByteCountFits(n, sizeof(float))) return Fail();
  v.resize(static_cast<std::size_t>(n));
  if (v.size() == 0) return true;
  return ReadRaw(&v[0], v.size() * sizeof(float));
}

bool CBinaryInStream::ReadChars(char* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadUShorts(std::uint16_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadShorts(std::int16_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadInts(std::int32_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadUInts(std::uint32_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadLongs(std::int32_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadInt64s(std::int64_t* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadFloats(float* p, int n) { return ReadArray(p, n); }
bool CBinaryInStream::ReadDoubles(double* p, int n) { return ReadArray(p, n); }

bool CBinaryInStream::ReadString(std::string& s) {
  std::int32_t length = 0;
  if (!ReadLong(length)) return false;
  if (length == 0) {
    s.clear();
    return true;
  }
  if (length < 0 || length > kMaxStringLength) return false;
  char buffer[kMaxStringLength + 1];
  buffer[length] = '\0';
  if (!ReadChars(buffer, length)) return false;
  // A zero byte inside the text ends it; all length bytes stay consumed.
  s.assign(buffer, std::strlen(buffer));
  return true;
}

bool CBinaryInStream::ReadChar(char& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadUShort(std::uint16_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadShort(std::int16_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadInt(std::int32_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadUInt(std::uint32_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadLong(std::int32_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadInt64(std::int64_t& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadFloat(float& v) { return ReadScalar(v); }
bool CBinaryInStream::ReadDouble(double& v) { return ReadScalar(v); }
