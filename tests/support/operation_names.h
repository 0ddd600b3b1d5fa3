// Readable names for the tests parameterised by an operation index.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline std::string OperationTestName(const testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {
      "Dataset", "FatAndColor", "ScanLine", "IdentifiedObject", "ResampledLine", "Color", "Fat"};
  const int op = info.param;
  const bool known = op >= 0 && op < static_cast<int>(sizeof kNames / sizeof kNames[0]);
  return "Op" + std::to_string(op) + (known ? kNames[op] : "");
}
