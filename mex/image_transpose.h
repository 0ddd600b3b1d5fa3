// MATLAB stores an H x W matrix column by column, an image is stored row by
// row: a transpose. It runs over bands of 16 image rows, 256 columns at a
// time, so each column's 16 values fill whole cache lines while the band's
// rows stay in cache; walking a whole column per pixel column would miss on
// every read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vigra/basicimage.hxx>

// Writes image(x, y) to out[y + x * height], converted to Out.
template <typename Out, typename Pixel>
void TransposeImage(const vigra::BasicImage<Pixel>& image, Out* out) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t height = static_cast<std::size_t>(image.height());
  if (width == 0 || height == 0) return;
  const Pixel* pixels = image.data();
  constexpr std::size_t kBandRows = 16;
  constexpr std::size_t kBandColumns = 256;
  for (std::size_t y0 = 0; y0 < height; y0 += kBandRows) {
    const std::size_t y1 = std::min(y0 + kBandRows, height);
    for (std::size_t x0 = 0; x0 < width; x0 += kBandColumns) {
      const std::size_t x1 = std::min(x0 + kBandColumns, width);
      for (std::size_t x = x0; x < x1; ++x) {
        Out* column = out + x * height;
        const Pixel* source = pixels + x;
        for (std::size_t y = y0; y < y1; ++y) column[y] = static_cast<Out>(source[y * width]);
      }
    }
  }
}
