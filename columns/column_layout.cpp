#include "columns/column_layout.h"

#include "columns/column_survey.h"

std::size_t ElementSize(ElementClass element) {
  switch (element) {
    case ElementClass::Single:
      return 4;
    case ElementClass::Int16:
      return 2;
    case ElementClass::UInt8:
      return 1;
    default:
      return 8;
  }
}

void ShapeSurvey::Note(std::size_t k, std::size_t height, std::size_t width) {
  if (k >= shapes.size()) shapes.resize(k + 1);
  Shape& shape = shapes[k];
  if (records == 0) {
    shape.height = height;
    shape.width = width;
  } else if (shape.height != height || shape.width != width) {
    shape.same = false;
  }
}

void DecideStacking(std::vector<ColumnLayout>& fields, const ShapeSurvey& survey) {
  for (ColumnLayout& column : fields) {
    if (column.kind == ColumnKind::Nested) {
      DecideStacking(column.fields, survey);
    } else if (column.kind == ColumnKind::Stack || column.kind == ColumnKind::Cells) {
      const ShapeSurvey::Shape shape = survey.At(column.shapeIndex);
      column.kind = shape.same ? ColumnKind::Stack : ColumnKind::Cells;
      column.height = shape.height;
      column.width = shape.width;
    }
  }
}
