// The MATLAB forms of the analysis results (operations 6, 5 and 1); each
// result image becomes an H x W double matrix whose rows are the image rows.
#pragma once

#include "mex.h"
#include "records/analysis_result.h"

// Fields "Time", "FatValue", "FatResult".
mxArray* MakeFatAnalysisStruct(const CFatAnalysisResult& result);
// Fields "Time", "ColorValue", "ColorResult".
mxArray* MakeColorAnalysisStruct(const CColorAnalysisResult& result);
// Fields "Time", "ColorAnalysis", "FatAnalysis".
mxArray* MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result);
