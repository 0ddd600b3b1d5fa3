#include "mex/column_set.h"

#include <cstring>

#include "mex/image_transpose.h"

struct ColumnSet::Column {
  enum class Kind { Unset, Scalars, Stack, Cells, Nested };
  Kind kind = Kind::Unset;
  OwnedArray array;
  mxClassID classId = mxDOUBLE_CLASS;
  Shape shape{0, 0};
  bool image = false;
  std::unique_ptr<ColumnSet> nested;
};

namespace {

std::size_t ElementSize(mxClassID classId) {
  switch (classId) {
    case mxSINGLE_CLASS:
      return 4;
    case mxINT16_CLASS:
      return 2;
    case mxUINT8_CLASS:
      return 1;
    default:
      return 8;
  }
}

OwnedArray MakeNumeric(const std::vector<std::size_t>& dims, mxClassID classId) {
  std::vector<mwSize> sizes(dims.begin(), dims.end());
  return OwnedArray(
      mxCreateUninitNumericArray(static_cast<mwSize>(sizes.size()), sizes.data(), classId, mxREAL));
}

// Runs work with the storage of array as Out*, Out the C++ type of classId.
template <typename Work>
void WithStorage(mxArray* array, mxClassID classId, Work work) {
  void* data = mxGetData(array);
  switch (classId) {
    case mxSINGLE_CLASS:
      work(static_cast<float*>(data));
      break;
    case mxINT16_CLASS:
      work(static_cast<std::int16_t*>(data));
      break;
    case mxINT64_CLASS:
      work(static_cast<std::int64_t*>(data));
      break;
    case mxUINT8_CLASS:
      work(static_cast<std::uint8_t*>(data));
      break;
    default:
      work(static_cast<double*>(data));
      break;
  }
}

// One record's values into its place: a row's value j at out[j * stride], an
// image transposed to column order.
template <typename Out, typename In>
void PlaceRow(Out* out, std::size_t stride, const In* values, std::size_t count) {
  for (std::size_t j = 0; j < count; ++j) out[j * stride] = static_cast<Out>(values[j]);
}

}  // namespace

ColumnSet::ColumnSet(const FieldNameTable& fields_, std::size_t rows_, bool native_)
    : fields(fields_), rows(rows_), native(native_) {
  for (int k = 0; k < fields.count; ++k) columns.push_back(std::make_unique<Column>());
}

ColumnSet::~ColumnSet() = default;

ColumnSet::Column& ColumnSet::At(int field) { return *columns[static_cast<std::size_t>(field)]; }

template <typename T>
void ColumnSet::StoreScalar(int field, std::size_t row, T value, mxClassID nativeClass) {
  Column& column = At(field);
  if (column.kind == Column::Kind::Unset) {
    column.kind = Column::Kind::Scalars;
    column.classId = native ? nativeClass : mxDOUBLE_CLASS;
    column.array = MakeNumeric({rows, 1}, column.classId);
  }
  if (row >= rows) return;
  WithStorage(column.array.get(), column.classId, [&](auto* out) {
    out[row] = static_cast<std::remove_reference_t<decltype(*out)>>(value);
  });
}

void ColumnSet::Scalar(int field, std::size_t row, double value) {
  StoreScalar(field, row, value, mxDOUBLE_CLASS);
}
void ColumnSet::Scalar(int field, std::size_t row, std::int64_t value) {
  StoreScalar(field, row, value, mxINT64_CLASS);
}
void ColumnSet::Scalar(int field, std::size_t row, float value) {
  StoreScalar(field, row, value, mxSINGLE_CLASS);
}

void ColumnSet::Text(int field, std::size_t row, const std::string& text) {
  Value(field, row, row < rows ? MakeText(text) : nullptr);
}

void ColumnSet::Value(int field, std::size_t row, OwnedArray value) {
  Column& column = At(field);
  if (column.kind == Column::Kind::Unset) {
    column.kind = Column::Kind::Cells;
    column.array.reset(mxCreateCellMatrix(static_cast<mwSize>(rows), 1));
  }
  if (row < rows) mxSetCell(column.array.get(), static_cast<mwIndex>(row), value.release());
}

ColumnSet& ColumnSet::Nested(int field, const FieldNameTable& nestedFields) {
  Column& column = At(field);
  if (column.kind == Column::Kind::Unset) {
    column.kind = Column::Kind::Nested;
    column.nested = std::make_unique<ColumnSet>(nestedFields, rows, native);
  }
  return *column.nested;
}

void ColumnSet::Row(int field, std::size_t row, const std::int16_t* values, std::size_t count) {
  Stack(field, row, values, {1, count}, mxINT16_CLASS, false);
}
void ColumnSet::Row(int field, std::size_t row, const float* values, std::size_t count) {
  Stack(field, row, values, {1, count}, mxSINGLE_CLASS, false);
}
void ColumnSet::Row(int field, std::size_t row, const double* values, std::size_t count) {
  Stack(field, row, values, {1, count}, mxDOUBLE_CLASS, false);
}
void ColumnSet::Image(int field, std::size_t row, const vigra::BasicImage<float>& image) {
  Stack(field, row, &image,
        {static_cast<std::size_t>(image.height()), static_cast<std::size_t>(image.width())},
        mxSINGLE_CLASS, true);
}
void ColumnSet::Image(int field, std::size_t row, const vigra::BasicImage<unsigned char>& image) {
  Stack(field, row, &image,
        {static_cast<std::size_t>(image.height()), static_cast<std::size_t>(image.width())},
        mxUINT8_CLASS, true);
}

// values is the row's first value, or the image itself.
template <typename T>
void ColumnSet::Stack(int field, std::size_t row, const T* values, Shape shape,
                      mxClassID nativeClass, bool image) {
  Column& column = At(field);
  const mxClassID classId = native ? nativeClass : mxDOUBLE_CLASS;
  if (column.kind == Column::Kind::Unset) {
    column.kind = Column::Kind::Stack;
    column.classId = classId;
    column.shape = shape;
    column.image = image;
    column.array = MakeNumeric(image ? std::vector<std::size_t>{shape[0], shape[1], rows}
                                     : std::vector<std::size_t>{rows, shape[1]},
                               classId);
  }
  if (row >= rows) return;
  if (column.kind == Column::Kind::Stack && column.shape != shape) Unstack(column, row);
  // Where the record goes: its slab of the stack, or an array of its own.
  OwnedArray own;
  mxArray* target = column.array.get();
  std::size_t base = row;
  std::size_t stride = rows;
  if (column.kind == Column::Kind::Cells) {
    own = MakeNumeric({shape[0], shape[1]}, classId);
    target = own.get();
    base = 0;
    stride = 1;
  } else if (image) {
    base = row * shape[0] * shape[1];
  }
  // An empty row or image has no storage to write to.
  if (shape[0] * shape[1] > 0) {
    WithStorage(target, classId, [&](auto* out) {
      if constexpr (std::is_arithmetic_v<T>)
        PlaceRow(out + base, stride, values, shape[1]);
      else
        TransposeImage(*values, out + base);
    });
  }
  if (own) mxSetCell(column.array.get(), static_cast<mwIndex>(row), own.release());
}

// The records' sizes differ: the stack becomes a cell of the filled rows'
// own arrays, and the rows after them get arrays of their own.
void ColumnSet::Unstack(Column& column, std::size_t filledRows) {
  OwnedArray cells(mxCreateCellMatrix(static_cast<mwSize>(rows), 1));
  for (std::size_t row = 0; row < filledRows; ++row)
    mxSetCell(cells.get(), static_cast<mwIndex>(row), Slab(column, row).release());
  column.array = std::move(cells);
  column.kind = Column::Kind::Cells;
}

OwnedArray ColumnSet::Slab(const Column& column, std::size_t row) const {
  OwnedArray own = MakeNumeric({column.shape[0], column.shape[1]}, column.classId);
  const std::size_t size = ElementSize(column.classId);
  const char* stack = static_cast<const char*>(mxGetData(column.array.get()));
  char* out = static_cast<char*>(mxGetData(own.get()));
  const std::size_t count = column.shape[0] * column.shape[1];
  if (count == 0) return own;
  if (column.image) {
    std::memcpy(out, stack + row * count * size, count * size);
  } else {
    for (std::size_t j = 0; j < count; ++j)
      std::memcpy(out + j * size, stack + (row + j * rows) * size, size);
  }
  return own;
}

OwnedArray ColumnSet::TakeColumn(int field) {
  Column& column = At(field);
  if (column.kind == Column::Kind::Nested) return column.nested->Finish();
  if (column.kind == Column::Kind::Unset) return MakeNumeric({rows, 1}, mxDOUBLE_CLASS);
  return std::move(column.array);
}

OwnedArray ColumnSet::Finish() {
  OwnedArray result = MakeStructArray(fields);
  for (int field = 0; field < fields.count; ++field)
    SetField(result.get(), field, TakeColumn(field));
  return result;
}
