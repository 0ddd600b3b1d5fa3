#include "mex/records/identified_object_mx.h"

#include "mex/records/data_line_mx.h"

namespace {
using Field = IdentifiedObjectField;
constexpr FieldNames<Field> kNames({{Field::kLines, "data"}, {Field::kThreshold, "Threshold"}});
static_assert(kNames.Complete());
}  // namespace

OwnedArray MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines) {
  return MakeCellRow(lines, MakeResampledDatasetLineStruct);
}

FieldNameTable IdentifiedObjectFields() { return kNames.Table(); }

void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields) {
  fields.Set(Field::kLines, MakeResampledDatasetLineCells(object.lines));
  fields.Set(Field::kThreshold, MakeByteImageMatrix(object.threshold));
}

OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object) {
  return MakeRecordStruct(IdentifiedObjectFields(), object, FillIdentifiedObjectFields);
}
