#include "mex/records/identified_object_mx.h"

#include "mex/records/data_line_mx.h"

namespace {
const char* kIdentifiedObjectFields[] = {"data", "Threshold"};
}

OwnedArray MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines) {
  return MakeCellRow(lines, MakeResampledDatasetLineStruct);
}

FieldNameTable IdentifiedObjectFields() { return MakeFieldNameTable(kIdentifiedObjectFields); }

void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields) {
  fields.Set(0, MakeResampledDatasetLineCells(object.lines));
  fields.Set(1, MakeByteImageMatrix(object.threshold));
}

OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object) {
  return MakeRecordStruct(IdentifiedObjectFields(), object, FillIdentifiedObjectFields);
}
