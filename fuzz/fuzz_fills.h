// How small the stream's window is while a fuzzer runs an input: the first
// byte of every input picks the record type (its value modulo the number of
// types) and, with what is left of it, one of these fills, so that inputs
// end inside a value, at a window's end and at a block's end. The first
// (a selector below the number of types) is the module's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/record_type.h"
#include "stream/file_in_stream.h"

using FuzzFills = CFileBinaryInStream_Continue::FillSizes;

constexpr FuzzFills kFuzzFills[] = {{}, {1, 2}, {1, 16}, {3, 64}, {7, 1000}, {64, 4096}};
constexpr std::size_t kFuzzFillCount = sizeof kFuzzFills / sizeof kFuzzFills[0];

inline const FuzzFills& FuzzFillsOf(std::uint8_t selector) {
  return kFuzzFills[(selector / kRecordTypeCount) % kFuzzFillCount];
}

// The selector of record type op with fills number fill.
inline std::uint8_t FuzzSelector(int op, std::size_t fill) {
  return static_cast<std::uint8_t>(op + kRecordTypeCount * static_cast<int>(fill));
}

inline void UseFuzzFills(std::uint8_t selector) {
  CFileBinaryInStream_Continue::SetFillSizes(FuzzFillsOf(selector));
}
