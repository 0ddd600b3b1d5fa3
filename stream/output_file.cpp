#include "stream/output_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "stream/file_access.h"

namespace {

// A name beside the target that no other writer picks at the same time.
std::string TemporaryName(const std::string& path) {
  const auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto here = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&path));
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%llx.writing", (ticks ^ (here << 16)) & 0xFFFFFFFFFFull);
  return path + suffix;
}

}  // namespace

OutputFile::OutputFile(const std::string& path_, bool append_)
    : path(path_), written(append_ ? path_ : TemporaryName(path_)), append(append_) {
  if (append) originalSize = file_access::PlainFileSizeAt(path.c_str());
  file = file_access::OpenForWriting(written.c_str(), append);
  if (file == nullptr) {
    const int reason = errno;
    errorText = "cannot open " + path + " for writing: " + std::strerror(reason);
  }
}

OutputFile::~OutputFile() {
  if (file == nullptr || committed) return;
  if (append && originalSize >= 0) {
    file_access::Truncate(file, originalSize);
    std::fclose(file);
  } else {
    std::fclose(file);
    file_access::RemoveFile(written.c_str());
  }
}

void OutputFile::Fail(const char* what) {
  const int reason = errno;
  errorText = std::string(what) + " " + path + " failed: " + std::strerror(reason);
}

void OutputFile::WriteFailed() { Fail("writing"); }

bool OutputFile::Commit() {
  if (!file_access::CommitToDisk(file)) {
    Fail("writing");
    return false;
  }
  const int closed = std::fclose(file);
  file = nullptr;
  if (closed != 0) {
    Fail("writing");
    if (!append) file_access::RemoveFile(written.c_str());
    return false;
  }
  if (!append && !file_access::MoveIntoPlace(written.c_str(), path.c_str())) {
    Fail("replacing");
    file_access::RemoveFile(written.c_str());
    return false;
  }
  committed = true;
  return true;
}
