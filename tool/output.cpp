#include "tool/output.h"

#include <cerrno>

void Output::Put(const char* p, std::size_t n) {
  if (buffer.size() + n > kCapacity) Flush();
  if (n > kCapacity) {
    if (!failed && std::fwrite(p, 1, n, file) != n) {
      failed = true;
      error = errno;
    }
    return;
  }
  buffer.insert(buffer.end(), p, p + n);
}

bool Output::Flush() {
  if (!failed && !buffer.empty() &&
      (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size() ||
       std::fflush(file) != 0)) {
    failed = true;
    error = errno;
  }
  buffer.clear();
  return !failed;
}
