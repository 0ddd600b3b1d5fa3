#include "mex/mx_columns.h"

namespace {

mxClassID ClassOf(ElementClass element) {
  switch (element) {
    case ElementClass::Single:
      return mxSINGLE_CLASS;
    case ElementClass::Int64:
      return mxINT64_CLASS;
    case ElementClass::Int16:
      return mxINT16_CLASS;
    case ElementClass::UInt8:
      return mxUINT8_CLASS;
    default:
      return mxDOUBLE_CLASS;
  }
}

// Every value is written by the filler before the array is handed out.
OwnedArray MakeNumeric(const ColumnMajorShape& shape, ElementClass element) {
  mwSize sizes[3] = {0, 0, 0};
  for (std::size_t d = 0; d < shape.rank; ++d) sizes[d] = static_cast<mwSize>(shape.dims[d]);
  return OwnedArray(mxCreateUninitNumericArray(shape.rank, sizes, ClassOf(element), mxREAL));
}

OwnedArray MakeCells(std::size_t rows, std::size_t columns) {
  return OwnedArray(mxCreateCellMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns)));
}

NumericBlock OwnArray(const mxArray* array, std::size_t height) {
  return NumericBlock{mxGetData(array), 0, 1, static_cast<std::ptrdiff_t>(height)};
}

}  // namespace

MxColumns::MxColumns(const ColumnsLayout& layout) : MxColumns(layout.fields, layout.rows) {}

MxColumns::MxColumns(const std::vector<ColumnLayout>& fields_, std::size_t rows_)
    : fields(fields_), rows(rows_), arrays(fields_.size()), nested(fields_.size()) {
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const ColumnLayout& column = fields[k];
    switch (column.kind) {
      case ColumnKind::Scalars:
      case ColumnKind::Stack:
        arrays[k] = MakeNumeric(ColumnMajorShapeOf(column, rows), column.element);
        break;
      case ColumnKind::Nested:
        nested[k].reset(new MxColumns(column.fields, rows));
        break;
      default:
        arrays[k] = MakeCells(rows, 1);
        break;
    }
  }
}

MxColumns::~MxColumns() = default;

NumericBlock MxColumns::Block(std::size_t field) {
  return ColumnMajorBlock(fields[field], rows, mxGetData(arrays[field].get()));
}

NumericBlock MxColumns::Cell(std::size_t field, std::size_t row, std::size_t height,
                             std::size_t width) {
  OwnedArray own = MakeNumeric({{height, width, 0}, 2}, fields[field].element);
  const NumericBlock block = OwnArray(own.get(), height);
  mxSetCell(arrays[field].get(), static_cast<mwIndex>(row), own.release());
  return block;
}

void MxColumns::Text(std::size_t field, std::size_t row, const std::string& text) {
  mxSetCell(arrays[field].get(), static_cast<mwIndex>(row), mxCreateString(text.c_str()));
}

ColumnsTarget& MxColumns::Nested(std::size_t field) { return *nested[field]; }

bool MxColumns::List(std::size_t field, std::size_t row, const ColumnsLayout& items,
                     const FillItems& fill) {
  MxColumns columns(items.fields, items.rows);
  const bool filled = fill(columns);
  mxSetCell(arrays[field].get(), static_cast<mwIndex>(row), columns.Finish(true).release());
  return filled;
}

void MxColumns::Matrices(std::size_t field, std::size_t row, std::size_t count) {
  mxSetCell(arrays[field].get(), static_cast<mwIndex>(row), MakeCells(1, count).release());
}

NumericBlock MxColumns::Matrix(std::size_t field, std::size_t row, std::size_t index,
                               std::size_t height, std::size_t width) {
  mxArray* list = mxGetCell(arrays[field].get(), static_cast<mwIndex>(row));
  OwnedArray matrix(
      mxCreateDoubleMatrix(static_cast<mwSize>(height), static_cast<mwSize>(width), mxREAL));
  const NumericBlock block = OwnArray(matrix.get(), height);
  mxSetCell(list, static_cast<mwIndex>(index), matrix.release());
  return block;
}

OwnedArray MxColumns::Finish(bool single) {
  if (single && fields.size() == 1) {
    if (nested[0]) return nested[0]->Finish();
    return std::move(arrays[0]);
  }
  std::vector<const char*> names;
  for (const ColumnLayout& column : fields) names.push_back(column.name);
  OwnedArray result(mxCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data()));
  for (std::size_t k = 0; k < fields.size(); ++k) {
    OwnedArray value = nested[k] ? nested[k]->Finish() : std::move(arrays[k]);
    mxSetFieldByNumber(result.get(), 0, static_cast<int>(k), value.release());
  }
  return result;
}
