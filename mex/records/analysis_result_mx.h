// The MATLAB forms of the analysis results (operations 6, 5 and 1); each
// result image becomes an H x W double matrix whose rows are the image rows.
#pragma once

#include "mex/builders.h"
#include "records/analysis_result.h"

// Fields "Time", "FatValue", "FatResult".
FieldNameTable FatAnalysisFields();
void FillFatAnalysisFields(const CFatAnalysisResult& result, FieldSink& fields);
OwnedArray MakeFatAnalysisStruct(const CFatAnalysisResult& result);

// Fields "Time", "ColorValue", "ColorResult".
FieldNameTable ColorAnalysisFields();
void FillColorAnalysisFields(const CColorAnalysisResult& result, FieldSink& fields);
OwnedArray MakeColorAnalysisStruct(const CColorAnalysisResult& result);

// Fields "Time", "ColorAnalysis", "FatAnalysis".
FieldNameTable FatAndColorAnalysisFields();
void FillFatAndColorAnalysisFields(const CFatAndColorAnalysisResult& result, FieldSink& fields);
OwnedArray MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result);
