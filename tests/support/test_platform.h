// The tests' own platform calls, kept apart like the module's: named pipes
// and in-memory files, where the platform has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_platform {

// Makes a named pipe at path; false where the platform has none.
bool MakeNamedPipe(const std::string& path);

// Replaces the content of one scratch file (in memory where the platform
// allows) with bytes; returns a path that opens it.
std::string StoreScratchFile(const std::uint8_t* bytes, std::size_t size);

// How many bytes this process has read from files so far, by any read call;
// -1 where the platform does not say.
std::int64_t BytesReadSoFar();

// Writes bytes at a 64-bit offset of an existing file; the gap before them
// costs no disk where the file system keeps sparse files. Throws on failure.
void WriteAt(const std::string& path, const std::vector<std::uint8_t>& bytes, std::int64_t offset);

}  // namespace test_platform
