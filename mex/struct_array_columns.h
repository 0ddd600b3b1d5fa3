// Builds a 1 x N struct array column by column: each scalar field gathers
// into one double row, every other field into one cell row, and the host makes
// the struct array from these columns in one call. The host then creates no
// array per scalar, which in Octave costs more than the record's own values.
#pragma once

#include <cstddef>
#include <vector>

#include "mex.h"
#include "mex/builders.h"

class StructArrayColumns final : public FieldSink {
 public:
  StructArrayColumns(const FieldNameTable& fields, std::size_t count);
  ~StructArrayColumns();
  StructArrayColumns(const StructArrayColumns&) = delete;
  StructArrayColumns& operator=(const StructArrayColumns&) = delete;

  // The element that the next values belong to; each element sets each
  // field once, elements in order.
  void SelectElement(std::size_t element) { current = element; }
  void Set(int field, mxArray* value) override;
  void SetScalar(int field, double value) override;

  // The struct array (it owns what the columns held), or null when the host
  // could not make it.
  mxArray* Finish();

 private:
  struct Column {
    std::vector<double> scalars;  // while every value so far was a scalar
    mxArray* cells = nullptr;     // once a value was not
  };

  bool MakeCells(Column& column);
  mxArray* CellsOf(Column& column);

  FieldNameTable fields;
  std::size_t count;
  std::size_t current = 0;
  std::vector<Column> columns;
};
