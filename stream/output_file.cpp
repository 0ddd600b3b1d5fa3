#include "stream/output_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <random>

using file_access::NodeKind;
using file_access::OpenOutcome;

namespace {

// Enough tries for any race of other writers over one name.
constexpr int kAttempts = 100;
// Bytes of the target's name in a temporary name: with the rest, 22 more,
// far within the 255 bytes that file systems allow for a name.
constexpr std::size_t kNamePrefix = 32;

const char* KindText(NodeKind kind) {
  switch (kind) {
    case NodeKind::Folder:
      return "a folder";
    case NodeKind::CharacterDevice:
      return "a character device";
    case NodeKind::BlockDevice:
      return "a block device";
    case NodeKind::Pipe:
      return "a named pipe";
    case NodeKind::Socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

std::uint64_t Unpredictable() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (++counter * 0x9E3779B97F4A7C15ull);
  try {
    std::random_device device;
    value ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No source of randomness: the clock and the counter, and the exclusive create, suffice.
  }
  return value;
}

// ".<first bytes of the name>.<random>.writing" beside the target: short
// whatever the name's length, and a name a user recognises when a killed
// process leaves it behind.
std::string TemporaryName(const std::string& target) {
  const std::size_t start = file_access::NameStart(target);
  std::size_t length = std::min(kNamePrefix, target.size() - start);
  // Not inside a UTF-8 character: Windows takes only whole ones.
  while (length > 0 && start + length < target.size() &&
         (static_cast<unsigned char>(target[start + length]) & 0xC0) == 0x80)
    --length;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%012llx.writing",
                static_cast<unsigned long long>(Unpredictable() & 0xFFFFFFFFFFFFull));
  return target.substr(0, start) + "." + target.substr(start, length) + suffix;
}

// The folder of a path as a user reads it.
std::string FolderText(const std::string& path) {
  std::size_t start = file_access::NameStart(path);
  if (start == 0) return ".";
  // No separator at the end, but "/" and "C:\" stay whole.
  const bool separator = path[start - 1] == '/' || path[start - 1] == '\\';
  if (separator && start > 1 && path[start - 2] != ':') --start;
  return path.substr(0, start);
}

}  // namespace

OutputFile::OutputFile(const std::string& path_, bool append_, bool appendOffered_)
    : path(path_), append(append_), appendOffered(appendOffered_) {
  if (append)
    OpenToAppend();
  else
    OpenToReplace();
}

OutputFile::~OutputFile() {
  if (file == nullptr || committed) return;
  if (!append) {
    file_access::CloseAndRemoveCreated(file, temporary, false);
  } else if (created && originalSize == 0) {
    file_access::CloseAndRemoveCreated(file, target, true);
  } else {
    file_access::Truncate(file, originalSize);
    std::fclose(file);
  }
}

void OutputFile::Fail(Failure kind, const std::string& text) {
  failure = kind;
  errorText = text;
}

void OutputFile::WriteFailed() {
  Fail(Failure::WriteFailed, "writing " + path + " failed: " + file_access::LastErrorText());
}

// Anything but a plain file, and a file this user may not write, are
// refused before anything is opened for writing.
bool OutputFile::Refused() {
  if (old.kind != NodeKind::Missing && old.kind != NodeKind::Regular) {
    const std::string named = target == path ? path : path + " (a link to " + target + ")";
    Fail(Failure::NotRegularFile, "cannot write " + named + ": it is " + KindText(old.kind) +
                                      "; only regular files are written");
    return true;
  }
  std::string reason;
  if (old.kind == NodeKind::Regular && !file_access::MayWrite(target, old, reason)) {
    Fail(Failure::ReadOnly,
         "cannot write " + path + ": it is read-only for this user (" + reason + ")");
    return true;
  }
  return false;
}

void OutputFile::OpenToReplace() {
  std::string reason;
  if (!file_access::FindWriteTarget(path, target, old, reason)) {
    Fail(Failure::CannotOpen, "cannot write " + path + ": " + reason);
    return;
  }
  if (Refused()) return;
  // Private until it has the old file's mode; a new target gets what any new file gets.
  const bool replacesFile = old.kind == NodeKind::Regular;
  OpenOutcome outcome = OpenOutcome::NameTaken;
  for (int attempt = 0; attempt < kAttempts && outcome == OpenOutcome::NameTaken; ++attempt) {
    temporary = TemporaryName(target);
    outcome = file_access::CreateExclusive(temporary, replacesFile, file, reason);
  }
  if (outcome == OpenOutcome::Opened) return;
  std::string text = "cannot create a temporary file in " + FolderText(target) + ": " + reason;
  if (outcome == OpenOutcome::Denied)
    text += std::string(" (a replace needs to create a file beside the target") +
            (appendOffered ? "; 'append' writes in place)" : ")");
  Fail(Failure::CannotOpen, text);
}

// The file is looked at, opened and locked again as long as another writer
// changes it in the meantime: created by another appender, removed by one
// whose append failed, or replaced.
void OutputFile::OpenToAppend() {
  std::string reason;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (!file_access::FindWriteTarget(path, target, old, reason)) {
      Fail(Failure::CannotOpen, "cannot write " + path + ": " + reason);
      return;
    }
    if (Refused()) return;
    const bool missing = old.kind == NodeKind::Missing;
    const OpenOutcome outcome = missing ? file_access::CreateExclusive(target, false, file, reason)
                                        : file_access::OpenToAppend(target, file, reason);
    if (outcome == OpenOutcome::NameTaken || outcome == OpenOutcome::Missing) continue;
    if (outcome == OpenOutcome::NotRegular) {
      Fail(Failure::NotRegularFile,
           "cannot write " + path + ": it is not a regular file; only regular files are written");
      return;
    }
    if (outcome == OpenOutcome::Denied && !missing) {
      Fail(Failure::ReadOnly,
           "cannot write " + path + ": it is read-only for this user (" + reason + ")");
      return;
    }
    if (outcome != OpenOutcome::Opened) {
      Fail(Failure::CannotOpen, std::string(missing ? "cannot create " : "cannot open ") + path +
                                    " to append: " + reason);
      return;
    }
    created = missing;
    if (!file_access::LockExclusively(file, reason)) {
      Fail(Failure::CannotOpen, "cannot lock " + path + " to append: " + reason);
      if (created)
        file_access::CloseAndRemoveCreated(file, target, true);
      else
        std::fclose(file);
      file = nullptr;
      return;
    }
    if (file_access::StillNamedBy(file, target)) {
      originalSize = std::max<std::int64_t>(file_access::PlainFileSize(file), 0);
      return;
    }
    std::fclose(file);
    file = nullptr;
    created = false;
  }
  Fail(Failure::CannotOpen, "cannot open " + path + " to append: other writers kept replacing it");
}

bool OutputFile::Commit() { return append ? CommitAppend() : CommitReplace(); }

// Owner and mode before the data is stored, so that one flush stores both;
// the rename happens with the file still open where the system allows it,
// so that a failed one removes exactly the file this call made.
bool OutputFile::CommitReplace() {
  std::string reason;
  if (old.kind == NodeKind::Regular && !file_access::TakeOwnerAndMode(file, old, reason)) {
    Fail(Failure::WriteFailed,
         "giving the new " + path + " the old one's permissions failed: " + reason);
    return false;
  }
  if (!file_access::CommitToDisk(file, reason)) {
    Fail(Failure::WriteFailed, "writing " + path + " failed: " + reason);
    return false;
  }
  switch (file_access::MoveIntoPlace(file, temporary, target, reason)) {
    case file_access::MoveStage::FolderNotOpened:
      Fail(Failure::WriteFailed, "cannot open the folder " + FolderText(target) +
                                     " to store the new " + path + " on disk: " + reason);
      return false;
    case file_access::MoveStage::NotMoved:
      Fail(Failure::WriteFailed, "replacing " + path + " failed: " + reason);
      return false;
    case file_access::MoveStage::NotPermitted:
      Fail(Failure::WriteFailed, "replacing " + path + " failed: " + reason +
                                     " (a replace puts a new file in the old one's place, which "
                                     "a plain write does not" +
                                     (appendOffered ? "; 'append' writes in place)" : ")"));
      return false;
    case file_access::MoveStage::MovedNotStored:
      Fail(Failure::WriteFailed, path + " was replaced, but storing its folder " +
                                     FolderText(target) + " on disk failed: " + reason);
      break;
    case file_access::MoveStage::Done:
      break;
  }
  committed = true;
  if (file != nullptr) std::fclose(file);  // the data is stored: closing can lose nothing more
  file = nullptr;
  return failure == Failure::None;
}

bool OutputFile::CommitAppend() {
  std::string reason;
  if (!file_access::CommitToDisk(file, reason)) {
    Fail(Failure::WriteFailed, "writing " + path + " failed: " + reason);
    return false;
  }
  if (created && !file_access::StoreNameOf(target, reason)) {
    Fail(Failure::WriteFailed,
         "storing the name of the new " + path + " on disk failed: " + reason);
    return false;
  }
  committed = true;
  std::fclose(file);  // releases the lock
  file = nullptr;
  return true;
}
