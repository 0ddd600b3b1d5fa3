#include "mex/records/dataset_real_mx.h"

namespace {
using Field = DatasetRealField;
constexpr FieldNames<Field> kNames({{Field::kTemperature, "Temperature"},
                                    {Field::kTime, "Time"},
                                    {Field::kSamples, "e"}});
static_assert(kNames.Complete());
}  // namespace

FieldNameTable DatasetRealFields() { return kNames.Table(); }

void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields) {
  fields.SetScalar(Field::kTemperature, dataset.temperatures[0]);
  fields.SetScalar(Field::kTime, NearestDouble(dataset.time));
  fields.Set(Field::kSamples,
             MakeInt16Row(dataset.samples, static_cast<std::size_t>(dataset.sampleCount)));
}

OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset) {
  return MakeRecordStruct(DatasetRealFields(), dataset, FillDatasetRealFields);
}
