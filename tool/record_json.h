// Each record as one JSON object with the field names of its MATLAB struct:
// numbers as the doubles MATLAB holds, sequences as arrays, images as arrays
// of rows, a line's datasets as an array of {"e": [...]} objects.
#pragma once

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"
#include "tool/json_writer.h"

void WriteJson(JsonWriter& json, const CDatasetReal& dataset);
void WriteJson(JsonWriter& json, const CFatAnalysisResult& result);
void WriteJson(JsonWriter& json, const CColorAnalysisResult& result);
void WriteJson(JsonWriter& json, const CFatAndColorAnalysisResult& result);
void WriteJson(JsonWriter& json, const CScanChannelLine& line);
void WriteJson(JsonWriter& json, const CResampledDatasetLine& line);
void WriteJson(JsonWriter& json, const CIdentifiedObject<CResampledDatasetLine>& object);
