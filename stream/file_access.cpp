// 64-bit offsets on 32-bit glibc too; this must precede every include.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "stream/file_access.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>
#else
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace file_access {

namespace {
// Every offset of the read is a valid 64-bit file offset.
bool OffsetsFit(std::int64_t offset, std::size_t byteCount) {
  return offset >= 0 &&
         static_cast<std::uint64_t>(byteCount) <=
             static_cast<std::uint64_t>(INT64_MAX) - static_cast<std::uint64_t>(offset);
}
}  // namespace

#if defined(_WIN32)

namespace {

// Windows opens non-ASCII names only through the UTF-16 calls.
bool ToWide(const char* utf8, std::wstring& wide) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &wide[0], length) != length)
    return false;
  wide.resize(static_cast<std::size_t>(length - 1));
  return true;
}

bool IsFolder(std::FILE* file) {
  struct _stat64 status;
  return _fstat64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFDIR;
}

HANDLE HandleOf(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

// Opens in binary mode; mode is "rb", "wb" or "ab".
std::FILE* OpenBinary(const char* utf8Path, const char* mode) {
  std::wstring wide;
  if (!ToWide(utf8Path, wide) || wide.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  const wchar_t wideMode[] = {static_cast<wchar_t>(mode[0]), L'b', L'\0'};
  return _wfopen(wide.c_str(), wideMode);
}

}  // namespace

// ReadFile with an offset reads there whatever the handle's own position.
std::size_t ReadAt(std::FILE* file, std::int64_t offset, void* p, std::size_t byteCount) {
  const HANDLE handle = HandleOf(file);
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK)
    return kNotPositional;
  if (!OffsetsFit(offset, byteCount)) return 0;
  char* out = static_cast<char*>(p);
  std::size_t done = 0;
  while (done < byteCount) {
    const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(byteCount - done, 1u << 30));
    DWORD arrived = 0;
    if (!ReadFile(handle, out + done, chunk, &arrived, &where) || arrived == 0) break;
    done += arrived;
  }
  return done;
}

// The old msvcrt.dll that mingw-w64 links by default has no _fread_nolock;
// the Universal CRT (MSVC, and mingw's UCRT flavour) has.
std::size_t Read(std::FILE* file, void* p, std::size_t byteCount) {
#if defined(_MSC_VER) || defined(_UCRT)
  return _fread_nolock(p, 1, byteCount, file);
#else
  return std::fread(p, 1, byteCount, file);
#endif
}

std::int64_t PlainFileSize(std::FILE* file) {
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

bool CommitToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool Truncate(std::FILE* file, std::int64_t byteCount) {
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), byteCount) == 0;
}

bool MoveIntoPlace(const char* utf8From, const char* utf8To) {
  std::wstring from;
  std::wstring to;
  return ToWide(utf8From, from) && ToWide(utf8To, to) &&
         MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool RemoveFile(const char* utf8Path) {
  std::wstring wide;
  return ToWide(utf8Path, wide) && _wremove(wide.c_str()) == 0;
}

std::int64_t PlainFileSizeAt(const char* utf8Path) {
  std::wstring wide;
  struct _stat64 status;
  if (!ToWide(utf8Path, wide) || _wstat64(wide.c_str(), &status) != 0 ||
      (status.st_mode & _S_IFMT) != _S_IFREG)
    return -1;
  return static_cast<std::int64_t>(status.st_size);
}

// Windows has no signal for a broken pipe: the write fails by itself.
void ReportBrokenPipesAsWriteErrors() {}

// main's argv is in the ANSI code page, which cannot hold every file name:
// the arguments are read again from the UTF-16 command line.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int k = 0; wide != nullptr && k < count; ++k) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? static_cast<std::size_t>(length) : 1, '\0');
    if (length > 0)
      WideCharToMultiByte(CP_UTF8, 0, wide[k], -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    arguments.push_back(utf8);
  }
  if (wide != nullptr) LocalFree(wide);
  if (wide == nullptr) arguments.assign(argv, argv + argc);
  return arguments;
}

#else  // POSIX: Linux, macOS and the BSDs

static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

namespace {

bool IsFolder(std::FILE* file) {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

std::FILE* OpenBinary(const char* utf8Path, const char* mode) {
  if (*utf8Path == '\0') {
    errno = ENOENT;
    return nullptr;
  }
  return std::fopen(utf8Path, mode);
}

}  // namespace

std::size_t ReadAt(std::FILE* file, std::int64_t offset, void* p, std::size_t byteCount) {
  if (!OffsetsFit(offset, byteCount)) return 0;
  const int fd = fileno(file);
  char* out = static_cast<char*>(p);
  std::size_t done = 0;
  while (done < byteCount) {
    const ssize_t arrived =
        pread(fd, out + done, byteCount - done, static_cast<off_t>(offset + done));
    if (arrived > 0) {
      done += static_cast<std::size_t>(arrived);
      continue;
    }
    if (arrived < 0 && errno == EINTR) continue;
    if (arrived < 0 && errno == ESPIPE && done == 0) return kNotPositional;
    break;  // the end of the file, or an offset the file system refuses
  }
  return done;
}

// The file is used by one call on one thread at a time: the lock that fread
// takes buys nothing, where the C library lets us skip it.
std::size_t Read(std::FILE* file, void* p, std::size_t byteCount) {
#if defined(__GLIBC__)
  return fread_unlocked(p, 1, byteCount, file);
#else
  return std::fread(p, 1, byteCount, file);
#endif
}

std::int64_t PlainFileSize(std::FILE* file) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

bool CommitToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool Truncate(std::FILE* file, std::int64_t byteCount) {
  return std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(byteCount)) == 0;
}

bool MoveIntoPlace(const char* utf8From, const char* utf8To) {
  return std::rename(utf8From, utf8To) == 0;
}

bool RemoveFile(const char* utf8Path) { return std::remove(utf8Path) == 0; }

std::int64_t PlainFileSizeAt(const char* utf8Path) {
  struct stat status;
  if (stat(utf8Path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

void ReportBrokenPipesAsWriteErrors() { std::signal(SIGPIPE, SIG_IGN); }

// The arguments arrive as the bytes the caller passed: UTF-8 where the
// system's names are.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

#endif

std::FILE* OpenForReading(const char* utf8Path) {
  std::FILE* file = OpenBinary(utf8Path, "rb");
  if (file == nullptr) return nullptr;
  // Opening a folder can succeed; reading it does not.
  if (IsFolder(file)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

std::FILE* OpenForWriting(const char* utf8Path, bool append) {
  return OpenBinary(utf8Path, append ? "ab" : "wb");
}

}  // namespace file_access
