// Writes JSON as it goes, to a buffered output: one record's object at a
// time, its arrays value by value, so an image of any size passes through
// without being held. Numbers are the shortest text that reads back as the
// same double; NaN and infinities are written as NaN, Infinity and -Infinity,
// which Python's json and MATLAB's jsondecode read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/output.h"

class JsonWriter {
 public:
  explicit JsonWriter(Output& out_) : out(out_) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next value of the object being written.
  void Key(const char* name);
  void Number(double value);
  void Integer(std::int64_t value);
  void Bool(bool value);
  // A text's bytes: printable ASCII and valid UTF-8 sequences as they are,
  // so a decoder gives back the same bytes; control characters (and DEL)
  // and every byte that is not part of valid UTF-8 as the code point of the
  // same number (\u00XX), so any text gives valid JSON.
  void String(const std::string& text);
  template <typename T>
  void NumberArray(const T* values, std::size_t count) {
    BeginArray();
    for (std::size_t k = 0; k < count; ++k) Number(static_cast<double>(values[k]));
    EndArray();
  }
  // Ends the line of one record.
  void EndLine();

 private:
  void BeforeValue();
  void PutString(const std::string& text);

  Output& out;
  // Per open object or array: whether a value was written in it yet.
  std::vector<bool> hasValue;
  bool afterKey = false;
};
