#include "mex/records/identified_object_mx.h"

#include "mex/records/data_line_mx.h"

namespace {
using Field = IdentifiedObjectField;
constexpr FieldNames<Field> kNames({{Field::kLines, "data"}, {Field::kThreshold, "Threshold"}});
static_assert(kNames.Complete());

using AllField = IdentifiedObjectAllField;
constexpr FieldNames<AllField> kAllNames({{AllField::kLines, "data"},
                                          {AllField::kThreshold, "Threshold"},
                                          {AllField::kRangeLists, "RangeLists"},
                                          {AllField::kFlagA, "FlagA"},
                                          {AllField::kFlagB, "FlagB"},
                                          {AllField::kIntValue, "IntValue"}});
static_assert(kAllNames.Complete());
static_assert(static_cast<int>(AllField::kLines) == static_cast<int>(Field::kLines) &&
              static_cast<int>(AllField::kThreshold) == static_cast<int>(Field::kThreshold));

OwnedArray MakeRangeMatrix(const CRangeList& list) {
  const std::size_t n = list.ranges.size();
  OwnedArray matrix(mxCreateDoubleMatrix(static_cast<mwSize>(n), 3, mxREAL));
  double* values = mxGetPr(matrix.get());
  for (std::size_t r = 0; r < n; ++r) {
    values[r] = list.ranges[r].line;
    values[n + r] = list.ranges[r].start;
    values[2 * n + r] = list.ranges[r].stop;
  }
  return matrix;
}
}  // namespace

OwnedArray MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines) {
  return MakeCellRow(lines, MakeResampledDatasetLineStruct);
}

FieldNameTable IdentifiedObjectFields() { return kNames.Table(); }
FieldNameTable IdentifiedObjectAllFields() { return kAllNames.Table(); }

OwnedArray MakeRangeListCells(const std::vector<CRangeList>& lists) {
  return MakeCellRow(lists, MakeRangeMatrix);
}

void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields) {
  fields.Set(Field::kLines, MakeResampledDatasetLineCells(object.lines));
  fields.Set(Field::kThreshold, MakeByteImageMatrix(object.threshold));
}

void FillIdentifiedObjectExtraFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                     FieldSink& fields) {
  fields.Set(AllField::kRangeLists, MakeRangeListCells(object.rangeLists));
  fields.SetScalar(AllField::kFlagA, object.flagA ? 1.0 : 0.0);
  fields.SetScalar(AllField::kFlagB, object.flagB ? 1.0 : 0.0);
  fields.SetScalar(AllField::kIntValue, static_cast<double>(object.intValue));
}

OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object) {
  return MakeRecordStruct(IdentifiedObjectFields(), object, FillIdentifiedObjectFields);
}
