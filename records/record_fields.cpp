#include "records/record_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

bool RecordFields::Fail(const char* mnemonic, const char* name, const std::string& what) {
  if (!problem.IsSet()) {
    problem.mnemonic = mnemonic;
    problem.text = "field \"";
    AppendPrefix(problem.text);
    problem.text += std::string(name) + "\" " + what;
  }
  return false;
}

bool RecordFields::RowBlock(const char*, std::size_t, std::size_t, NumberPlane&) { return false; }
bool RecordFields::ScalarBlock(const char*, std::size_t, std::size_t, NumberRow&) { return false; }

bool RecordFields::Scalar(const char* name, double& value) {
  ScalarNumber number;
  if (!ScalarValue(name, number)) return false;
  value = number.value;
  return true;
}

std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[400];
  // Whole numbers in full, as MATLAB's %d shows them; the rest shortest.
  if (value == std::floor(value) && std::fabs(value) < 1e21) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

bool RecordFields::Whole(const char* name, std::int64_t low, std::int64_t high,
                         std::int64_t& value) {
  ScalarNumber number;
  if (!ScalarValue(name, number)) return false;
  if (number.beyondInt64)
    return Fail(
        "outOfRange", name,
        "is beyond the largest 64-bit integer (" + std::to_string(number.unsignedWhole) + ")");
  if (!number.isInteger) {
    // 2^63 is the first double beyond int64; -2^63 is int64's smallest.
    const double v = number.value;
    if (v >= 9223372036854775808.0)
      return Fail("outOfRange", name,
                  "is beyond the largest 64-bit integer (" + NumberText(v) + ")");
    if (v < -9223372036854775808.0)
      return Fail("outOfRange", name,
                  "is below the smallest 64-bit integer (" + NumberText(v) + ")");
    if (!(v == std::floor(v)))
      return Fail("notWhole", name, "is not a whole number (" + NumberText(v) + ")");
    number.whole = static_cast<std::int64_t>(v);
  }
  if (number.whole < low || number.whole > high)
    return Fail("outOfRange", name,
                "is outside " + std::to_string(low) + ".." + std::to_string(high) + " (" +
                    std::to_string(number.whole) + ")");
  value = number.whole;
  return true;
}
