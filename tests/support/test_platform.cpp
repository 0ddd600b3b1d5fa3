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
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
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

#if defined(_WIN32)

namespace {
std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring wide(length > 0 ? static_cast<std::size_t>(length) : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], length);
  wide.resize(wide.size() - 1);
  return wide;
}
}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // A program built on Linux and run under Wine names the build's files by
  // their Unix paths, which Wine's drive Z: holds.
  std::wstring path = Wide(program[0] == '/' ? "Z:" + program : program);
  std::wstring line = L"\"" + path + L"\"";
  for (const std::string& argument : arguments) line += L" \"" + Wide(argument) + L"\"";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(code);
}

#else

int RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::vector<std::string> owned(1, program);
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  for (std::string& argument : owned) argv.push_back(&argument[0]);
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int nul = open("/dev/null", O_WRONLY);
    dup2(nul, 1);
    dup2(nul, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#endif

}  // namespace test_platform
