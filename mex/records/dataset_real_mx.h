// The MATLAB form of a raw sample dataset (operation 0).
#pragma once

#include "mex/field_sink.h"
#include "records/dataset_real.h"

// "Temperature" (slot 0), "Time" and "e" (the samples, 1 x N).
struct DatasetRealField {
  enum Id : int { kTemperature, kTime, kSamples, kCount };
};
// With 'AllFields': the members of the file form the struct does not show,
// after the struct's own fields.
struct DatasetRealAllField {
  enum Id : int {
    kTemperature,
    kTime,
    kSamples,
    kTemperatureCount,
    kTemperatures,
    kExtraShort,
    kExtraLong,
    kCount
  };
};
FieldNameTable DatasetRealFields();
FieldNameTable DatasetRealAllFields();
void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields);
// The fields after the struct's own, by DatasetRealAllField: TemperatureCount,
// Temperatures (1 x 3, every slot), ExtraShort, ExtraLong.
void FillDatasetRealExtraFields(const CDatasetReal& dataset, FieldSink& fields);
OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset);
