#include "mex/write/record_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "mex/argument.h"
#include "records/record_forms.h"
#include "records/record_type.h"

namespace {

// Sparse arrays are refused: their storage holds the non-zeros alone.
bool IsRealNumeric(const mxArray* a) {
  return a != nullptr && (mxIsNumeric(a) || mxIsLogical(a)) && !mxIsComplex(a) && !mxIsSparse(a);
}

// What a field holds, for the text of a problem: "not a 3 x 3 sparse double".
std::string Not(const mxArray* a) {
  return a == nullptr ? "not an unset value" : std::string("not ") + argument::Describe(a).text;
}

// The storage of a real numeric or logical array, asked of the host once.
struct NumericView {
  NumericView() : id(mxUNKNOWN_CLASS), data(nullptr) {}
  explicit NumericView(const mxArray* a) : id(mxGetClassID(a)), data(mxGetData(a)) {}

  // out[j] = element first + j * stride as a double, for j < count.
  void Copy(std::size_t first, std::size_t stride, std::size_t count, double* out) const {
    auto copy = [&](auto* typed) {
      for (std::size_t j = 0; j < count; ++j)
        out[j] = static_cast<double>(typed[first + j * stride]);
    };
    Dispatch(copy);
  }
  // Element i as a double, and exactly for the integer classes: each is
  // looked at in its own type before it is converted.
  ScalarNumber At(std::size_t i) const {
    ScalarNumber number;
    auto at = [&](auto* typed) {
      using T = std::remove_cv_t<std::remove_pointer_t<decltype(typed)>>;
      const T v = typed[i];
      number.value = static_cast<double>(v);
      if constexpr (std::is_integral_v<T>) {
        number.isInteger = true;
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
          number.beyondInt64 = v > static_cast<T>(std::numeric_limits<std::int64_t>::max());
          number.unsignedWhole = v;
        }
        if (!number.beyondInt64) number.whole = static_cast<std::int64_t>(v);
      }
    };
    Dispatch(at);
    return number;
  }

  // out[y * columns + x] = element first + x * rows + y: a column-major plane
  // row by row, in tiles of 64 columns by 32 rows, so that reads run down
  // the columns and the few rows a tile writes stay in cache (measured best
  // of a few tile shapes on 2048 x 2048 images).
  void CopyTransposed(std::size_t first, std::size_t rows, std::size_t columns, double* out) const {
    constexpr std::size_t kTileColumns = 64;
    constexpr std::size_t kTileRows = 32;
    auto copy = [&](auto* typed) {
      for (std::size_t x0 = 0; x0 < columns; x0 += kTileColumns) {
        const std::size_t x1 = std::min(x0 + kTileColumns, columns);
        for (std::size_t y0 = 0; y0 < rows; y0 += kTileRows) {
          const std::size_t y1 = std::min(y0 + kTileRows, rows);
          for (std::size_t x = x0; x < x1; ++x) {
            const auto* column = typed + first + x * rows;
            for (std::size_t y = y0; y < y1; ++y)
              out[y * columns + x] = static_cast<double>(column[y]);
          }
        }
      }
    };
    Dispatch(copy);
  }

  template <typename Work>
  void Dispatch(Work& work) const {
    switch (id) {
      case mxDOUBLE_CLASS:
        return work(static_cast<const double*>(data));
      case mxSINGLE_CLASS:
        return work(static_cast<const float*>(data));
      case mxLOGICAL_CLASS:
        return work(static_cast<const mxLogical*>(data));
      case mxINT8_CLASS:
        return work(static_cast<const std::int8_t*>(data));
      case mxUINT8_CLASS:
        return work(static_cast<const std::uint8_t*>(data));
      case mxINT16_CLASS:
        return work(static_cast<const std::int16_t*>(data));
      case mxUINT16_CLASS:
        return work(static_cast<const std::uint16_t*>(data));
      case mxINT32_CLASS:
        return work(static_cast<const std::int32_t*>(data));
      case mxUINT32_CLASS:
        return work(static_cast<const std::uint32_t*>(data));
      case mxINT64_CLASS:
        return work(static_cast<const std::int64_t*>(data));
      default:
        return work(static_cast<const std::uint64_t*>(data));
    }
  }

  mxClassID id;
  const void* data;
};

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
  if (n > 0) NumericView(a).Copy(0, 1, n, values.data());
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
  // Column-major in MATLAB, row by row here.
  if (!matrix.values.empty())
    NumericView(a).CopyTransposed(plane * size, matrix.rows, matrix.columns, matrix.values.data());
  return true;
}

bool TextOf(const mxArray* a, std::string& text) {
  if (a == nullptr) return false;
  if (mxIsEmpty(a) && (mxIsChar(a) || mxIsNumeric(a))) {
    text.clear();
    return true;
  }
  if (!mxIsChar(a) || mxGetNumberOfDimensions(a) != 2 || mxGetM(a) != 1) return false;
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

// A field's array found once by name, kept for every later record: the
// decoders name their fields by the same literals each time.
struct FoundField {
  const char* name;
  int number;  // in the struct, -1 when it has none of that name
};

class FieldFinder {
 public:
  explicit FieldFinder(const mxArray* s_) : s(s_) {}
  int Number(const char* name) {
    for (const FoundField& found : known)
      if (found.name == name) return found.number;
    const int number = mxGetFieldNumber(s, name);
    known.push_back({name, number});
    return number;
  }
  const mxArray* Value(const char* name, std::size_t element) {
    const int number = Number(name);
    return number < 0 ? nullptr : mxGetFieldByNumber(s, static_cast<mwIndex>(element), number);
  }

 private:
  const mxArray* s;
  std::vector<FoundField> known;
};

// The fields of one element of a struct array.
class StructFields final : public RecordFields {
 public:
  StructFields(const mxArray* s, std::size_t element_, WriteProblem& problem, std::string prefix)
      : RecordFields(problem, std::move(prefix)), finder(s), element(element_) {}

  void MoveTo(std::size_t index) override { element = index; }
  bool Has(const char* name) override { return finder.Number(name) >= 0; }
  bool Text(const char* name, std::string& text) override {
    const mxArray* a = Value(name);
    return TextOf(a, text) || Fail("badText", name, "must be a character row of bytes, " + Not(a));
  }
  bool Numbers(const char* name, std::vector<double>& values) override {
    const mxArray* a = Value(name);
    return VectorValues(a, values) ||
           Fail("badValue", name, "must be a real numeric row, " + Not(a));
  }
  bool Matrix(const char* name, NumberMatrix& matrix) override {
    const mxArray* a = Value(name);
    return (a != nullptr && mxGetNumberOfDimensions(a) == 2 && MatrixValues(a, 0, matrix)) ||
           Fail("badValue", name, "must be a real numeric matrix, " + Not(a));
  }
  std::unique_ptr<RecordFields> Nested(const char* name) override {
    const mxArray* a = Value(name);
    if (a == nullptr || !mxIsStruct(a) || mxGetNumberOfElements(a) != 1) {
      Fail("badValue", name, "must be a 1 x 1 struct, " + Not(a));
      return nullptr;
    }
    return std::make_unique<StructFields>(a, 0, problem, prefix + name + ".");
  }
  bool ListSize(const char* name, std::size_t& count) override {
    const mxArray* a = Value(name);
    if (a == nullptr || !(mxIsCell(a) || mxIsStruct(a) || mxIsEmpty(a)))
      return Fail("badValue", name, "must be a cell of structs, " + Not(a));
    count = mxGetNumberOfElements(a);
    return true;
  }
  std::unique_ptr<RecordFields> ListElement(const char* name, std::size_t index) override {
    const mxArray* a = Value(name);
    const std::string elementName = prefix + name + "{" + std::to_string(index + 1) + "}.";
    if (mxIsStruct(a)) return std::make_unique<StructFields>(a, index, problem, elementName);
    const mxArray* cell = mxGetCell(a, static_cast<mwIndex>(index));
    if (cell == nullptr || !mxIsStruct(cell) || mxGetNumberOfElements(cell) != 1) {
      Fail("badValue", name, "must be a cell of 1 x 1 structs, " + Not(cell));
      return nullptr;
    }
    return std::make_unique<StructFields>(cell, 0, problem, elementName);
  }
  bool MatrixList(const char* name, std::vector<NumberMatrix>& matrices) override {
    return MatricesOf(Value(name), matrices) ||
           Fail("badValue", name, "must be a cell of real numeric matrices");
  }

 protected:
  bool ScalarValue(const char* name, ScalarNumber& number) override {
    const mxArray* a = Value(name);
    if (!IsRealNumeric(a) || mxGetNumberOfElements(a) != 1)
      return Fail("badValue", name, "must be a real numeric scalar, " + Not(a));
    number = NumericView(a).At(0);
    return true;
  }

 private:
  const mxArray* Value(const char* name) { return finder.Value(name, element); }

  FieldFinder finder;
  std::size_t element;
};

// Row `row` of a struct of columns: N x 1 columns, N x K rows, H x W x N
// images, N x 1 cells of what does not stack. Each column is looked at once.
class ColumnFields final : public RecordFields {
 public:
  ColumnFields(const mxArray* columns_, std::size_t rows_, std::size_t row_, WriteProblem& problem,
               std::string prefix)
      : RecordFields(problem, std::move(prefix)), columns(columns_), rows(rows_), row(row_) {}

  void MoveTo(std::size_t index) override { row = index; }
  bool Has(const char* name) override { return Find(name).array != nullptr; }
  bool Text(const char* name, std::string& text) override {
    return TextOf(Cell(name), text) ||
           Fail("badText", name, "must be an N x 1 cell of character rows of bytes");
  }
  bool Numbers(const char* name, std::vector<double>& values) override {
    const Column& column = Find(name);
    const mxArray* a = column.array;
    if (a != nullptr && mxIsCell(a)) {
      if (VectorValues(Cell(name), values)) return true;
    } else if (column.stacks != Stacks::Nothing) {
      // An N x 1 column is also a row of one value per record.
      values.resize(column.width);
      if (column.width > 0) column.view.Copy(row, rows, column.width, values.data());
      return true;
    }
    return Fail("badValue", name, "must be an N x K matrix or an N x 1 cell of rows, " + Not(a));
  }
  bool Matrix(const char* name, NumberMatrix& matrix) override {
    const mxArray* a = Find(name).array;
    if (a != nullptr && mxIsCell(a)) {
      const mxArray* cell = Cell(name);
      if (cell != nullptr && mxGetNumberOfDimensions(cell) == 2 && MatrixValues(cell, 0, matrix))
        return true;
    } else if (a != nullptr && Dimension(a, 2) == rows && MatrixValues(a, row, matrix)) {
      return true;
    }
    return Fail("badValue", name,
                "must be an H x W x N array or an N x 1 cell of matrices, " + Not(a));
  }
  std::unique_ptr<RecordFields> Nested(const char* name) override {
    const mxArray* a = Find(name).array;
    if (a == nullptr || !mxIsStruct(a) || mxGetNumberOfElements(a) != 1) {
      Fail("badValue", name, "must be a 1 x 1 struct of columns, " + Not(a));
      return nullptr;
    }
    return std::make_unique<ColumnFields>(a, rows, row, problem, prefix + name + ".");
  }
  bool ListSize(const char* name, std::size_t& count) override {
    const mxArray* list = Cell(name);
    if (list == nullptr) return Fail("badValue", name, "must be an N x 1 cell");
    if (mxIsStruct(list)) {
      if (mxGetNumberOfElements(list) != 1)
        return Fail("badValue", name, "must hold 1 x 1 structs of columns, " + Not(list));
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
  bool ScalarValue(const char* name, ScalarNumber& number) override {
    const Column& column = Find(name);
    if (column.stacks != Stacks::Scalars)
      return Fail(
          "badValue", name,
          "must be a real numeric scalar, or an N x 1 column of them, " + Not(column.array));
    number = column.view.At(row);
    return true;
  }

 private:
  enum class Stacks { Nothing, Scalars, Rows };
  struct Column {
    const char* name = nullptr;
    const mxArray* array = nullptr;
    NumericView view;
    Stacks stacks = Stacks::Nothing;  // numbers stacked by row, as the readers give them
    std::size_t width = 0;            // K of an N x K matrix
  };

  const Column& Find(const char* name) {
    for (const Column& column : known)
      if (column.name == name) return column;
    Column column;
    column.name = name;
    column.array = mxGetField(columns, 0, name);
    const mxArray* a = column.array;
    if (IsRealNumeric(a) && mxGetNumberOfDimensions(a) == 2 && mxGetM(a) == rows) {
      column.view = NumericView(a);
      column.stacks = mxGetN(a) == 1 ? Stacks::Scalars : Stacks::Rows;
      column.width = mxGetN(a);
    }
    // A row of one value each is both a scalar and a row of length one.
    known.push_back(column);
    return known.back();
  }
  // Cell `row` of an N x 1 cell column.
  const mxArray* Cell(const char* name) {
    const mxArray* a = Find(name).array;
    if (a == nullptr || !mxIsCell(a) || mxGetNumberOfElements(a) != rows) return nullptr;
    return mxGetCell(a, static_cast<mwIndex>(row));
  }

  const mxArray* columns;
  std::size_t rows;
  std::size_t row;
  std::vector<Column> known;
};

// One dataset of a line in the columns form: row `index` of the line's
// M x K matrix, or cell `index` of its M x 1 cell, as the one field a
// dataset's struct has (the columns show a list of one-field items as that
// field's column).
class DatasetRowFields final : public RecordFields {
 public:
  DatasetRowFields(const mxArray* datasets_, std::size_t index_, WriteProblem& problem,
                   std::string prefix)
      : RecordFields(problem, std::move(prefix)), datasets(datasets_), index(index_) {}

  void MoveTo(std::size_t index_) override { index = index_; }
  bool Has(const char*) override { return true; }
  bool Text(const char* name, std::string&) override { return Fail("missing", name, "is missing"); }
  bool Numbers(const char* name, std::vector<double>& values) override {
    if (mxIsCell(datasets)) {
      if (VectorValues(mxGetCell(datasets, index), values)) return true;
    } else if (IsRealNumeric(datasets) && mxGetNumberOfDimensions(datasets) == 2) {
      const std::size_t m = mxGetM(datasets);
      const std::size_t k = mxGetN(datasets);
      values.resize(k);
      if (k > 0) NumericView(datasets).Copy(index, m, k, values.data());
      return true;
    }
    return Fail("badValue", name, "must be a real numeric row");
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
  bool ScalarValue(const char* name, ScalarNumber&) override {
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
  if (list != nullptr && mxIsStruct(list)) {
    if (mxGetNumberOfElements(list) != 1) {
      Fail("badValue", name, "must hold 1 x 1 structs of columns, " + Not(list));
      return nullptr;
    }
    return std::make_unique<ColumnFields>(list, RecordCountOfColumns(list), index, problem,
                                          elementName);
  }
  if (list == nullptr) {
    Fail("badValue", name, "must be an N x 1 cell");
    return nullptr;
  }
  return std::make_unique<DatasetRowFields>(list, index, problem, elementName);
}

// The rows of a struct of columns: those of its first field that is no
// struct (a nested struct has the same rows).
std::size_t ColumnFields::RecordCountOfColumns(const mxArray* s) {
  if (mxGetNumberOfElements(s) != 1) return 0;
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

// Whether the fields of element element of s have the shapes of one record
// of the Form walked: every scalar 1 x 1, texts character rows, rows and
// images numeric, lists cells of such records. Absent fields decide nothing.
class OneRecordShapes {
 public:
  OneRecordShapes(const mxArray* s_, mwIndex element_) : s(s_), element(element_) {}
  template <typename T>
  void Scalar(FieldName name, const T&, ScalarSpec) {
    if (const mxArray* a = Field(name)) one = one && mxGetNumberOfElements(a) == 1;
  }
  void Text(FieldName name, const std::string&) {
    if (const mxArray* a = Field(name)) one = one && !mxIsCell(a);
  }
  template <typename RowT>
  void Row(FieldName name, const RowT&, const RowSpec&) {
    if (const mxArray* a = Field(name)) one = one && !mxIsCell(a) && (IsVector(a) || mxIsEmpty(a));
  }
  template <typename Pixel>
  void Image(FieldName name, const vigra::BasicImage<Pixel>&, const ImageSpec&) {
    if (const mxArray* a = Field(name))
      one = one && !mxIsCell(a) && mxGetNumberOfDimensions(a) == 2;
  }
  template <typename Part>
  void Nested(FieldName name, const Part& part, const NestSpec&) {
    const mxArray* a = Field(name);
    if (a != nullptr && mxIsStruct(a) && mxGetNumberOfElements(a) == 1) {
      OneRecordShapes inner(a, 0);
      Describe(inner, part);
      one = one && inner.one;
    }
  }
  template <typename Item>
  void List(FieldName name, const std::vector<Item>&, const ListSpec&) {
    const mxArray* a = Field(name);
    if (a == nullptr || !mxIsCell(a)) return;
    const Item item{};
    const std::size_t n = mxGetNumberOfElements(a);
    for (std::size_t k = 0; one && k < n; ++k) {
      const mxArray* cell = mxGetCell(a, static_cast<mwIndex>(k));
      if (cell == nullptr || !mxIsStruct(cell)) {
        one = false;
      } else if (mxGetNumberOfElements(cell) == 1) {
        OneRecordShapes inner(cell, 0);
        Describe(inner, item);
        one = inner.one;
      }
    }
  }
  template <typename Lists>
  void RangeLists(FieldName name, const Lists&, const ListSpec&) {
    const mxArray* a = Field(name);
    if (a == nullptr || !mxIsCell(a)) return;
    const std::size_t n = mxGetNumberOfElements(a);
    for (std::size_t k = 0; one && k < n; ++k) {
      const mxArray* cell = mxGetCell(a, static_cast<mwIndex>(k));
      one = cell == nullptr || !mxIsCell(cell);
    }
  }

  bool one = true;

 private:
  const mxArray* Field(FieldName name) const { return mxGetField(s, element, name.text); }
  const mxArray* s;
  mwIndex element;
};

// The rows of a struct of columns: those of its time (its int64 scalar),
// else of its first scalar in Form order, else of its first field present.
class ColumnRows {
 public:
  explicit ColumnRows(const mxArray* s_) : s(s_) {}
  // A time (the record's int64) first, else the first scalar.
  template <typename T>
  void Scalar(FieldName name, const T&, ScalarSpec) {
    const mxArray* a = Field(name);
    if (a == nullptr) return;
    const bool time = std::is_same_v<T, std::int64_t>;
    if (!timeFound && (time || !scalarFound)) rows = mxGetM(a);
    timeFound = timeFound || time;
    scalarFound = found = true;
  }
  void Text(FieldName name, const std::string&) { Take(Field(name), false); }
  template <typename RowT>
  void Row(FieldName name, const RowT&, const RowSpec&) {
    Take(Field(name), false);
  }
  template <typename Pixel>
  void Image(FieldName name, const vigra::BasicImage<Pixel>&, const ImageSpec&) {
    Take(Field(name), true);
  }
  template <typename Part>
  void Nested(FieldName name, const Part& part, const NestSpec&) {
    const mxArray* a = Field(name);
    if (found || a == nullptr || !mxIsStruct(a) || mxGetNumberOfElements(a) != 1) return;
    ColumnRows inner(a);
    Describe(inner, part);
    if (inner.found) Set(inner.rows);
  }
  template <typename Item>
  void List(FieldName name, const std::vector<Item>&, const ListSpec&) {
    Take(Field(name), false);
  }
  template <typename Lists>
  void RangeLists(FieldName name, const Lists&, const ListSpec&) {
    Take(Field(name), false);
  }

  std::size_t rows = 0;
  bool found = false;

 private:
  const mxArray* Field(FieldName name) const { return mxGetField(s, 0, name.text); }
  // An image stack holds its records along its third dimension.
  void Take(const mxArray* a, bool image) {
    if (a != nullptr) Set(image && !mxIsCell(a) ? Dimension(a, 2) : mxGetM(a));
  }
  void Set(std::size_t n) {
    if (!found) rows = n;
    found = true;
  }
  const mxArray* s;
  bool scalarFound = false;
  bool timeFound = false;
};

// How the writer reads records: a struct array (or one struct of one
// record's shapes) element by element, or a struct of columns, with its rows.
struct InputForm {
  bool columns = false;
  std::size_t count = 0;
};

InputForm FormOf(const mxArray* records, int op) {
  if (mxGetNumberOfElements(records) != 1 || mxGetNumberOfFields(records) == 0)
    return InputForm{false, mxGetNumberOfElements(records)};
  return VisitRecordType(op, [&](auto type) {
    using Record = typename decltype(type)::Type;
    static const Record record{};
    OneRecordShapes shapes(records, 0);
    Describe(shapes, record);
    if (shapes.one) return InputForm{false, 1};
    ColumnRows rows(records);
    Describe(rows, record);
    return InputForm{true, rows.rows};
  });
}

}  // namespace

std::size_t RecordCountOf(const mxArray* records, int op, WriteProblem& problem) {
  if (!mxIsStruct(records)) {
    problem = {
        "badRecords",
        "the records must be a struct, a struct array or a struct of columns, " + Not(records)};
    return 0;
  }
  return FormOf(records, op).count;
}

std::unique_ptr<RecordFields> RecordFieldsOf(const mxArray* records, int op,
                                             WriteProblem& problem) {
  const InputForm form = FormOf(records, op);
  if (form.columns) return std::make_unique<ColumnFields>(records, form.count, 0, problem, "");
  return std::make_unique<StructFields>(records, 0, problem, "");
}
