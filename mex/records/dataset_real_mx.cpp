#include "mex/records/dataset_real_mx.h"

namespace {
const char* kDatasetRealFields[] = {"Temperature", "Time", "e"};
}

FieldNameTable DatasetRealFields() { return MakeFieldNameTable(kDatasetRealFields); }

void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields) {
  fields.SetScalar(0, dataset.temperatures[0]);
  fields.SetScalar(1, NearestDouble(dataset.time));
  fields.Set(2, MakeInt16Row(dataset.samples, static_cast<std::size_t>(dataset.sampleCount)));
}

OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset) {
  return MakeRecordStruct(DatasetRealFields(), dataset, FillDatasetRealFields);
}
