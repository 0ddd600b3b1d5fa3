// The Python binding's storage for columns: each column of a ColumnsLayout
// in a buffer of its own, row-major with the records first as NumPy holds
// them (scalars N, stacked rows N x K, stacked images N x H x W), filled
// with no Python object in reach so that a read runs without the GIL.
// ToPython then hands every buffer to a NumPy array that owns it (no copy)
// and makes the texts, cells and lists Python's lists.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "columns/column_target.h"

// Numeric values of one class: in a buffer of our own that a NumPy array
// takes over, or in a NumPy array made for them.
struct NumericBuffer {
  std::unique_ptr<unsigned char[]> data;  // ours, or null
  std::shared_ptr<void> array;            // the NumPy array's reference, or null
  void* values = nullptr;                 // where the values go
  ElementClass element = ElementClass::Double;
  std::vector<std::size_t> shape;

  // A buffer of our own.
  static NumericBuffer Make(ElementClass element, std::vector<std::size_t> shape);
  // The array of the values from now on.
  pybind11::object ToArray();
};

// Makes the buffer of a whole column (scalars, a stack): where a read is
// given one that makes NumPy arrays, the columns are filled in NumPy's own
// storage (its allocator asks the system for large pages where it can).
using ColumnBufferMaker = NumericBuffer (*)(ElementClass element, std::vector<std::size_t> shape);
// A C-contiguous NumPy array; takes the GIL while it makes it.
NumericBuffer MakeNumpyBuffer(ElementClass element, std::vector<std::size_t> shape);

class NumpyColumns final : public ColumnsTarget {
 public:
  NumpyColumns(std::vector<ColumnLayout> fields, std::size_t rows,
               ColumnBufferMaker make = NumericBuffer::Make);
  NumpyColumns(const NumpyColumns&) = delete;
  NumpyColumns& operator=(const NumpyColumns&) = delete;
  ~NumpyColumns();

  NumericBlock Block(std::size_t field) override;
  NumericBlock Cell(std::size_t field, std::size_t row, std::size_t height,
                    std::size_t width) override;
  void Text(std::size_t field, std::size_t row, const std::string& text) override;
  ColumnsTarget& Nested(std::size_t field) override;
  bool List(std::size_t field, std::size_t row, const ColumnsLayout& items,
            const FillItems& fill) override;
  void Matrices(std::size_t field, std::size_t row, std::size_t count) override;
  NumericBlock Matrix(std::size_t field, std::size_t row, std::size_t index, std::size_t height,
                      std::size_t width) override;

  // A dict of the columns in the Form's order (single: a layout of one
  // field gives that column alone, as a list's items of one field show;
  // exactTexts: see TextToPython). Needs the GIL; the buffers go to the
  // arrays.
  pybind11::object ToPython(bool exactTexts, bool single = false);

 private:
  struct Column {
    NumericBuffer values;                              // Scalars, Stack
    std::vector<NumericBuffer> cells;                  // Cells
    std::vector<std::string> texts;                    // Texts
    std::unique_ptr<NumpyColumns> nested;              // Nested
    std::vector<std::unique_ptr<NumpyColumns>> lists;  // Lists, by record
    std::vector<std::vector<NumericBuffer>> matrices;  // RangeLists, by record
  };

  std::vector<ColumnLayout> fields;
  std::size_t rows;
  ColumnBufferMaker make;
  std::vector<Column> columns;
};

// A text of the file as Python's str: valid UTF-8 passes through, every
// other byte is the character of its number (U+0080..U+00FF), as the
// tool's JSON gives it. exact: a text that is no valid UTF-8 is its bytes
// instead, which the writer gives back as they were (a str is written as
// its UTF-8, so U+00FF would not be the byte 0xFF again).
pybind11::object TextToPython(const std::string& text, bool exact = false);
