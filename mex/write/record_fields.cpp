#include "mex/write/record_fields.h"

#include <cmath>
#include <cstring>

namespace {

bool IsRealNumeric(const mxArray* a) {
  return a != nullptr && (mxIsNumeric(a) || mxIsLogical(a)) && !mxIsComplex(a);
}

// Element i of a real numeric or logical array as a double; whole, when
// given, gets it exactly (meaningful for the integer classes).
double ElementAt(const mxArray* a, std::size_t i, std::int64_t* whole) {
  const void* data = mxGetData(a);
  auto as = [&](auto sample) {
    using T = decltype(sample);
    const T value = static_cast<const T*>(data)[i];
    if (whole != nullptr) *whole = static_cast<std::int64_t>(value);
    return static_cast<double>(value);
  };
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS:
      return static_cast<const double*>(data)[i];
    case mxSINGLE_CLASS:
      return static_cast<const float*>(data)[i];
    case mxLOGICAL_CLASS:
      return as(static_cast<mxLogical>(0));
    case mxINT8_CLASS:
      return as(std::int8_t{0});
    case mxUINT8_CLASS:
      return as(std::uint8_t{0});
    case mxINT16_CLASS:
      return as(std::int16_t{0});
    case mxUINT16_CLASS:
      return as(std::uint16_t{0});
    case mxINT32_CLASS:
      return as(std::int32_t{0});
    case mxUINT32_CLASS:
      return as(std::uint32_t{0});
    case mxINT64_CLASS:
      return as(std::int64_t{0});
    default:  // uint64: whole numbers beyond int64 do not fit any field
      return as(std::uint64_t{0});
  }
}

bool IsIntegerClass(const mxArray* a) {
  const mxClassID id = mxGetClassID(a);
  return id != mxDOUBLE_CLASS && id != mxSINGLE_CLASS;
}

std::size_t Dimension(const mxArray* a, std::size_t k) {
  const std::size_t count = static_cast<std::size_t>(mxGetNumberOfDimensions(a));
  return k < count ? static_cast<std::size_t>(mxGetDimensions(a)[k]) : 1;
}

bool IsVector(const mxArray* a) {
  return mxGetNumberOfDimensions(a) == 2 && (Dimension(a, 0) <= 1 || Dimension(a, 1) <= 1);
}

bool VectorValues(const mxArray* a, std::vector<double>& values) {
  if (!IsRealNumeric(a) || !(IsVector(a) || mxIsEmpty(a))) return false;
  const std::size_t n = mxGetNumberOfElements(a);
  values.resize(n);
  for (std::size_t i = 0; i < n; ++i) values[i] = ElementAt(a, i, nullptr);
  return true;
}

// Plane `plane` of an H x W (x N) array, row by row.
bool MatrixValues(const mxArray* a, std::size_t plane, NumberMatrix& matrix) {
  if (!IsRealNumeric(a) || mxGetNumberOfDimensions(a) > 3) return false;
  matrix.rows = Dimension(a, 0);
  matrix.columns = Dimension(a, 1);
  const std::size_t size = matrix.rows * matrix.columns;
  if (mxIsEmpty(a)) matrix.rows = matrix.columns = 0;
  matrix.values.resize(matrix.rows * matrix.columns);
  for (std::size_t y = 0; y < matrix.rows; ++y)
    for (std::size_t x = 0; x < matrix.columns; ++x)
      matrix.values[y * matrix.columns + x] =
          ElementAt(a, plane * size + x * matrix.rows + y, nullptr);
  return true;
}

bool TextOf(const mxArray* a, std::string& text) {
  if (a == nullptr) return false;
  if (mxIsEmpty(a) && (mxIsChar(a) || mxIsNumeric(a))) {
    text.clear();
    return true;
  }
  if (!mxIsChar(a) || mxGetM(a) != 1) return false;
  const std::size_t n = mxGetN(a);
  const mxChar* chars = mxGetChars(a);
  text.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The file holds bytes: a character beyond one byte (MATLAB's are 16-bit)
    // has no file form.
    if constexpr (sizeof(mxChar) > 1) {
      if (static_cast<std::uint32_t>(chars[i]) > 0xFF) return false;
    }
    text[i] = static_cast<char>(chars[i]);
  }
  return true;
}

bool MatricesOf(const mxArray* cells, std::vector<NumberMatrix>& matrices) {
  if (cells == nullptr || !mxIsCell(cells)) return false;
  const std::size_t n = mxGetNumberOfElements(cells);
  matrices.resize(n);
  for (std::size_t j = 0; j < n; ++j)
    if (!MatrixValues(mxGetCell(cells, j), 0, matrices[j])) return false;
  return true;
}

// The fields of element `element` of a struct array.
class StructFields final : public RecordFields {
 public:
  StructFields(const mxArray* s, std::size_t element_, WriteProblem& problem, std::string prefix)
      : RecordFields(problem, std::move(prefix)), structArray(s), element(element_) {}

  bool Has(const char* name) const override { return mxGetFieldNumber(structArray, name) >= 0; }
  bool Text(const char* name, std::string& text) override {
    return TextOf(Value(name), text) || Fail("badText", name, "must be a character row of bytes");
  }
  bool Numbers(const char* name, std::vector<double>& values) override {
    return VectorValues(Value(name), values) ||
           Fail("badValue", name, "must be a real numeric row");
  }
  bool Matrix(const char* name, NumberMatrix& matrix) override {
    const mxArray* a = Value(name);
    return (a != nullptr && mxGetNumberOfDimensions(a) == 2 && MatrixValues(a, 0, matrix)) ||
           Fail("badValue", name, "must be a real numeric matrix");
  }
  std::unique_ptr<RecordFields> Nested(const char* name) override {
    const mxArray* a = Value(name);
    if (a == nullptr || !mxIsStruct(a) || mxGetNumberOfElements(a) != 1) {
      Fail("badValue", name, "must be a 1 x 1 struct");
      return nullptr;
    }
    return std::make_unique<StructFields>(a, 0, problem, prefix + name + ".");
  }
  bool ListSize(const char* name, std::size_t& count) override {
    const mxArray* a = Value(name);
    if (a == nullptr || !(mxIsCell(a) || mxIsStruct(a) || mxIsEmpty(a)))
      return Fail("badValue", name, "must be a cell of structs");
    count = mxGetNumberOfElements(a);
    return true;
  }
  std::unique_ptr<RecordFields> ListElement(const char* name, std::size_t index) override {
    const mxArray* a = Value(name);
    const std::string elementName = prefix + name + "{" + std::to_string(index + 1) + "}.";
    if (mxIsStruct(a)) return std::make_unique<StructFields>(a, index, problem, elementName);
    const mxArray* cell = mxGetCell(a, index);
    if (cell == nullptr || !mxIsStruct(cell) || mxGetNumberOfElements(cell) != 1) {
      Fail("badValue", name, "must be a cell of 1 x 1 structs");
      return nullptr;
    }
    return std::make_unique<StructFields>(cell, 0, problem, elementName);
  }
  bool MatrixList(const char* name, std::vector<NumberMatrix>& matrices) override {
    return MatricesOf(Value(name), matrices) ||
           Fail("badValue", name, "must be a cell of real numeric matrices");
  }

 protected:
  bool ScalarValue(const char* name, double& value, std::int64_t& whole, bool& isWhole) override {
    const mxArray* a = Value(name);
    if (!IsRealNumeric(a) || mxGetNumberOfElements(a) != 1)
      return Fail("badValue", name, "must be a real numeric scalar");
    value = ElementAt(a, 0, &whole);
    isWhole = IsIntegerClass(a);
    return true;
  }

 private:
  const mxArray* Value(const char* name) {
    return mxGetField(structArray, static_cast<mwIndex>(element), name);
  }

  const mxArray* structArray;
  std::size_t element;
};

// Row `row` of a struct of columns: N x 1 columns, N x K rows, H x W x N
// images, N x 1 cells of what does not stack.
class ColumnFields final : public RecordFields {
 public:
  ColumnFields(const mxArray* columns_, std::size_t rows_, std::size_t row_, WriteProblem& problem,
               std::string prefix)
      : RecordFields(problem, std::move(prefix)), columns(columns_), rows(rows_), row(row_) {}

  bool Has(const char* name) const override { return mxGetFieldNumber(columns, name) >= 0; }
  bool Text(const char* name, std::string& text) override {
    return TextOf(Cell(name), text) ||
           Fail("badText", name, "must be an N x 1 cell of character rows of bytes");
  }
  bool Numbers(const char* name, std::vector<double>& values) override {
    const mxArray* a = Column(name);
    if (a != nullptr && mxIsCell(a)) {
      if (VectorValues(Cell(name), values)) return true;
    } else if (IsRealNumeric(a) && mxGetNumberOfDimensions(a) == 2 && mxGetM(a) == rows) {
      const std::size_t k = mxGetN(a);
      values.resize(k);
      for (std::size_t j = 0; j < k; ++j) values[j] = ElementAt(a, j * rows + row, nullptr);
      return true;
    }
    return Fail("badValue", name, "must be an N x K matrix or an N x 1 cell of rows");
  }
  bool Matrix(const char* name, NumberMatrix& matrix) override {
    const mxArray* a = Column(name);
    if (a != nullptr && mxIsCell(a)) {
      const mxArray* cell = Cell(name);
      if (cell != nullptr && mxGetNumberOfDimensions(cell) == 2 && MatrixValues(cell, 0, matrix))
        return true;
    } else if (a != nullptr && Dimension(a, 2) == rows && MatrixValues(a, row, matrix)) {
      return true;
    }
    return Fail("badValue", name, "must be an H x W x N array or an N x 1 cell of matrices");
  }
  std::unique_ptr<RecordFields> Nested(const char* name) override {
    const mxArray* a = Column(name);
    if (a == nullptr || !mxIsStruct(a) || mxGetNumberOfElements(a) != 1) {
      Fail("badValue", name, "must be a 1 x 1 struct of columns");
      return nullptr;
    }
    return std::make_unique<ColumnFields>(a, rows, row, problem, prefix + name + ".");
  }
  bool ListSize(const char* name, std::size_t& count) override {
    const mxArray* list = Cell(name);
    if (list == nullptr) return Fail("badValue", name, "must be an N x 1 cell");
    if (mxIsStruct(list)) {
      count = RecordCountOfColumns(list);
    } else if (mxIsCell(list) || IsRealNumeric(list)) {
      // A line's datasets: an M x K matrix or an M x 1 cell of rows.
      count = mxIsEmpty(list) ? 0 : mxGetM(list);
    } else {
      return Fail("badValue", name, "must hold a struct of columns, a matrix or a cell");
    }
    return true;
  }
  std::unique_ptr<RecordFields> ListElement(const char* name, std::size_t index) override;
  bool MatrixList(const char* name, std::vector<NumberMatrix>& matrices) override {
    return MatricesOf(Cell(name), matrices) ||
           Fail("badValue", name, "must be an N x 1 cell of cells of matrices");
  }

  static std::size_t RecordCountOfColumns(const mxArray* s);

 protected:
  bool ScalarValue(const char* name, double& value, std::int64_t& whole, bool& isWhole) override {
    const mxArray* a = Column(name);
    if (!IsRealNumeric(a) || mxGetNumberOfElements(a) != rows)
      return Fail("badValue", name, "must be a real numeric scalar, or an N x 1 column of them");
    value = ElementAt(a, row, &whole);
    isWhole = IsIntegerClass(a);
    return true;
  }

 private:
  const mxArray* Column(const char* name) { return mxGetField(columns, 0, name); }
  // Cell `row` of an N x 1 cell column.
  const mxArray* Cell(const char* name) {
    const mxArray* a = Column(name);
    if (a == nullptr || !mxIsCell(a) || mxGetNumberOfElements(a) != rows) return nullptr;
    return mxGetCell(a, row);
  }

  const mxArray* columns;
  std::size_t rows;
  std::size_t row;
};

// One dataset of a line in the columns form: row `index` of the line's
// M x K matrix, or cell `index` of its M x 1 cell, as the field "e".
class DatasetRowFields final : public RecordFields {
 public:
  DatasetRowFields(const mxArray* datasets_, std::size_t index_, WriteProblem& problem,
                   std::string prefix)
      : RecordFields(problem, std::move(prefix)), datasets(datasets_), index(index_) {}

  bool Has(const char* name) const override { return std::strcmp(name, "e") == 0; }
  bool Text(const char* name, std::string&) override { return Fail("missing", name, "is missing"); }
  bool Numbers(const char*, std::vector<double>& values) override {
    if (mxIsCell(datasets)) {
      if (VectorValues(mxGetCell(datasets, index), values)) return true;
    } else if (IsRealNumeric(datasets) && mxGetNumberOfDimensions(datasets) == 2) {
      const std::size_t m = mxGetM(datasets);
      const std::size_t k = mxGetN(datasets);
      values.resize(k);
      for (std::size_t j = 0; j < k; ++j) values[j] = ElementAt(datasets, j * m + index, nullptr);
      return true;
    }
    return Fail("badValue", "e", "must be a real numeric row");
  }
  bool Matrix(const char* name, NumberMatrix&) override {
    return Fail("missing", name, "is missing");
  }
  std::unique_ptr<RecordFields> Nested(const char* name) override {
    Fail("missing", name, "is missing");
    return nullptr;
  }
  bool ListSize(const char* name, std::size_t&) override {
    return Fail("missing", name, "is missing");
  }
  std::unique_ptr<RecordFields> ListElement(const char* name, std::size_t) override {
    Fail("missing", name, "is missing");
    return nullptr;
  }
  bool MatrixList(const char* name, std::vector<NumberMatrix>&) override {
    return Fail("missing", name, "is missing");
  }

 protected:
  bool ScalarValue(const char* name, double&, std::int64_t&, bool&) override {
    return Fail("missing", name, "is missing");
  }

 private:
  const mxArray* datasets;
  std::size_t index;
};

std::unique_ptr<RecordFields> ColumnFields::ListElement(const char* name, std::size_t index) {
  const mxArray* list = Cell(name);
  const std::string elementName =
      prefix + name + "{" + std::to_string(row + 1) + "}(" + std::to_string(index + 1) + ").";
  if (mxIsStruct(list))
    return std::make_unique<ColumnFields>(list, RecordCountOfColumns(list), index, problem,
                                          elementName);
  return std::make_unique<DatasetRowFields>(list, index, problem, elementName);
}

// The rows of a struct of columns: those of its first field that is no
// struct (a nested struct has the same rows).
std::size_t ColumnFields::RecordCountOfColumns(const mxArray* s) {
  const int fields = mxGetNumberOfFields(s);
  for (int k = 0; k < fields; ++k) {
    const mxArray* a = mxGetFieldByNumber(s, 0, k);
    if (a == nullptr) continue;
    if (mxIsStruct(a)) return RecordCountOfColumns(a);
    if (mxIsCell(a) || mxGetNumberOfDimensions(a) == 2) return mxGetM(a);
    return Dimension(a, 2);  // an H x W x N stack of images
  }
  return 0;
}

// The 1 x 1 struct of VarneskMatlab and the columns of one record differ
// only in the texts (a row, or a cell) and in what a line or object holds.
bool IsColumnsForm(const mxArray* records, int op) {
  if (mxGetNumberOfElements(records) != 1) return false;
  if (op == 2 || op == 4) {
    const mxArray* information = mxGetField(records, 0, "Information");
    return information != nullptr && mxIsCell(information);
  }
  if (op == 3) {
    // The columns hold per object a struct of columns of its lines; the
    // struct a cell row of line structs. No lines at all: columns of no
    // records have no threshold either.
    const mxArray* lines = mxGetField(records, 0, "data");
    if (lines == nullptr || !mxIsCell(lines)) return false;
    if (mxIsEmpty(lines)) {
      const mxArray* threshold = mxGetField(records, 0, "Threshold");
      return threshold != nullptr && mxIsEmpty(threshold);
    }
    const mxArray* first = mxGetCell(lines, 0);
    if (first == nullptr || !mxIsStruct(first)) return false;
    const mxArray* information = mxGetField(first, 0, "Information");
    return information != nullptr && mxIsCell(information);
  }
  // Scalars, rows and images have one shape in both.
  return false;
}

}  // namespace

bool RecordFields::Fail(const char* mnemonic, const char* name, const std::string& what) {
  if (!problem.IsSet()) {
    problem.mnemonic = mnemonic;
    problem.text = "field \"" + prefix + name + "\" " + what;
  }
  return false;
}

bool RecordFields::Scalar(const char* name, double& value) {
  if (!Has(name)) return Fail("missing", name, "is missing");
  std::int64_t whole = 0;
  bool isWhole = false;
  return ScalarValue(name, value, whole, isWhole);
}

bool RecordFields::Whole(const char* name, std::int64_t low, std::int64_t high,
                         std::int64_t& value) {
  if (!Has(name)) return Fail("missing", name, "is missing");
  double number = 0.0;
  std::int64_t exact = 0;
  bool isExact = false;
  if (!ScalarValue(name, number, exact, isExact)) return false;
  if (!isExact) {
    // 2^63 is the first double beyond int64.
    if (!(number == std::floor(number)) || !(number >= -9223372036854775808.0) ||
        !(number < 9223372036854775808.0))
      return Fail("notWhole", name, "must be a whole number");
    exact = static_cast<std::int64_t>(number);
  }
  if (exact < low || exact > high)
    return Fail("outOfRange", name,
                "must be within " + std::to_string(low) + ".." + std::to_string(high));
  value = exact;
  return true;
}

std::size_t RecordCountOf(const mxArray* records, int op, WriteProblem& problem) {
  if (!mxIsStruct(records)) {
    problem = {"badRecords", "the records must be a struct, a struct array or a struct of columns"};
    return 0;
  }
  if (IsColumnsForm(records, op) ||
      (mxGetNumberOfElements(records) == 1 && op != 2 && op != 3 && op != 4))
    return ColumnFields::RecordCountOfColumns(records);
  return mxGetNumberOfElements(records);
}

std::unique_ptr<RecordFields> RecordFieldsOf(const mxArray* records, int op, std::size_t index,
                                             WriteProblem& problem) {
  if (IsColumnsForm(records, op) ||
      (mxGetNumberOfElements(records) == 1 && op != 2 && op != 3 && op != 4))
    return std::make_unique<ColumnFields>(records, ColumnFields::RecordCountOfColumns(records),
                                          index, problem, "");
  return std::make_unique<StructFields>(records, index, problem, "");
}
