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

// Writes bytes at a 64-bit offset of an existing file; the gap before them
// costs no disk where the file system keeps sparse files. Throws on failure.
void WriteAt(const std::string& path, const std::vector<std::uint8_t>& bytes, std::int64_t offset);

// Runs the program at a UTF-8 path with UTF-8 arguments (on Windows passed
// as a UTF-16 command line), its standard output and error discarded, and
// returns its exit code (-1 when it cannot be run).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace test_platform
