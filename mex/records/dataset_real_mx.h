// The MATLAB form of a raw sample dataset (operation 0).
#pragma once

#include "mex/field_sink.h"
#include "records/dataset_real.h"

// "Temperature" (slot 0), "Time" and "e" (the samples, 1 x N).
struct DatasetRealField {
  enum Id : int { kTemperature, kTime, kSamples, kCount };
};
FieldNameTable DatasetRealFields();
void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields);
OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset);
