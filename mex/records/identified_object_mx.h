// The MATLAB form of an identified object (operation 3).
#pragma once

#include <vector>

#include "mex/builders.h"
#include "records/identified_object.h"

// A 1 x n cell row of the lines' structs (the form of operation 4).
OwnedArray MakeResampledDatasetLineCells(const std::vector<CResampledDatasetLine>& lines);

// Fields "data" (the lines) and "Threshold" (H x W, values 0 to 255).
FieldNameTable IdentifiedObjectFields();
void FillIdentifiedObjectFields(const CIdentifiedObject<CResampledDatasetLine>& object,
                                FieldSink& fields);
OwnedArray MakeIdentifiedObjectStruct(const CIdentifiedObject<CResampledDatasetLine>& object);
