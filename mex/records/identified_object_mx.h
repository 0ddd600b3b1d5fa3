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

FieldNameTable IdentifiedObjectFields();
void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields);
OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object);
