// Files for the stream and the gateway to open: written into a fresh folder
// that is removed with the object.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/varnesk-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes (or replaces) the file name with bytes; returns its path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return Store(name, bytes, "wb");
  }
  std::string AppendTo(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    return Store(name, bytes, "ab");
  }
  std::string PathOf(const std::string& name) const { return path + "/" + name; }

 private:
  std::string Store(const std::string& name, const std::vector<std::uint8_t>& bytes,
                    const char* mode) const {
    const std::string file = PathOf(name);
    std::FILE* f = std::fopen(file.c_str(), mode);
    if (f == nullptr) throw std::runtime_error("cannot write " + file);
    if (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, f) != 1)
      throw std::runtime_error("cannot write " + file);
    std::fclose(f);
    return file;
  }
  std::string path;
};
