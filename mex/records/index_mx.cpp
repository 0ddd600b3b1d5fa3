#include "mex/records/index_mx.h"

namespace {

using Dataset = DatasetRealIndexField;
constexpr FieldNames<Dataset> kDatasetRealNames({{Dataset::kOffset, "Offset"},
                                                 {Dataset::kTime, "Time"},
                                                 {Dataset::kSampleCount, "SampleCount"},
                                                 {Dataset::kTemperatureCount, "TemperatureCount"}});
static_assert(kDatasetRealNames.Complete());

using Analysis = AnalysisIndexField;
constexpr FieldNames<Analysis> kAnalysisNames({{Analysis::kOffset, "Offset"},
                                               {Analysis::kTime, "Time"},
                                               {Analysis::kWidth, "Width"},
                                               {Analysis::kHeight, "Height"}});
static_assert(kAnalysisNames.Complete());

using Combined = FatAndColorIndexField;
constexpr FieldNames<Combined> kFatAndColorNames({{Combined::kOffset, "Offset"},
                                                  {Combined::kTime, "Time"},
                                                  {Combined::kFatWidth, "FatWidth"},
                                                  {Combined::kFatHeight, "FatHeight"},
                                                  {Combined::kColorWidth, "ColorWidth"},
                                                  {Combined::kColorHeight, "ColorHeight"}});
static_assert(kFatAndColorNames.Complete());

using Line = DataLineIndexField;
constexpr FieldNames<Line> kDataLineNames({{Line::kOffset, "Offset"},
                                           {Line::kTime, "Time"},
                                           {Line::kDatasetCount, "DatasetCount"}});
static_assert(kDataLineNames.Complete());

using Object = IdentifiedObjectIndexField;
constexpr FieldNames<Object> kIdentifiedObjectNames({{Object::kOffset, "Offset"},
                                                     {Object::kLineCount, "LineCount"},
                                                     {Object::kWidth, "Width"},
                                                     {Object::kHeight, "Height"}});
static_assert(kIdentifiedObjectNames.Complete());

static_assert(Dataset::kOffset == kIndexOffsetField && Analysis::kOffset == kIndexOffsetField &&
              Combined::kOffset == kIndexOffsetField && Line::kOffset == kIndexOffsetField &&
              Object::kOffset == kIndexOffsetField);

}  // namespace

FieldNameTable DatasetRealIndexFields() { return kDatasetRealNames.Table(); }

void DatasetRealIndexValues(const CDatasetReal& dataset, double* row) {
  row[Dataset::kTime] = NearestDouble(dataset.time);
  row[Dataset::kSampleCount] = dataset.sampleCount;
  row[Dataset::kTemperatureCount] = dataset.temperatureCount;
}

FieldNameTable AnalysisIndexFields() { return kAnalysisNames.Table(); }

FieldNameTable FatAndColorIndexFields() { return kFatAndColorNames.Table(); }

void FatAndColorIndexValues(const CFatAndColorAnalysisResult& result, double* row) {
  row[Combined::kTime] = NearestDouble(result.time);
  row[Combined::kFatWidth] = result.fat.result.width();
  row[Combined::kFatHeight] = result.fat.result.height();
  row[Combined::kColorWidth] = result.color.result.width();
  row[Combined::kColorHeight] = result.color.result.height();
}

FieldNameTable DataLineIndexFields() { return kDataLineNames.Table(); }

FieldNameTable IdentifiedObjectIndexFields() { return kIdentifiedObjectNames.Table(); }

void IdentifiedObjectIndexValues(const CIdentifiedObject<CResampledDatasetLine>& object,
                                 double* row) {
  row[Object::kLineCount] = static_cast<double>(object.lines.size());
  row[Object::kWidth] = object.threshold.width();
  row[Object::kHeight] = object.threshold.height();
}
