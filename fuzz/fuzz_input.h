// The fuzzers' shared set-up: the input's file lives in memory and is opened
// by path, as a script opens a record file; and the checks every reply must
// pass.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/mex_call.h"
#include "support/test_platform.h"

constexpr int kOperationCount = 7;

inline void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// Replaces the in-memory file with bytes; returns the path that opens it.
inline std::string StoreInputFile(const std::uint8_t* bytes, std::size_t size) {
  return test_platform::StoreScratchFile(bytes, size);
}

inline void CheckErrorText(const std::string& text) {
  Check(text.empty() || text == "Incorrect character count returned", "unexpected error text");
}
