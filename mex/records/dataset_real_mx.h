// The MATLAB form of a raw sample dataset (operation 0).
#pragma once

#include "mex/builders.h"
#include "records/dataset_real.h"

// Fields "Temperature" (slot 0), "Time" and "e" (the samples, 1 x N).
FieldNameTable DatasetRealFields();
void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields);
OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset);
