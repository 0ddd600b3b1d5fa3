#include "mex/records/index_mx.h"

namespace {
const char* kDatasetRealIndexFields[] = {"Offset", "Time", "SampleCount", "TemperatureCount"};
const char* kAnalysisIndexFields[] = {"Offset", "Time", "Width", "Height"};
const char* kFatAndColorIndexFields[] = {"Offset",    "Time",       "FatWidth",
                                         "FatHeight", "ColorWidth", "ColorHeight"};
const char* kDataLineIndexFields[] = {"Offset", "Time", "DatasetCount"};
const char* kIdentifiedObjectIndexFields[] = {"Offset", "LineCount", "Width", "Height"};
}  // namespace

FieldNameTable DatasetRealIndexFields() { return MakeFieldNameTable(kDatasetRealIndexFields); }

void DatasetRealIndexValues(const CDatasetReal& dataset, double* values) {
  values[0] = NearestDouble(dataset.time);
  values[1] = dataset.sampleCount;
  values[2] = dataset.temperatureCount;
}

FieldNameTable AnalysisIndexFields() { return MakeFieldNameTable(kAnalysisIndexFields); }

FieldNameTable FatAndColorIndexFields() { return MakeFieldNameTable(kFatAndColorIndexFields); }

void FatAndColorIndexValues(const CFatAndColorAnalysisResult& result, double* values) {
  values[0] = NearestDouble(result.time);
  values[1] = result.fat.result.width();
  values[2] = result.fat.result.height();
  values[3] = result.color.result.width();
  values[4] = result.color.result.height();
}

FieldNameTable DataLineIndexFields() { return MakeFieldNameTable(kDataLineIndexFields); }

FieldNameTable IdentifiedObjectIndexFields() {
  return MakeFieldNameTable(kIdentifiedObjectIndexFields);
}

void IdentifiedObjectIndexValues(const CIdentifiedObject<CResampledDatasetLine>& object,
                                 double* values) {
  values[0] = static_cast<double>(object.lines.size());
  values[1] = object.threshold.width();
  values[2] = object.threshold.height();
}
