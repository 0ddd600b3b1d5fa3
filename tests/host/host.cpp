#include "host.h"

#include <cstdarg>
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
  std::vector<double> real;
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
bool failByThrowing = false;

mxArray* NewArray(host::ClassId classId, std::size_t rows, std::size_t columns) {
  if (failCountdown >= 0 && failCountdown-- == 0) {
    if (failByThrowing) throw std::bad_alloc();
    return nullptr;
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

struct ArrayDestroyer {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using Owned = std::unique_ptr<mxArray, ArrayDestroyer>;

// A deep copy, as a host makes of what a called function is given; null
// when an array creation failed (what was copied so far is released).
mxArray* Copy(const mxArray* array) {
  if (array == nullptr) return nullptr;
  Owned copy(NewArray(array->classId, array->rows, array->columns));
  if (!copy) return nullptr;
  copy->complex = array->complex;
  copy->real = array->real;
  copy->imaginary = array->imaginary;
  copy->chars = array->chars;
  copy->fieldNames = array->fieldNames;
  copy->children.assign(array->children.size(), nullptr);
  for (std::size_t k = 0; k < array->children.size(); ++k) {
    if (array->children[k] == nullptr) continue;
    copy->children[k] = Copy(array->children[k]);
    if (copy->children[k] == nullptr) return nullptr;
  }
  return copy.release();
}

mxArray* NumberToCells(const mxArray* row) {
  if (row->classId != host::ClassId::Double || row->complex || row->rows != 1)
    throw std::logic_error("the test host's num2cell takes a real row");
  Owned cells(mxCreateCellMatrix(1, row->columns));
  if (!cells) return nullptr;
  for (std::size_t k = 0; k < row->columns; ++k) {
    mxArray* scalar = mxCreateDoubleMatrix(1, 1, mxREAL);
    if (scalar == nullptr) return nullptr;
    scalar->real[0] = row->real[k];
    cells->children[k] = scalar;
  }
  return cells.release();
}

// struct(name1, cells1, ...): element k of field j holds a copy of cell k.
mxArray* StructOfCells(int count, mxArray* arguments[]) {
  if (count < 2 || count % 2 != 0)
    throw std::logic_error("the test host's struct takes name / cell pairs");
  const std::size_t elements = Checked(arguments[1])->columns;
  std::vector<std::string> names;
  for (int k = 0; k < count; k += 2) {
    const mxArray* name = Checked(arguments[k]);
    const mxArray* cells = Checked(arguments[k + 1]);
    if (name->classId != host::ClassId::Char || cells->classId != host::ClassId::Cell ||
        cells->rows != 1 || cells->columns != elements || elements == 0)
      throw std::logic_error("the test host's struct takes names and 1 x N cells, N > 0");
    names.push_back(name->chars);
  }
  std::vector<const char*> pointers;
  for (const std::string& name : names) pointers.push_back(name.c_str());
  Owned result(mxCreateStructMatrix(1, elements, static_cast<int>(names.size()), pointers.data()));
  if (!result) return nullptr;
  for (std::size_t e = 0; e < elements; ++e) {
    for (std::size_t f = 0; f < names.size(); ++f) {
      const mxArray* value = arguments[2 * f + 1]->children[e];
      if (value == nullptr) continue;
      mxArray* copy = Copy(value);
      if (copy == nullptr) return nullptr;
      result->children[e * names.size() + f] = copy;
    }
  }
  return result.release();
}

mxArray* CallError(const std::string& functionName) {
  const char* fieldNames[] = {"message"};
  failCountdown = -1;  // the error object itself is made
  mxArray* error = mxCreateStructMatrix(1, 1, 1, fieldNames);
  error->children[0] = mxCreateString(("out of memory in " + functionName).c_str());
  return error;
}

}  // namespace

extern "C" {

bool mxIsDouble(const mxArray* array) { return Checked(array)->classId == host::ClassId::Double; }
bool mxIsChar(const mxArray* array) { return Checked(array)->classId == host::ClassId::Char; }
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
  if (array != nullptr) array->chars = text;
  return array;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  mxArray* array = NewArray(host::ClassId::Double, m, n);
  if (array == nullptr) return nullptr;
  array->real.assign(m * n, 0.0);
  if (complexity == mxCOMPLEX) {
    array->complex = true;
    array->imaginary.assign(m * n, 0.0);
  }
  return array;
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int fieldCount, const char** fieldNames) {
  if (m != 1) throw std::logic_error("the test host holds struct rows only");
  mxArray* array = NewArray(host::ClassId::Struct, m, n);
  if (array == nullptr) return nullptr;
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
  if (array != nullptr) array->children.assign(m * n, nullptr);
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

mxArray* mexCallMATLABWithTrap(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[],
                               const char* functionName) {
  const std::string name = functionName;
  if (nlhs != 1) throw std::logic_error("the test host's calls give one output");
  for (int k = 0; k < nrhs; ++k) Checked(prhs[k]);
  if (!(name == "num2cell" && nrhs == 1) && name != "struct")
    throw std::logic_error("the test host cannot call " + name);
  mxArray* output = nullptr;
  try {  // the call's own out of memory is trapped like any error of the call
    output = name == "struct" ? StructOfCells(nrhs, prhs) : NumberToCells(prhs[0]);
  } catch (const std::bad_alloc&) {
    output = nullptr;
  }
  if (output == nullptr) return CallError(name);
  plhs[0] = output;
  return nullptr;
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

void mexErrMsgTxt(const char* text) { throw host::MexError(text); }

}  // extern "C"

namespace host {

ClassId ClassOf(const mxArray* array) { return Checked(array)->classId; }
bool IsComplex(const mxArray* array) { return Checked(array)->complex; }
std::size_t Rows(const mxArray* array) { return Checked(array)->rows; }
std::size_t Columns(const mxArray* array) { return Checked(array)->columns; }
std::vector<double> RealValues(const mxArray* array) { return Checked(array)->real; }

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
      a->chars != b->chars || a->fieldNames != b->fieldNames ||
      a->children.size() != b->children.size())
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
void FailArrayCreation(long n, bool throwBadAlloc) {
  failCountdown = n;
  failByThrowing = throwBadAlloc;
}
bool ArrayCreationFailurePending() { return failCountdown >= 0; }

}  // namespace host
