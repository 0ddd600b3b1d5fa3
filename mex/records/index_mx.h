// The index form of each record: after its start "Offset", the values of its
// headers that tell records apart and size them, all doubles, so that an
// index is a struct of N x 1 columns. Each fills a row of its table's width
// but the offset, which only the reader knows.
#pragma once

#include "mex/field_sink.h"
#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

// Every index's first field.
constexpr int kIndexOffsetField = 0;

struct DatasetRealIndexField {
  enum Id : int { kOffset, kTime, kSampleCount, kTemperatureCount, kCount };
};
FieldNameTable DatasetRealIndexFields();
void DatasetRealIndexValues(const CDatasetReal& dataset, double* row);

// Of the fat or the colour result.
struct AnalysisIndexField {
  enum Id : int { kOffset, kTime, kWidth, kHeight, kCount };
};
FieldNameTable AnalysisIndexFields();
template <typename Result>
void AnalysisIndexValues(const Result& result, double* row) {
  row[AnalysisIndexField::kTime] = NearestDouble(result.time);
  row[AnalysisIndexField::kWidth] = result.result.width();
  row[AnalysisIndexField::kHeight] = result.result.height();
}

struct FatAndColorIndexField {
  enum Id : int { kOffset, kTime, kFatWidth, kFatHeight, kColorWidth, kColorHeight, kCount };
};
FieldNameTable FatAndColorIndexFields();
void FatAndColorIndexValues(const CFatAndColorAnalysisResult& result, double* row);

// Either kind of line.
struct DataLineIndexField {
  enum Id : int { kOffset, kTime, kDatasetCount, kCount };
};
FieldNameTable DataLineIndexFields();
template <typename Line>
void DataLineIndexValues(const Line& line, double* row) {
  row[DataLineIndexField::kTime] = NearestDouble(line.time);
  row[DataLineIndexField::kDatasetCount] = static_cast<double>(line.datasets.size());
}

// The threshold image's width and height.
struct IdentifiedObjectIndexField {
  enum Id : int { kOffset, kLineCount, kWidth, kHeight, kCount };
};
FieldNameTable IdentifiedObjectIndexFields();
void IdentifiedObjectIndexValues(const CIdentifiedObject<CResampledDatasetLine>& object,
                                 double* row);
