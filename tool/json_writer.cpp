#include "tool/json_writer.h"

#include <charconv>
#include <cmath>

#include "records/utf8.h"

void JsonWriter::BeforeValue() {
  if (afterKey) {
    afterKey = false;
    return;
  }
  if (!hasValue.empty()) {
    if (hasValue.back()) out.Put(',');
    hasValue.back() = true;
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out.Put('{');
  hasValue.push_back(false);
}

void JsonWriter::EndObject() {
  hasValue.pop_back();
  out.Put('}');
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out.Put('[');
  hasValue.push_back(false);
}

void JsonWriter::EndArray() {
  hasValue.pop_back();
  out.Put(']');
}

void JsonWriter::Key(const char* name) {
  BeforeValue();
  PutString(name);
  out.Put(':');
  afterKey = true;
}

void JsonWriter::Number(double value) {
  BeforeValue();
  if (std::isnan(value)) return out.Put("NaN");
  if (std::isinf(value)) return out.Put(value > 0 ? "Infinity" : "-Infinity");
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.Put(text, static_cast<std::size_t>(end - text));
}

void JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out.Put(text, static_cast<std::size_t>(end - text));
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out.Put(value ? "true" : "false");
}

void JsonWriter::String(const std::string& text) {
  BeforeValue();
  PutString(text);
}

void JsonWriter::PutString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out.Put('"');
  for (std::size_t k = 0; k < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[k]);
    if (byte == '"' || byte == '\\') {
      out.Put('\\');
      out.Put(text[k++]);
    } else if (byte >= 0x20 && byte < 0x7F) {
      out.Put(text[k++]);
    } else if (const std::size_t length = byte >= 0x80 ? Utf8Length(text, k) : 0) {
      out.Put(text.data() + k, length);
      k += length;
    } else {
      const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15]};
      out.Put(escaped, sizeof escaped);
      ++k;
    }
  }
  out.Put('"');
}

void JsonWriter::EndLine() { out.Put('\n'); }
