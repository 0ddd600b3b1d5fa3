// Writes records into the columns a host made for a ColumnsLayout, one
// record per row, through the host's ColumnsTarget: every value converted
// to its column's class and put where the host's strides say. A line's
// datasets and an object's lines are laid out per record from that
// record's items alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "columns/column_layout.h"
#include "columns/column_survey.h"
#include "columns/column_target.h"
#include "columns/place_values.h"
#include "records/record_forms.h"

namespace column_filler {

// The blocks of one struct of columns, asked of its target once.
struct Level {
  Level(const std::vector<ColumnLayout>& fields_, ColumnsTarget& target_)
      : fields(fields_), target(target_), blocks(fields_.size()) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const ColumnKind kind = fields[k].kind;
      if (kind == ColumnKind::Scalars || kind == ColumnKind::Stack) {
        blocks[k] = target.Block(k);
      } else if (kind == ColumnKind::Nested) {
        nested.emplace_back(fields[k].fields, target.Nested(k));
      }
    }
  }
  const std::vector<ColumnLayout>& fields;
  ColumnsTarget& target;
  std::vector<NumericBlock> blocks;
  std::vector<Level> nested;  // in field order
};

template <typename Item>
bool FillList(const ColumnLayout& column, ColumnsTarget& target, std::size_t field, std::size_t row,
              bool allFields, const std::vector<Item>& items);

// One record into row row of a level, field by field in Form order.
class Walk {
 public:
  Walk(Level& level_, std::size_t row_, bool allFields_)
      : level(level_), row(row_), allFields(allFields_) {}

  template <typename T>
  void Scalar(FieldName name, const T& value, ScalarSpec) {
    if (!Take(name)) return;
    PlaceScalar(level.blocks[field], Column().element, row, value);
  }
  void Text(FieldName name, const std::string& text) {
    if (Take(name)) level.target.Text(field, row, text);
  }
  template <typename RowT>
  void Row(FieldName name, const RowT& values, const RowSpec&) {
    if (!Take(name)) return;
    const ColumnLayout& column = Column();
    const std::size_t size = RowSize(values);
    if (column.kind == ColumnKind::Stack) {
      if (size != column.width) {
        ok = false;
        return;
      }
      PlaceRow(level.blocks[field], column.element, row, RowValues(values), size);
    } else {
      PlaceRow(level.target.Cell(field, row, 1, size), column.element, 0, RowValues(values), size);
    }
  }
  template <typename Pixel>
  void Image(FieldName name, const vigra::BasicImage<Pixel>& image, const ImageSpec&) {
    if (!Take(name)) return;
    const ColumnLayout& column = Column();
    const std::size_t height = static_cast<std::size_t>(image.height());
    const std::size_t width = static_cast<std::size_t>(image.width());
    if (column.kind == ColumnKind::Stack) {
      if (height != column.height || width != column.width) {
        ok = false;
        return;
      }
      PlaceImage(level.blocks[field], column.element, row, image);
    } else {
      PlaceImage(level.target.Cell(field, row, height, width), column.element, 0, image);
    }
  }
  template <typename Part>
  void Nested(FieldName name, const Part& part, const NestSpec&) {
    if (!Take(name)) return;
    Walk inner(level.nested[nestedSeen++], row, allFields);
    ::Describe(inner, part);
    ok = ok && inner.ok;
  }
  template <typename Item>
  void List(FieldName name, const std::vector<Item>& items, const ListSpec&) {
    if (!Take(name)) return;
    ok = FillList(Column(), level.target, field, row, allFields, items) && ok;
  }
  template <typename Lists>
  void RangeLists(FieldName name, const Lists& lists, const ListSpec&) {
    if (!Take(name)) return;
    level.target.Matrices(field, row, lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k) {
      const auto& ranges = lists[k].ranges;
      const NumericBlock block = level.target.Matrix(field, row, k, ranges.size(), kRangeColumns);
      if (block.data == nullptr) continue;
      double* out = static_cast<double*>(block.data);
      for (std::size_t r = 0; r < ranges.size(); ++r)
        for (int c = 0; c < kRangeColumns; ++c)
          out[static_cast<std::ptrdiff_t>(r) * block.row + c * block.column] =
              RangeValue(ranges[r], c);
    }
  }

  bool ok = true;

 private:
  // Whether the field has a column; if so, field is its number.
  bool Take(FieldName name) {
    if (name.extra && !allFields) return false;
    field = next++;
    return true;
  }
  const ColumnLayout& Column() const { return level.fields[field]; }

  Level& level;
  std::size_t row;
  bool allFields;
  std::size_t next = 0;
  std::size_t field = 0;
  std::size_t nestedSeen = 0;
};

}  // namespace column_filler

template <typename Record>
class ColumnFiller {
 public:
  // Asks target for the blocks of every field of layout.
  ColumnFiller(const ColumnsLayout& layout_, ColumnsTarget& target)
      : layout(layout_), level(layout_.fields, target) {}

  // Fills row row (below layout.rows); false when the record's sizes are not
  // those the layout stacks (the input changed since it was surveyed).
  bool Fill(const Record& record, std::size_t row) {
    column_filler::Walk walk(level, row, layout.allFields);
    ::Describe(walk, record);
    return walk.ok;
  }

 private:
  const ColumnsLayout& layout;
  column_filler::Level level;
};

template <typename Item>
bool column_filler::FillList(const ColumnLayout& column, ColumnsTarget& target, std::size_t field,
                             std::size_t row, bool allFields, const std::vector<Item>& items) {
  ShapeSurvey survey;
  for (const Item& item : items) survey.Add(item);
  ColumnsLayout layout;
  layout.rows = items.size();
  layout.allFields = allFields;
  layout.fields = column.fields;
  if (items.empty()) survey.Add(Item());
  DecideStacking(layout.fields, survey);
  return target.List(field, row, layout, [&](ColumnsTarget& itemTarget) {
    ColumnFiller<Item> filler(layout, itemTarget);
    for (std::size_t k = 0; k < items.size(); ++k)
      if (!filler.Fill(items[k], k)) return false;
    return true;
  });
}
