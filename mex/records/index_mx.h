// The index form of each record: after its start "Offset", the values of its
// headers that tell records apart and size them, all doubles, so that an
// index is a struct of N x 1 columns.
#pragma once

#include "mex/builders.h"
#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

// "Offset", "Time", "SampleCount", "TemperatureCount".
FieldNameTable DatasetRealIndexFields();
void DatasetRealIndexValues(const CDatasetReal& dataset, double* values);

// "Offset", "Time", "Width", "Height": of the fat or the colour result.
FieldNameTable AnalysisIndexFields();
template <typename Result>
void AnalysisIndexValues(const Result& result, double* values) {
  values[0] = NearestDouble(result.time);
  values[1] = result.result.width();
  values[2] = result.result.height();
}

// "Offset", "Time", "FatWidth", "FatHeight", "ColorWidth", "ColorHeight".
FieldNameTable FatAndColorIndexFields();
void FatAndColorIndexValues(const CFatAndColorAnalysisResult& result, double* values);

// "Offset", "Time", "DatasetCount": either kind of line.
FieldNameTable DataLineIndexFields();
template <typename Line>
void DataLineIndexValues(const Line& line, double* values) {
  values[0] = NearestDouble(line.time);
  values[1] = static_cast<double>(line.datasets.size());
}

// "Offset", "LineCount", "Width", "Height" (of the threshold image).
FieldNameTable IdentifiedObjectIndexFields();
void IdentifiedObjectIndexValues(const CIdentifiedObject<CResampledDatasetLine>& object,
                                 double* values);
