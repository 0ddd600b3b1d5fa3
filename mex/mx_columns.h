// The MEX layer's storage for columns: each column of a ColumnsLayout as an
// mxArray, column-major as MATLAB holds it: scalars N x 1, stacked rows
// N x K, stacked images H x W x N, texts, cells and lists N x 1 cells,
// nested structs 1 x 1 structs of columns. Finish hands them over as the
// 1 x 1 struct of VarneskMatlabReadColumns.
#pragma once

#include <memory>
#include <vector>

#include "columns/column_target.h"
#include "mex.h"
#include "mex/owned_array.h"

class MxColumns final : public ColumnsTarget {
 public:
  // Makes every column of layout (which must outlive this).
  explicit MxColumns(const ColumnsLayout& layout);
  MxColumns(const MxColumns&) = delete;
  MxColumns& operator=(const MxColumns&) = delete;
  ~MxColumns();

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

  // The 1 x 1 struct of the columns; a layout of one field gives that
  // column alone when single.
  OwnedArray Finish(bool single = false);

 private:
  MxColumns(const std::vector<ColumnLayout>& fields, std::size_t rows);

  const std::vector<ColumnLayout>& fields;
  std::size_t rows;
  std::vector<OwnedArray> arrays;                  // by field
  std::vector<std::unique_ptr<MxColumns>> nested;  // by field, for Nested
};
