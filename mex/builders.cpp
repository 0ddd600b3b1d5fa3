#include "mex/builders.h"

#include <algorithm>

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

// MATLAB stores the H x W matrix column by column, the image is stored row by
// row: a transpose. It runs over bands of 16 image rows, 256 columns at a time,
// so each column's 16 doubles fill whole cache lines while the band's rows stay
// in cache; walking a whole column per pixel column would miss on every read.
template <typename Pixel>
OwnedArray MakeImageMatrix(const vigra::BasicImage<Pixel>& image) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t height = static_cast<std::size_t>(image.height());
  OwnedArray matrix = MakeRealMatrix(height, width);
  if (width == 0 || height == 0) return matrix;
  double* out = mxGetPr(matrix.get());
  const Pixel* pixels = image.data();
  constexpr std::size_t kBandRows = 16;
  constexpr std::size_t kBandColumns = 256;
  for (std::size_t y0 = 0; y0 < height; y0 += kBandRows) {
    const std::size_t y1 = std::min(y0 + kBandRows, height);
    for (std::size_t x0 = 0; x0 < width; x0 += kBandColumns) {
      const std::size_t x1 = std::min(x0 + kBandColumns, width);
      for (std::size_t x = x0; x < x1; ++x) {
        double* column = out + x * height;
        const Pixel* source = pixels + x;
        for (std::size_t y = y0; y < y1; ++y) column[y] = static_cast<double>(source[y * width]);
      }
    }
  }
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

OwnedArray MakeStructArray(const FieldNameTable& fields, std::size_t count) {
  return OwnedArray(
      mxCreateStructMatrix(1, static_cast<mwSize>(count), fields.count, fields.names));
}

void SetField(mxArray* structArray, int field, OwnedArray value) {
  mxSetFieldByNumber(structArray, 0, field, value.release());
}
