// What a host implements to receive columns: the storage of one struct of
// columns laid out by a ColumnsLayout. The host makes every column when it
// is given the layout; the ColumnFiller then asks it for the blocks to
// write into and hands it each record's own values. Nothing here names a
// host's types: the MEX layer's MxColumns (mex/mx_columns.h) makes
// mxArrays, column-major; a host with row-major storage (N records first)
// serves the same layout by giving other strides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "columns/column_layout.h"

// Numeric storage of the class its column says, and where each value goes,
// in elements from data: value (record r, row y, column x) at
// r * record + y * row + x * column. A row of values has y = 0; a single
// array of one record (a cell's) has r = 0. Null data: nothing to write
// (no values).
struct NumericBlock {
  void* data = nullptr;
  std::ptrdiff_t record = 0;
  std::ptrdiff_t row = 0;
  std::ptrdiff_t column = 0;
};

class ColumnsTarget {
 public:
  // Fills the columns of a list's items; false when a record does not fit
  // its layout.
  using FillItems = std::function<bool(ColumnsTarget& items)>;

  // The block of field number field (Scalars: N values; Stack: N records of
  // the column's shape). Asked once per field before any record is filled.
  virtual NumericBlock Block(std::size_t field) = 0;
  // Record row's own array in a Cells field: height x width values.
  virtual NumericBlock Cell(std::size_t field, std::size_t row, std::size_t height,
                            std::size_t width) = 0;
  virtual void Text(std::size_t field, std::size_t row, const std::string& text) = 0;
  // The columns of a Nested field, same rows; asked once per field.
  virtual ColumnsTarget& Nested(std::size_t field) = 0;
  // Record row's items in a Lists field: the host makes the columns of
  // items, calls fill on them and keeps them in the record's place (the
  // one column alone when the items have one field). Returns what fill
  // returns.
  virtual bool List(std::size_t field, std::size_t row, const ColumnsLayout& items,
                    const FillItems& fill) = 0;
  // Record row's count matrices in a RangeLists field, then each matrix
  // (index from 0) of height x width values.
  virtual void Matrices(std::size_t field, std::size_t row, std::size_t count) = 0;
  virtual NumericBlock Matrix(std::size_t field, std::size_t row, std::size_t index,
                              std::size_t height, std::size_t width) = 0;

 protected:
  ~ColumnsTarget() = default;
};

// The dimensions of a numeric column in column-major storage of rows
// records: scalars N x 1, stacked rows N x K, images H x W x N.
struct ColumnMajorShape {
  std::size_t dims[3];
  std::size_t rank;
};

inline ColumnMajorShape ColumnMajorShapeOf(const ColumnLayout& column, std::size_t rows) {
  if (column.kind != ColumnKind::Stack) return {{rows, 1, 0}, 2};
  if (column.image) return {{column.height, column.width, rows}, 3};
  return {{rows, column.width, 0}, 2};
}

// The bytes the block of a Scalars or Stack column of rows records spans,
// from its data to just past its last value (any host's strides); 0 when
// it has no storage or a stride runs backwards.
inline std::size_t BlockBytes(const NumericBlock& block, const ColumnLayout& column,
                              std::size_t rows) {
  const bool stack = column.kind == ColumnKind::Stack;
  const std::size_t height = stack && column.image ? column.height : 1;
  const std::size_t width = stack ? column.width : 1;
  if (block.data == nullptr || rows == 0 || height == 0 || width == 0 || block.record < 0 ||
      block.row < 0 || block.column < 0)
    return 0;
  const std::size_t last = (rows - 1) * static_cast<std::size_t>(block.record) +
                           (height - 1) * static_cast<std::size_t>(block.row) +
                           (width - 1) * static_cast<std::size_t>(block.column);
  return (last + 1) * ElementSize(column.element);
}

// Where a column's values go in column-major storage (MATLAB's, a MAT
// file's) of rows records: scalars and stacked rows N x K, images H x W x N.
inline NumericBlock ColumnMajorBlock(const ColumnLayout& column, std::size_t rows, void* data) {
  NumericBlock block{data, 1, 0, 0};
  if (column.kind == ColumnKind::Stack) {
    if (column.image) {
      block.record = static_cast<std::ptrdiff_t>(column.height * column.width);
      block.row = 1;
      block.column = static_cast<std::ptrdiff_t>(column.height);
    } else {
      block.column = static_cast<std::ptrdiff_t>(rows);
    }
  }
  return block;
}
