// The platform's file calls behind a few functions: opening by a UTF-8 path,
// 64-bit seeks, the size of a plain file and raw reads. This pair is the only
// place that knows which operating system or C library it is built for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__has_include)
#if __has_include(<version>)
#include <version>
#endif
#endif
#if defined(__cpp_lib_endian)
#include <bit>
#endif

namespace file_access {

#if defined(__cpp_lib_endian)
constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;
#elif defined(_WIN32)
constexpr bool kHostIsLittleEndian = true;  // every Windows target is little-endian
#elif defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#else
#error "the host's byte order is unknown"
#endif

// Opens the file at a UTF-8 path for reading; null, with errno saying why,
// when it cannot be opened or names a folder. The file is unbuffered: a plain file is read at
// offsets, past any stdio buffer, and an input without offsets is read no further than a record
// asks, so no bytes of an earlier state of the file linger.
std::FILE* OpenForReading(const char* utf8Path);

// What ReadAt answers for an input that has no offsets (a pipe, a terminal).
constexpr std::size_t kNotPositional = ~std::size_t{0};

// Reads up to byteCount bytes from offset into p, in one system call where it
// can, and without depending on where an earlier read left the file. Returns
// how many arrived (fewer at the end of the file, none at an offset beyond
// what the file system allows), or kNotPositional.
std::size_t ReadAt(std::FILE* file, std::int64_t offset, void* p, std::size_t byteCount);
// Reads up to byteCount bytes from where the input stands; returns how many
// arrived. For inputs without offsets.
std::size_t Read(std::FILE* file, void* p, std::size_t byteCount);
// The size of a plain file, or -1 when the input has no size that is known
// in advance (a pipe, a device).
std::int64_t PlainFileSize(std::FILE* file);

// Writing: a file is opened in binary mode at a UTF-8 path, written through
// stdio, and made durable before it counts as written.
// Opens for writing: a new or emptied file, or (append) one written on at
// its end. Null, with errno saying why, when it cannot be opened.
std::FILE* OpenForWriting(const char* utf8Path, bool append);
// Hands what stdio holds to the system and asks it to store the file.
bool CommitToDisk(std::FILE* file);
// Cuts the file back to byteCount bytes (an append that failed).
bool Truncate(std::FILE* file, std::int64_t byteCount);
// Puts the file at from in the place of the file at to, at once: a reader
// sees the old file or the new one, never a part.
bool MoveIntoPlace(const char* utf8From, const char* utf8To);
bool RemoveFile(const char* utf8Path);
// The size of the file at a path, or -1 when there is no plain file.
std::int64_t PlainFileSizeAt(const char* utf8Path);

// A program that writes to a pipe whose reader left gets a failed write
// (errno EPIPE) instead of being ended by a signal, so it can stop cleanly.
void ReportBrokenPipesAsWriteErrors();

// A program's arguments in UTF-8, its name first: on Windows read from the
// UTF-16 command line (main's argv is in the ANSI code page), elsewhere
// argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace file_access
