#include "host.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>

struct mxArray_tag {
  host::ClassId classId = host::ClassId::Double;
  std::size_t rows = 0;
  std::size_t columns = 0;
  bool complex = false;
  std::vector<double> real;          // double arrays
  std::vector<unsigned char> typed;  // other numeric classes, elementSize bytes each
  std::size_t elementSize = 0;
  std::vector<std::size_t> dims;  // when more than two
  std::vector<double> imaginary;
  std::string chars;  // column order, one byte per character
  std::vector<std::string> fieldNames;
  std::vector<mxArray*> children;  // struct fields (element 0) or cells
};

namespace {

std::set<const mxArray*> liveArrays;
std::set<void*> liveStringCopies;
std::string printed;
long failCountdown = -1;
host::Failure failure = host::Failure::HostError;
void (*atExit)() = nullptr;

mxArray* NewArray(host::ClassId classId, std::size_t rows, std::size_t columns) {
  if (failCountdown >= 0 && failCountdown-- == 0) {
    switch (failure) {
      case host::Failure::HostError:
        throw host::HostError("out of memory or dimension too large");
      case host::Failure::Interrupt:
        throw host::Interrupt();
      case host::Failure::BadAlloc:
        throw std::bad_alloc();
    }
  }
  auto* array = new mxArray;
  array->classId = classId;
  array->rows = rows;
  array->columns = columns;
  liveArrays.insert(array);
  return array;
}

const mxArray* Checked(const mxArray* array) {
  if (array == nullptr || liveArrays.count(array) == 0)
    throw std::logic_error("the test host was given an array it does not hold");
  return array;
}

mxArray* Checked(mxArray* array) {
  Checked(static_cast<const mxArray*>(array));
  return array;
}

void Adopt(mxArray*& slot, mxArray* value) {
  if (slot != nullptr) mxDestroyArray(slot);
  slot = value;
}

}  // namespace

extern "C" {

bool mxIsDouble(const mxArray* array) { return Checked(array)->classId == host::ClassId::Double; }
bool mxIsChar(const mxArray* array) { return Checked(array)->classId == host::ClassId::Char; }
bool mxIsLogical(const mxArray* array) {
  Checked(array);
  return false;
}
mxLogical* mxGetLogicals(const mxArray*) {
  throw std::logic_error("mxGetLogicals: the test host has no logical arrays");
}
bool mxIsComplex(const mxArray* array) { return Checked(array)->complex; }
std::size_t mxGetM(const mxArray* array) { return Checked(array)->rows; }
std::size_t mxGetN(const mxArray* array) { return Checked(array)->columns; }

double* mxGetPr(const mxArray* array) {
  auto* a = const_cast<mxArray*>(Checked(array));
  if (a->classId != host::ClassId::Double)
    throw std::logic_error("mxGetPr of an array that is not double");
  return a->real.empty() ? nullptr : a->real.data();
}

char* mxArrayToString(const mxArray* array) {
  const mxArray* a = Checked(array);
  if (a->classId != host::ClassId::Char) return nullptr;
  char* copy = static_cast<char*>(std::malloc(a->chars.size() + 1));
  std::memcpy(copy, a->chars.c_str(), a->chars.size() + 1);
  liveStringCopies.insert(copy);
  return copy;
}

mxChar* mxGetChars(const mxArray* array) {
  auto* a = const_cast<mxArray*>(Checked(array));
  if (a->classId != host::ClassId::Char) return nullptr;
  return a->chars.empty() ? nullptr : &a->chars[0];
}

std::size_t mxGetNumberOfElements(const mxArray* array) {
  const mxArray* a = Checked(array);
  return a->rows * a->columns;
}

void mxFree(void* memory) {
  if (memory == nullptr) return;
  if (liveStringCopies.erase(memory) == 0)
    throw std::logic_error("mxFree of memory the test host did not hand out");
  std::free(memory);
}

mxArray* mxCreateString(const char* text) {
  const std::size_t length = std::strlen(text);
  mxArray* array = NewArray(host::ClassId::Char, length == 0 ? 0 : 1, length);
  array->chars = text;
  return array;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  mxArray* array = NewArray(host::ClassId::Double, m, n);
  array->real.assign(m * n, 0.0);
  if (complexity == mxCOMPLEX) {
    array->complex = true;
    array->imaginary.assign(m * n, 0.0);
  }
  return array;
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* array = mxCreateDoubleMatrix(1, 1, mxREAL);
  array->real[0] = value;
  return array;
}

mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID classId,
                                    mxComplexity complexity) {
  if (complexity != mxREAL) throw std::logic_error("the test host makes real typed arrays only");
  std::size_t columns = 1;  // MATLAB's N: the product of every dimension after the first
  for (mwSize k = 1; k < ndim; ++k) columns *= dims[k];
  const std::size_t rows = ndim == 0 ? 0 : dims[0];
  const std::size_t count = rows * columns;
  static const std::pair<host::ClassId, std::size_t> kinds[] = {
      {host::ClassId::Double, 0}, {host::ClassId::Double, 8}, {host::ClassId::Single, 4},
      {host::ClassId::Int16, 2},  {host::ClassId::Int64, 8},  {host::ClassId::UInt8, 1}};
  const auto kind = kinds[classId];
  if (classId == mxUNKNOWN_CLASS) throw std::logic_error("no class given");
  mxArray* array = NewArray(kind.first, rows, ndim == 0 ? 0 : columns);
  if (ndim > 2) array->dims.assign(dims, dims + ndim);
  if (kind.first == host::ClassId::Double) {
    array->real.assign(count, 0.0);
  } else {
    array->elementSize = kind.second;
    array->typed.assign(count * kind.second, 0);
  }
  return array;
}

void* mxGetData(const mxArray* array) {
  auto* a = const_cast<mxArray*>(Checked(array));
  if (a->classId == host::ClassId::Double) return a->real.empty() ? nullptr : a->real.data();
  return a->typed.empty() ? nullptr : a->typed.data();
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int fieldCount, const char** fieldNames) {
  if (m != 1) throw std::logic_error("the test host holds struct rows only");
  mxArray* array = NewArray(host::ClassId::Struct, m, n);
  for (int k = 0; k < fieldCount; ++k) {
    for (const std::string& existing : array->fieldNames)
      if (existing == fieldNames[k]) throw std::logic_error("duplicate field name");
    array->fieldNames.emplace_back(fieldNames[k]);
  }
  array->children.assign(n * static_cast<std::size_t>(fieldCount), nullptr);
  return array;
}

void mxSetFieldByNumber(mxArray* array, mwIndex index, int field, mxArray* value) {
  mxArray* a = Checked(array);
  const std::size_t fieldCount = a->fieldNames.size();
  if (a->classId != host::ClassId::Struct || index >= a->rows * a->columns || field < 0 ||
      static_cast<std::size_t>(field) >= fieldCount)
    throw std::logic_error("mxSetFieldByNumber outside the struct");
  if (value != nullptr) Checked(value);
  Adopt(a->children[index * fieldCount + static_cast<std::size_t>(field)], value);
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  mxArray* array = NewArray(host::ClassId::Cell, m, n);
  array->children.assign(m * n, nullptr);
  return array;
}

void mxSetCell(mxArray* array, mwIndex index, mxArray* value) {
  mxArray* a = Checked(array);
  if (a->classId != host::ClassId::Cell || index >= a->children.size())
    throw std::logic_error("mxSetCell outside the cell array");
  if (value != nullptr) Checked(value);
  Adopt(a->children[index], value);
}

void mxDestroyArray(mxArray* array) {
  if (array == nullptr) return;
  Checked(array);
  for (mxArray* child : array->children) mxDestroyArray(child);
  liveArrays.erase(array);
  delete array;
}

int mexPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<std::size_t>(length));
    printed += text;
  }
  va_end(again);
  return length;
}

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char text[4096];
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  throw host::MexError(identifier, text);
}

int mexAtExit(void (*function)(void)) {
  atExit = function;
  return 0;
}

}  // extern "C"

namespace host {

namespace {
template <typename T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
}  // namespace

ClassId ClassOf(const mxArray* array) { return Checked(array)->classId; }
bool IsComplex(const mxArray* array) { return Checked(array)->complex; }
std::size_t Rows(const mxArray* array) { return Checked(array)->rows; }
std::size_t Columns(const mxArray* array) { return Checked(array)->columns; }
std::vector<double> RealValues(const mxArray* array) {
  const mxArray* a = Checked(array);
  if (a->elementSize == 0) return a->real;
  std::vector<double> values(a->typed.size() / a->elementSize);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const unsigned char* at = a->typed.data() + k * a->elementSize;
    switch (a->classId) {
      case ClassId::Single:
        values[k] = Load<float>(at);
        break;
      case ClassId::Int16:
        values[k] = Load<std::int16_t>(at);
        break;
      case ClassId::Int64:
        values[k] = static_cast<double>(Load<std::int64_t>(at));
        break;
      default:
        values[k] = *at;
        break;
    }
  }
  return values;
}

std::vector<std::size_t> Dimensions(const mxArray* array) {
  const mxArray* a = Checked(array);
  if (!a->dims.empty()) return a->dims;
  return {a->rows, a->columns};
}

std::string Text(const mxArray* array) {
  if (ClassOf(array) != ClassId::Char) throw std::logic_error("not a character array");
  return array->chars;
}

std::vector<std::string> FieldNames(const mxArray* structArray) {
  if (ClassOf(structArray) != ClassId::Struct) throw std::logic_error("not a struct");
  return structArray->fieldNames;
}

const mxArray* Field(const mxArray* structArray, const std::string& name, std::size_t element) {
  const std::vector<std::string> names = FieldNames(structArray);
  if (element >= structArray->rows * structArray->columns)
    throw std::logic_error("no such struct element");
  for (std::size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) return structArray->children[element * names.size() + k];
  throw std::logic_error("no field " + name);
}

const mxArray* Cell(const mxArray* cellArray, std::size_t index) {
  if (ClassOf(cellArray) != ClassId::Cell || index >= cellArray->children.size())
    throw std::logic_error("no such cell");
  return cellArray->children[index];
}

bool Equal(const mxArray* a, const mxArray* b) {
  if (a == nullptr || b == nullptr) return a == b;
  Checked(a);
  Checked(b);
  if (a->classId != b->classId || a->rows != b->rows || a->columns != b->columns ||
      a->complex != b->complex || a->real != b->real || a->imaginary != b->imaginary ||
      a->typed != b->typed || Dimensions(a) != Dimensions(b) || a->chars != b->chars ||
      a->fieldNames != b->fieldNames || a->children.size() != b->children.size())
    return false;
  for (std::size_t k = 0; k < a->children.size(); ++k)
    if (!Equal(a->children[k], b->children[k])) return false;
  return true;
}

mxArray* MakeComplexScalar(double real, double imaginary) {
  mxArray* array = mxCreateDoubleMatrix(1, 1, mxCOMPLEX);
  array->real[0] = real;
  array->imaginary[0] = imaginary;
  return array;
}

mxArray* MakeNumeric(ClassId classId, std::size_t rows, std::size_t columns) {
  mxArray* array = NewArray(classId, rows, columns);
  array->real.assign(rows * columns, 0.0);
  return array;
}

mxArray* MakeCharMatrix(const std::vector<std::string>& rows) {
  const std::size_t columns = rows.empty() ? 0 : rows[0].size();
  mxArray* array = NewArray(ClassId::Char, rows.size(), columns);
  for (std::size_t c = 0; c < columns; ++c)
    for (const std::string& row : rows) array->chars += row.at(c);
  return array;
}

std::string TakePrinted() {
  std::string text;
  text.swap(printed);
  return text;
}

std::size_t LiveArrays() { return liveArrays.size(); }
std::size_t LiveStringCopies() { return liveStringCopies.size(); }
void FailArrayCreation(long n, Failure kind) {
  failCountdown = n;
  failure = kind;
}
bool ArrayCreationFailurePending() { return failCountdown >= 0; }

void Unload() {
  void (*function)() = atExit;
  atExit = nullptr;
  if (function != nullptr) function();
}

bool UnloadRegistered() { return atExit != nullptr; }

}  // namespace host
