#include "mex/records/dataset_real_mx.h"

namespace {
using Field = DatasetRealField;
constexpr FieldNames<Field> kNames({{Field::kTemperature, "Temperature"},
                                    {Field::kTime, "Time"},
                                    {Field::kSamples, "e"}});
static_assert(kNames.Complete());

using AllField = DatasetRealAllField;
constexpr FieldNames<AllField> kAllNames({{AllField::kTemperature, "Temperature"},
                                          {AllField::kTime, "Time"},
                                          {AllField::kSamples, "e"},
                                          {AllField::kTemperatureCount, "TemperatureCount"},
                                          {AllField::kTemperatures, "Temperatures"},
                                          {AllField::kExtraShort, "ExtraShort"},
                                          {AllField::kExtraLong, "ExtraLong"}});
static_assert(kAllNames.Complete());
static_assert(static_cast<int>(AllField::kSamples) == static_cast<int>(Field::kSamples));
}  // namespace

FieldNameTable DatasetRealFields() { return kNames.Table(); }
FieldNameTable DatasetRealAllFields() { return kAllNames.Table(); }

void FillDatasetRealFields(const CDatasetReal& dataset, FieldSink& fields) {
  fields.SetScalar(Field::kTemperature, dataset.temperatures[0]);
  fields.SetScalar(Field::kTime, NearestDouble(dataset.time));
  fields.Set(Field::kSamples,
             MakeInt16Row(dataset.samples, static_cast<std::size_t>(dataset.sampleCount)));
}

void FillDatasetRealExtraFields(const CDatasetReal& dataset, FieldSink& fields) {
  fields.SetScalar(AllField::kTemperatureCount, static_cast<double>(dataset.temperatureCount));
  fields.Set(AllField::kTemperatures,
             MakeDoubleRow(dataset.temperatures, CDatasetReal::kMaxTemperatures));
  fields.SetScalar(AllField::kExtraShort, static_cast<double>(dataset.extraShort));
  fields.SetScalar(AllField::kExtraLong, static_cast<double>(dataset.extraLong));
}

OwnedArray MakeDatasetRealStruct(const CDatasetReal& dataset) {
  return MakeRecordStruct(DatasetRealFields(), dataset, FillDatasetRealFields);
}
