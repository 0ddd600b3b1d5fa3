// The MATLAB form of an identified object (operation 3).
#pragma once

#include <vector>

#include "mex/field_sink.h"
#include "records/identified_object.h"

// "data" (the lines) and "Threshold" (H x W, values 0 to 255).
struct IdentifiedObjectField {
  enum Id : int { kLines, kThreshold, kCount };
};

// A 1 x n cell row of the lines' structs (the form of operation 4).
OwnedArray MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines);

// With 'AllFields': the range lists (a 1 x R cell of n x 3 matrices of
// line, start, stop), the two flags and the integer.
struct IdentifiedObjectAllField {
  enum Id : int { kLines, kThreshold, kRangeLists, kFlagA, kFlagB, kIntValue, kCount };
};
FieldNameTable IdentifiedObjectFields();
FieldNameTable IdentifiedObjectAllFields();
// The range lists as that cell row.
OwnedArray MakeRangeListCells(const std::vector<CRangeList>& lists);
void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields);
// The fields after the struct's own, by IdentifiedObjectAllField.
void FillIdentifiedObjectExtraFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                     FieldSink& fields);
OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object);
