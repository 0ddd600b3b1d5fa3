#include "mex/value_builders.h"

#include <algorithm>

#include "columns/place_values.h"

namespace {

OwnedArray MakeRealMatrix(std::size_t rows, std::size_t columns) {
  return OwnedArray(
      mxCreateDoubleMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(columns), mxREAL));
}

template <typename T>
OwnedArray MakeRow(const T* values, std::size_t count) {
  OwnedArray row = MakeRealMatrix(1, count);
  if (count > 0) std::copy(values, values + count, mxGetPr(row.get()));
  return row;
}

template <typename Pixel>
OwnedArray MakeImageMatrix(const vigra::BasicImage<Pixel>& image) {
  OwnedArray matrix = MakeRealMatrix(static_cast<std::size_t>(image.height()),
                                     static_cast<std::size_t>(image.width()));
  place_values::CopyImage(image, mxGetPr(matrix.get()), 1,
                          static_cast<std::ptrdiff_t>(image.height()));
  return matrix;
}

}  // namespace

OwnedArray MakeDoubleScalar(double value) { return OwnedArray(mxCreateDoubleScalar(value)); }

OwnedArray MakeText(const std::string& text) { return OwnedArray(mxCreateString(text.c_str())); }

OwnedArray MakeDoubleRow(const double* values, std::size_t count) { return MakeRow(values, count); }
OwnedArray MakeDoubleRow(const float* values, std::size_t count) { return MakeRow(values, count); }

OwnedArray MakeDoubleColumn(const double* values, std::size_t count) {
  OwnedArray column = MakeRealMatrix(count, 1);
  if (count > 0) std::copy(values, values + count, mxGetPr(column.get()));
  return column;
}
OwnedArray MakeInt16Row(const std::int16_t* values, std::size_t count) {
  return MakeRow(values, count);
}

OwnedArray MakeFloatImageMatrix(const vigra::BasicImage<float>& image) {
  return MakeImageMatrix(image);
}

OwnedArray MakeByteImageMatrix(const vigra::BasicImage<unsigned char>& image) {
  return MakeImageMatrix(image);
}
