// The layout of the columns that VarneskMatlabReadColumns returns, in no
// host's terms: a tree with one node per field of the record's Form, saying
// how the field's values of N records are held. A host (the MEX layer, and
// whatever else fills columns) makes storage for each node through the
// ColumnsTarget interface (columns/column_target.h) and the ColumnFiller
// (columns/column_filler.h) writes every record's values into it.
//
// Each field of the Form becomes:
//   a scalar  Scalars: N values;
//   a text    Texts: N texts;
//   a row     Stack (N x K) when every record's row has K values, else
//             Cells: each record's own 1 x K_i row;
//   an image  Stack (H x W for each of N records) when every record's image
//             is H x W, else Cells: each record's own H_i x W_i image;
//   a nested struct   Nested: a struct of columns of its fields, N rows;
//   a list    Lists: per record the columns of its M_i items (a layout of
//             the items decided for that record alone), and where an item
//             has one field, that field's column stands for the items';
//   the range lists   RangeLists: per record its R_i matrices of n x 3.
// Stacking is decided by a survey of every record's sizes (ShapeSurvey),
// made by the counting pass, so nothing is allocated that the records do
// not fill.
//
// Dimensions are given record first (N, then H, W or K); in which order a
// host's storage holds them is the host's to say, through the strides of
// the blocks it gives out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

enum class ElementClass : std::uint8_t { Double, Single, Int64, Int16, UInt8 };
std::size_t ElementSize(ElementClass element);

enum class ColumnKind : std::uint8_t { Scalars, Texts, Stack, Cells, Nested, Lists, RangeLists };

struct ColumnLayout {
  const char* name = nullptr;
  ColumnKind kind = ColumnKind::Scalars;
  // Of the values of Scalars, Stack and Cells (RangeLists: Double).
  ElementClass element = ElementClass::Double;
  bool image = false;  // a Stack or Cells of images; else of rows
  // A Stack's shape of each record: a row is 1 x width.
  std::size_t height = 0;
  std::size_t width = 0;
  // Nested: its columns. Lists: the columns of an item, undecided (each
  // record's items are decided alone).
  std::vector<ColumnLayout> fields;
  // Where this row or image stands among the sizes a ShapeSurvey notes.
  std::size_t shapeIndex = 0;
};

// One struct of columns: rows records, the fields in the struct's order.
struct ColumnsLayout {
  std::size_t rows = 0;
  bool allFields = false;  // the members only 'AllFields' shows are columns too
  std::vector<ColumnLayout> fields;
};

// The class a value takes: double, or with native the file's own (times
// int64, float32 values single, samples int16, thresholds uint8; counts and
// flags stay double).
template <typename T>
constexpr ElementClass ScalarClass(bool native) {
  if (!native) return ElementClass::Double;
  if constexpr (std::is_same_v<T, std::int64_t>) return ElementClass::Int64;
  if constexpr (std::is_same_v<T, float>) return ElementClass::Single;
  return ElementClass::Double;
}
template <typename T>
constexpr ElementClass ArrayClass(bool native) {
  if (!native) return ElementClass::Double;
  if constexpr (std::is_same_v<T, std::int16_t>) return ElementClass::Int16;
  if constexpr (std::is_same_v<T, float>) return ElementClass::Single;
  if constexpr (std::is_same_v<T, unsigned char>) return ElementClass::UInt8;
  return ElementClass::Double;
}
