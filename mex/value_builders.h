// The shared builders that turn decoded values into MATLAB arrays: every
// number a real double, sequences 1 x N rows, images H x W matrices whose rows
// are the image rows, texts character rows, records 1 x 1 structs and lists of
// records 1 x N cell rows. Each returns a new array owned by the caller. The
// host raises an error when it cannot make an array; none is ever null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vigra/basicimage.hxx>

#include "mex.h"
#include "mex/owned_array.h"

OwnedArray MakeDoubleScalar(double value);
// Times and counts go to MATLAB as the nearest double.
inline double NearestDouble(std::int64_t value) { return static_cast<double>(value); }
OwnedArray MakeText(const std::string& text);
OwnedArray MakeDoubleRow(const double* values, std::size_t count);
// A count x 1 column.
OwnedArray MakeDoubleColumn(const double* values, std::size_t count);
// float32 values widen to double exactly.
OwnedArray MakeDoubleRow(const float* values, std::size_t count);
// The 16-bit values are taken as signed.
OwnedArray MakeInt16Row(const std::int16_t* values, std::size_t count);
OwnedArray MakeFloatImageMatrix(const vigra::BasicImage<float>& image);
OwnedArray MakeByteImageMatrix(const vigra::BasicImage<unsigned char>& image);
// A 1 x N cell row, cell i holding buildElement(elements[i]).
template <typename Sequence, typename ElementBuilder>
OwnedArray MakeCellRow(const Sequence& elements, ElementBuilder buildElement) {
  OwnedArray cells(mxCreateCellMatrix(1, static_cast<mwSize>(elements.size())));
  mwIndex index = 0;
  for (const auto& element : elements)
    mxSetCell(cells.get(), index++, buildElement(element).release());
  return cells;
}
