// Prints a MAT file as JSON, read back with matio's own reader: each
// variable's class, size and bytes (char as UTF-16 code units), structs with
// their fields in order, cells item by item in column-major order; the same
// form as mat73_dump.py gives, so one comparison serves both readers.
// Usage: mat_dump FILE.mat
#include <matio.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const char* ClassName(matio_classes type) {
  switch (type) {
    case MAT_C_DOUBLE:
      return "double";
    case MAT_C_SINGLE:
      return "single";
    case MAT_C_INT64:
      return "int64";
    case MAT_C_INT16:
      return "int16";
    case MAT_C_UINT8:
      return "uint8";
    case MAT_C_CHAR:
      return "char";
    case MAT_C_CELL:
      return "cell";
    case MAT_C_STRUCT:
      return "struct";
    default:
      return "unknown";
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Size(const matvar_t* var) {
  std::string out = "[";
  for (int k = 0; k < var->rank; ++k) out += (k ? "," : "") + std::to_string(var->dims[k]);
  return out + "]";
}

std::size_t Count(const matvar_t* var) {
  std::size_t count = 1;
  for (int k = 0; k < var->rank; ++k) count *= var->dims[k];
  return count;
}

std::string Hex(const std::uint8_t* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t k = 0; k < size; ++k) {
    out += digits[bytes[k] >> 4];
    out += digits[bytes[k] & 15];
  }
  return out;
}

std::string Value(matvar_t* var) {
  const std::string head = "{\"class\":" + Quoted(ClassName(var->class_type));
  if (var->class_type == MAT_C_STRUCT) {
    const unsigned count = Mat_VarGetNumberOfFields(var);
    char* const* names = Mat_VarGetStructFieldnames(var);
    std::string list, fields;
    for (unsigned k = 0; k < count; ++k) {
      list += (k ? "," : "") + Quoted(names[k]);
      fields +=
          (k ? "," : "") + Quoted(names[k]) + ":" + Value(Mat_VarGetStructFieldByIndex(var, k, 0));
    }
    return head + ",\"names\":[" + list + "],\"fields\":{" + fields + "}}";
  }
  const std::size_t count = Count(var);
  if (var->class_type == MAT_C_CELL) {
    std::string items;
    for (std::size_t k = 0; k < count; ++k)
      items += (k ? "," : "") + Value(Mat_VarGetCell(var, static_cast<int>(k)));
    return head + ",\"size\":" + Size(var) + ",\"items\":[" + items + "]}";
  }
  std::vector<std::uint8_t> bytes;
  if (count > 0 && var->data != nullptr) {
    const std::uint8_t* data = static_cast<const std::uint8_t*>(var->data);
    if (var->class_type == MAT_C_CHAR && Mat_SizeOf(var->data_type) == 1) {
      for (std::size_t k = 0; k < count; ++k) bytes.insert(bytes.end(), {data[k], 0});
    } else {
      bytes.assign(data, data + count * Mat_SizeOf(var->data_type));
    }
  }
  return head + ",\"size\":" + Size(var) + ",\"hex\":" + Quoted(Hex(bytes.data(), bytes.size())) +
         "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mat_dump FILE.mat\n");
    return 2;
  }
  mat_t* mat = Mat_Open(argv[1], MAT_ACC_RDONLY);
  if (mat == nullptr) {
    std::fprintf(stderr, "mat_dump: matio cannot open %s\n", argv[1]);
    return 1;
  }
  // Sorted by name, as HDF5 lists a v7.3 file's variables.
  std::map<std::string, std::string> variables;
  while (matvar_t* var = Mat_VarReadNext(mat)) {
    variables[var->name] = Value(var);
    Mat_VarFree(var);
  }
  Mat_Close(mat);
  std::string names, fields;
  for (const auto& [name, value] : variables) {
    names += (names.empty() ? "" : ",") + Quoted(name);
    fields += (fields.empty() ? "" : ",") + Quoted(name) + ":" + value;
  }
  std::printf("{\"class\":\"struct\",\"names\":[%s],\"fields\":{%s}}\n", names.c_str(),
              fields.c_str());
  return 0;
}
