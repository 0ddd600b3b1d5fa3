#include "records/identified_object_mx.h"

#include "mex/builders.h"
#include "records/data_line_mx.h"

namespace {
const char* kIdentifiedObjectFields[] = {"data", "Threshold"};
}

mxArray* MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines) {
  return MakeCellRow(lines, MakeResampledDatasetLineStruct);
}

mxArray* MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kIdentifiedObjectFields));
  SetField(result, 0, MakeResampledDatasetLineCells(object.lines));
  SetField(result, 1, MakeByteImageMatrix(object.threshold));
  return result;
}
