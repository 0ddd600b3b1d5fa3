// The MATLAB forms of the analysis results (operations 6, 5 and 1); each
// result image becomes an H x W double matrix whose rows are the image rows.
#pragma once

#include "mex/field_sink.h"
#include "records/analysis_result.h"

// The fat result's "Time", "FatValue", "FatResult"; the colour result's
// "Time", "ColorValue", "ColorResult".
struct AnalysisResultField {
  enum Id : int { kTime, kValue, kImage, kCount };
};
// "Time", "ColorAnalysis", "FatAnalysis".
struct FatAndColorResultField {
  enum Id : int { kTime, kColor, kFat, kCount };
};

FieldNameTable FatAnalysisFields();
void FillFatAnalysisFields(const CFatAnalysisResult& result, FieldSink& fields);
OwnedArray MakeFatAnalysisStruct(const CFatAnalysisResult& result);

FieldNameTable ColorAnalysisFields();
void FillColorAnalysisFields(const CColorAnalysisResult& result, FieldSink& fields);
OwnedArray MakeColorAnalysisStruct(const CColorAnalysisResult& result);

FieldNameTable FatAndColorAnalysisFields();
void FillFatAndColorAnalysisFields(const CFatAndColorAnalysisResult& result, FieldSink& fields);
OwnedArray MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result);
