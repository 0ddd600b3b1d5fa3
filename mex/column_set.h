// The records of a file as one struct of columns, N rows, filled row by row
// straight into the arrays the caller receives: a per-record scalar becomes
// an N x 1 column, a text an N x 1 cell of character rows, a per-record row
// of values an N x K matrix and an image an H x W x N array while every
// record's size agrees (an N x 1 cell of the records' own arrays once one
// differs), a nested struct a struct of columns. No array is made per
// scalar or per stacked value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <vigra/basicimage.hxx>

#include "mex/field_sink.h"

class ColumnSet {
 public:
  // native: values keep the file's own classes (int16 samples, single
  // images and floats, uint8 thresholds, int64 times) instead of doubles.
  ColumnSet(const FieldNameTable& fields, std::size_t rows, bool native);
  ColumnSet(const ColumnSet&) = delete;
  ColumnSet& operator=(const ColumnSet&) = delete;
  ~ColumnSet();

  // Each sets field number field of row row; rows are filled in order, and
  // a field gets one kind of value in every row. A row at or past rows()
  // only declares the field's kind, so that no records still give every
  // field its shape.
  void Scalar(int field, std::size_t row, double value);
  void Scalar(int field, std::size_t row, std::int64_t value);
  void Scalar(int field, std::size_t row, float value);
  void Text(int field, std::size_t row, const std::string& text);
  void Row(int field, std::size_t row, const std::int16_t* values, std::size_t count);
  void Row(int field, std::size_t row, const float* values, std::size_t count);
  void Row(int field, std::size_t row, const double* values, std::size_t count);
  void Image(int field, std::size_t row, const vigra::BasicImage<float>& image);
  void Image(int field, std::size_t row, const vigra::BasicImage<unsigned char>& image);
  // A value of its own in an N x 1 cell.
  void Value(int field, std::size_t row, OwnedArray value);
  // The nested struct of columns of field, made at its first use.
  ColumnSet& Nested(int field, const FieldNameTable& fields);

  std::size_t Rows() const { return rows; }
  bool Native() const { return native; }

  // The 1 x 1 struct of the columns; or one column alone.
  OwnedArray Finish();
  OwnedArray TakeColumn(int field);

 private:
  struct Column;
  Column& At(int field);
  template <typename T>
  void StoreScalar(int field, std::size_t row, T value, mxClassID nativeClass);
  // A stacked record's shape: {1, K} for a row, {H, W} for an image.
  using Shape = std::array<std::size_t, 2>;
  template <typename T>
  void Stack(int field, std::size_t row, const T* values, Shape shape, mxClassID nativeClass,
             bool image);
  void Unstack(Column& column, std::size_t filledRows);
  OwnedArray Slab(const Column& column, std::size_t row) const;

  FieldNameTable fields;
  std::size_t rows;
  bool native;
  std::vector<std::unique_ptr<Column>> columns;
};
