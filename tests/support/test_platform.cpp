// 64-bit offsets on 32-bit glibc too; this must precede every include.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "support/test_platform.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace test_platform {

bool MakeNamedPipe(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;
#else
  return mkfifo(path.c_str(), 0600) == 0;
#endif
}

std::string StoreScratchFile(const std::uint8_t* bytes, std::size_t size) {
#if defined(__linux__)
  static const int fd = memfd_create("varnesk-scratch", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      (size != 0 && pwrite(fd, bytes, size, 0) != static_cast<ssize_t>(size)))
    throw std::runtime_error("the scratch file cannot be written");
  return "/proc/self/fd/" + std::to_string(fd);
#else
  static const std::string path =
      (std::filesystem::temp_directory_path() / "varnesk-scratch.bin").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f != nullptr && (size == 0 || std::fwrite(bytes, size, 1, f) == 1);
  if (f == nullptr || std::fclose(f) != 0 || !written)
    throw std::runtime_error("the scratch file cannot be written");
  return path;
#endif
}

std::int64_t BytesReadSoFar() {
#if defined(__linux__)
  std::FILE* io = std::fopen("/proc/self/io", "r");
  if (io == nullptr) return -1;
  long long count = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io) != nullptr)
    if (std::sscanf(line, "rchar: %lld", &count) == 1) break;
  std::fclose(io);
  return count;
#else
  return -1;
#endif
}

void WriteAt(const std::string& path, const std::vector<std::uint8_t>& bytes, std::int64_t offset) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
#if defined(_WIN32)
  const bool sought = _fseeki64(f, offset, SEEK_SET) == 0;
#else
  const bool sought = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  const bool written = sought && std::fwrite(bytes.data(), bytes.size(), 1, f) == 1;
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
}

}  // namespace test_platform
