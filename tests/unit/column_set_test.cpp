// The struct of columns, row by row: stacks while sizes agree, the records'
// own arrays once one differs, native classes, the shapes of no rows, and
// nothing left behind when the host raises while the columns are made.
#include "mex/column_set.h"

#include <gtest/gtest.h>

#include "host.h"
#include "support/mex_call.h"

namespace {

const char* kNames[] = {"Time", "e", "Image", "Text"};

vigra::BasicImage<float> Numbered(int width, int height, float first) {
  vigra::BasicImage<float> image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image(x, y) = first + static_cast<float>(y * width + x);
  return image;
}

// Row k: Time k, e of `lengths[k]` values k, 10k, ..., an image of `widths[k]` x 2.
OwnedArray Fill(const std::vector<std::size_t>& lengths, const std::vector<int>& widths,
                bool native) {
  ColumnSet columns(MakeFieldNameTable(kNames), lengths.size(), native);
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    std::vector<std::int16_t> e(lengths[k]);
    for (std::size_t j = 0; j < e.size(); ++j) e[j] = static_cast<std::int16_t>(k + 10 * j);
    columns.Scalar(0, k, static_cast<std::int64_t>(k));
    columns.Row(1, k, e.data(), e.size());
    columns.Image(2, k, Numbered(widths[k], 2, 100.0f * k));
    columns.Text(3, k, "t" + std::to_string(k));
  }
  return columns.Finish();
}

TEST(ColumnSet, StacksRowsAndImagesWhileSizesAgree) {
  const OwnedArray c = Fill({3, 3}, {4, 4}, false);
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "Time")), (std::vector<std::size_t>{2, 1}));
  const mxArray* e = host::Field(c.get(), "e");
  EXPECT_EQ(host::Dimensions(e), (std::vector<std::size_t>{2, 3}));
  // Column order: row 0 is 0 10 20, row 1 is 1 11 21.
  EXPECT_EQ(host::RealValues(e), (std::vector<double>{0, 1, 10, 11, 20, 21}));
  const mxArray* image = host::Field(c.get(), "Image");
  EXPECT_EQ(host::Dimensions(image), (std::vector<std::size_t>{2, 4, 2}));
  const std::vector<double> pixels = host::RealValues(image);
  EXPECT_EQ(pixels[0 + 1 * 2], 1.0) << "image 0 at row 0, column 1";
  EXPECT_EQ(pixels[1 + 0 * 2], 4.0) << "image 0 at row 1, column 0";
  EXPECT_EQ(pixels[8 + 1 + 3 * 2], 107.0) << "image 1 at row 1, column 3";
  EXPECT_EQ(host::Text(host::Cell(host::Field(c.get(), "Text"), 1)), "t1");
}

TEST(ColumnSet, SizesThatDifferGiveEachRecordItsOwnArray) {
  const OwnedArray c = Fill({2, 2, 3}, {1, 1, 2}, false);
  const mxArray* e = host::Field(c.get(), "e");
  ASSERT_EQ(host::ClassOf(e), host::ClassId::Cell);
  EXPECT_EQ(host::Dimensions(e), (std::vector<std::size_t>{3, 1}));
  EXPECT_EQ(host::RealValues(host::Cell(e, 0)), (std::vector<double>{0, 10}));
  EXPECT_EQ(host::RealValues(host::Cell(e, 1)), (std::vector<double>{1, 11}));
  EXPECT_EQ(host::RealValues(host::Cell(e, 2)), (std::vector<double>{2, 12, 22}));
  const mxArray* images = host::Field(c.get(), "Image");
  ASSERT_EQ(host::ClassOf(images), host::ClassId::Cell);
  EXPECT_EQ(host::Dimensions(host::Cell(images, 1)), (std::vector<std::size_t>{2, 1}));
  EXPECT_EQ(host::RealValues(host::Cell(images, 1)), (std::vector<double>{100, 101}));
  EXPECT_EQ(host::RealValues(host::Cell(images, 2)), (std::vector<double>{200, 202, 201, 203}));
}

TEST(ColumnSet, NativeKeepsTheFilesClasses) {
  const OwnedArray c = Fill({2}, {1}, true);
  EXPECT_EQ(host::ClassOf(host::Field(c.get(), "Time")), host::ClassId::Int64);
  EXPECT_EQ(host::ClassOf(host::Field(c.get(), "e")), host::ClassId::Int16);
  EXPECT_EQ(host::ClassOf(host::Field(c.get(), "Image")), host::ClassId::Single);
  const OwnedArray d = Fill({2}, {1}, false);
  EXPECT_EQ(host::ClassOf(host::Field(d.get(), "e")), host::ClassId::Double);
}

TEST(ColumnSet, NoRowsStillGiveEveryFieldItsShape) {
  ColumnSet columns(MakeFieldNameTable(kNames), 0, false);
  const std::int16_t e[3] = {1, 2, 3};
  columns.Scalar(0, 0, 1.0);
  columns.Row(1, 0, e, 3);
  columns.Image(2, 0, Numbered(5, 2, 0));
  columns.Text(3, 0, "ignored");
  const OwnedArray c = columns.Finish();
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "Time")), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "e")), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "Image")), (std::vector<std::size_t>{2, 5, 0}));
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "Text")), (std::vector<std::size_t>{0, 1}));
}

// Records with no values stack into N x 0 and 0 x W x N arrays, which have
// no storage at all.
TEST(ColumnSet, EmptyRowsAndImagesStackWithoutStorage) {
  const OwnedArray c = Fill({0, 0}, {0, 0}, false);
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "e")), (std::vector<std::size_t>{2, 0}));
  EXPECT_EQ(host::Dimensions(host::Field(c.get(), "Image")), (std::vector<std::size_t>{2, 0, 2}));
  const OwnedArray mixed = Fill({0, 2}, {0, 1}, false);
  EXPECT_EQ(host::ClassOf(host::Field(mixed.get(), "e")), host::ClassId::Cell);
  EXPECT_EQ(host::Columns(host::Cell(host::Field(mixed.get(), "e"), 0)), 0u);
}

TEST(ColumnSet, LeavesNothingBehindWhenTheHostRaises) {
  const std::size_t before = host::LiveArrays();
  for (long n = 0; n < 20; ++n) {
    host::FailArrayCreation(n);
    try {
      Fill({2, 2, 3}, {1, 1, 2}, false);
    } catch (const host::HostError&) {
    }
    host::FailArrayCreation(-1);
    EXPECT_EQ(host::LiveArrays(), before) << n;
  }
}

}  // namespace
