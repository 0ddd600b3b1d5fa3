// File bytes of the fat and colour result records.
#pragma once

#include <vector>

#include "support/bytes.h"

constexpr std::int64_t kFatMagic = 0xFFFF0001;
constexpr std::int64_t kColorMagic = 0xCCCC0001;
constexpr std::int64_t kCombinedMagic = 0xFFCC0001;

// pixels in file order, row 0 first; fewer than width x height truncates.
inline Bytes ResultBytes(std::int64_t magic, std::int64_t time, double value, std::int32_t width,
                         std::int32_t height, const std::vector<float>& pixels) {
  Bytes b;
  b.Le32(magic).Le64(time).F64(value).Le32(width).Le32(height);
  for (float p : pixels) b.F32(p);
  return b;
}

inline std::vector<float> Counting(int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(static_cast<float>(i));
  return v;
}
