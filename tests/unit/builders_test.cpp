// Shapes and conversions of the shared MATLAB value builders.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "host.h"
#include "mex/field_sink.h"
#include "support/mex_call.h"

namespace {

using host::Columns;
using host::RealValues;
using host::Rows;

TEST(Builders, ScalarsAreRealOneByOne) {
  ArrayPtr d(MakeDoubleScalar(-2.5));
  EXPECT_EQ(host::ClassOf(d.get()), host::ClassId::Double);
  EXPECT_FALSE(host::IsComplex(d.get()));
  EXPECT_EQ(Rows(d.get()), 1u);
  EXPECT_EQ(Columns(d.get()), 1u);
  EXPECT_EQ(RealValues(d.get())[0], -2.5);
}

TEST(Builders, RowsAreOneByN) {
  const double values[] = {1.5, -2, 3};
  ArrayPtr row(MakeDoubleRow(values, 3));
  EXPECT_EQ(Rows(row.get()), 1u);
  EXPECT_EQ(Columns(row.get()), 3u);
  EXPECT_EQ(RealValues(row.get()), (std::vector<double>{1.5, -2, 3}));

  ArrayPtr empty(MakeDoubleRow(static_cast<const double*>(nullptr), 0));
  EXPECT_EQ(Rows(empty.get()), 1u);
  EXPECT_EQ(Columns(empty.get()), 0u);

  const float floats[] = {0.1f};
  EXPECT_EQ(RealValues(ArrayPtr(MakeDoubleRow(floats, 1)).get())[0], static_cast<double>(0.1f));
}

TEST(Builders, Int16RowIsSigned) {
  const std::int16_t values[] = {1, -1, 32767, -32768};
  ArrayPtr row(MakeInt16Row(values, 4));
  EXPECT_EQ(RealValues(row.get()), (std::vector<double>{1, -1, 32767, -32768}));
}

TEST(Builders, TextEndsAtTheFirstZeroByte) {
  EXPECT_EQ(host::Text(ArrayPtr(MakeText(std::string("ab\0cd", 5))).get()), "ab");
  ArrayPtr empty(MakeText(""));
  EXPECT_EQ(host::ClassOf(empty.get()), host::ClassId::Char);
  EXPECT_EQ(host::Text(empty.get()), "");
}

template <typename Pixel>
vigra::BasicImage<Pixel> Numbered(int width, int height) {
  vigra::BasicImage<Pixel> image(width, height);
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image[y][x] = static_cast<Pixel>(n++ % 251);
  return image;
}

// Element (y, x) of the matrix, MATLAB's column order.
double At(const mxArray* m, std::size_t y, std::size_t x) { return RealValues(m)[x * Rows(m) + y]; }

TEST(Builders, ImageRowsBecomeMatrixRows) {
  ArrayPtr m(MakeFloatImageMatrix(Numbered<float>(3, 2)));
  ASSERT_EQ(Rows(m.get()), 2u);
  ASSERT_EQ(Columns(m.get()), 3u);
  EXPECT_EQ(RealValues(m.get()), (std::vector<double>{0, 3, 1, 4, 2, 5}));
}

TEST(Builders, ImagesOfEveryShapeKeepTheirOrientation) {
  // Thin, tall, and larger than the conversion's bands in both directions.
  const std::array<std::pair<int, int>, 6> shapes = {
      {{1, 5}, {5, 1}, {1, 1}, {130, 67}, {67, 200}, {300, 41}}};
  for (const auto& [width, height] : shapes) {
    const auto image = Numbered<float>(width, height);
    ArrayPtr m(MakeFloatImageMatrix(image));
    ASSERT_EQ(Rows(m.get()), static_cast<std::size_t>(height));
    ASSERT_EQ(Columns(m.get()), static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(At(m.get(), y, x), image[y][x])
            << width << "x" << height << " at " << x << "," << y;
  }
}

TEST(Builders, ByteImageIsUnsignedAndEmptyImageIsEmpty) {
  vigra::BasicImage<unsigned char> image(2, 1);
  image[0][0] = 200;
  image[0][1] = 255;
  ArrayPtr m(MakeByteImageMatrix(image));
  EXPECT_EQ(RealValues(m.get()), (std::vector<double>{200, 255}));

  ArrayPtr empty(MakeFloatImageMatrix(vigra::BasicImage<float>()));
  EXPECT_EQ(Rows(empty.get()), 0u);
  EXPECT_EQ(Columns(empty.get()), 0u);
}

const char* kNames[] = {"Time", "e"};

TEST(Builders, StructHasTheTablesFieldsInOrder) {
  ArrayPtr s(MakeStructArray(MakeFieldNameTable(kNames)));
  EXPECT_EQ(FieldsOf(s.get()), (std::vector<std::string>{"Time", "e"}));
  SetField(s.get(), 1, MakeDoubleScalar(4));
  EXPECT_EQ(host::Field(s.get(), "Time"), nullptr);
  EXPECT_EQ(ScalarField(s.get(), "e"), 4);
}

TEST(Builders, CellRowHoldsOneStructPerElement) {
  const std::vector<double> elements = {7, 8};
  ArrayPtr cells(MakeCellRow(elements, MakeDoubleScalar));
  ASSERT_EQ(Rows(cells.get()), 1u);
  ASSERT_EQ(Columns(cells.get()), 2u);
  EXPECT_EQ(RealValues(host::Cell(cells.get(), 1))[0], 8);

  ArrayPtr none(MakeCellRow(std::vector<double>{}, MakeDoubleScalar));
  EXPECT_EQ(Rows(none.get()), 1u);
  EXPECT_EQ(Columns(none.get()), 0u);
}

// The host raises when it cannot make an array: whatever was made so far is
// released on the way out, wherever the failure falls.
TEST(Builders, CellRowLeavesNothingBehindWhenTheHostRaises) {
  const std::size_t before = host::LiveArrays();
  for (long n = 0; n < 3; ++n) {
    host::FailArrayCreation(n);
    EXPECT_THROW(MakeCellRow(std::vector<double>{1, 2}, MakeDoubleScalar), host::HostError) << n;
    EXPECT_FALSE(host::ArrayCreationFailurePending());
    EXPECT_EQ(host::LiveArrays(), before) << n;
  }
  host::FailArrayCreation(-1);
}

}  // namespace
