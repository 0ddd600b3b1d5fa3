#include "mex/struct_array_columns.h"

#include <memory>

namespace {

struct ArrayDestroyer {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using OwnedArray = std::unique_ptr<mxArray, ArrayDestroyer>;

// name(inputs...), or null when an input is missing or the call failed. The
// inputs stay the caller's: the host copies what it is given.
OwnedArray CallHost(const char* name, const std::vector<OwnedArray>& inputs) {
  std::vector<mxArray*> arguments;
  for (const OwnedArray& input : inputs) {
    if (!input) return nullptr;
    arguments.push_back(input.get());
  }
  mxArray* output = nullptr;
  OwnedArray failure(mexCallMATLABWithTrap(1, &output, static_cast<int>(arguments.size()),
                                           arguments.data(), name));
  if (failure) return nullptr;
  return OwnedArray(output);
}

}  // namespace

StructArrayColumns::StructArrayColumns(const FieldNameTable& fields_, std::size_t count_)
    : fields(fields_), count(count_), columns(static_cast<std::size_t>(fields_.count)) {}

StructArrayColumns::~StructArrayColumns() {
  for (Column& column : columns) mxDestroyArray(column.cells);
}

bool StructArrayColumns::MakeCells(Column& column) {
  column.cells = mxCreateCellMatrix(1, static_cast<mwSize>(count));
  if (column.cells == nullptr) return false;
  // Only the elements before the current one have set their scalars.
  for (std::size_t k = 0; k < current && k < column.scalars.size(); ++k)
    mxSetCell(column.cells, static_cast<mwIndex>(k), MakeDoubleScalar(column.scalars[k]));
  column.scalars = std::vector<double>();
  return true;
}

void StructArrayColumns::Set(int field, mxArray* value) {
  OwnedArray owned(value);  // released if the cells cannot be made
  Column& column = columns[static_cast<std::size_t>(field)];
  if (column.cells == nullptr && !MakeCells(column)) return;
  mxSetCell(column.cells, static_cast<mwIndex>(current), owned.release());
}

void StructArrayColumns::SetScalar(int field, double value) {
  Column& column = columns[static_cast<std::size_t>(field)];
  if (column.cells != nullptr) {
    mxSetCell(column.cells, static_cast<mwIndex>(current), MakeDoubleScalar(value));
    return;
  }
  if (column.scalars.empty()) column.scalars.resize(count);
  column.scalars[current] = value;
}

// The column as a 1 x count cell row, handed over to the caller.
mxArray* StructArrayColumns::CellsOf(Column& column) {
  if (column.cells != nullptr) {
    mxArray* cells = column.cells;
    column.cells = nullptr;
    return cells;
  }
  if (column.scalars.empty()) return mxCreateCellMatrix(1, static_cast<mwSize>(count));
  std::vector<OwnedArray> row;
  row.emplace_back(MakeDoubleRow(column.scalars.data(), count));
  column.scalars = std::vector<double>();
  return CallHost("num2cell", row).release();
}

mxArray* StructArrayColumns::Finish() {
  // struct() of empty cells gives 0 x 0; a 1 x 0 array is made directly.
  if (count == 0) return mxCreateStructMatrix(1, 0, fields.count, fields.names);
  std::vector<OwnedArray> arguments;
  arguments.reserve(2 * columns.size());
  for (int k = 0; k < fields.count; ++k) {
    arguments.emplace_back(mxCreateString(fields.names[k]));
    arguments.emplace_back(CellsOf(columns[static_cast<std::size_t>(k)]));
  }
  return CallHost("struct", arguments).release();
}
