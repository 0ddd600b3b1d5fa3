#include "records/analysis_result_mx.h"

#include "mex/builders.h"

namespace {

const char* kFatFields[] = {"Time", "FatValue", "FatResult"};
const char* kColorFields[] = {"Time", "ColorValue", "ColorResult"};
const char* kCombinedFields[] = {"Time", "ColorAnalysis", "FatAnalysis"};

template <typename Result, std::size_t N>
mxArray* MakeResultStruct(const char* (&fields)[N], const Result& result) {
  mxArray* s = MakeStruct(MakeFieldNameTable(fields));
  SetField(s, 0, MakeInt64Scalar(result.time));
  SetField(s, 1, MakeDoubleScalar(result.value));
  SetField(s, 2, MakeFloatImageMatrix(result.result));
  return s;
}

}  // namespace

mxArray* MakeFatAnalysisStruct(const CFatAnalysisResult& result) {
  return MakeResultStruct(kFatFields, result);
}

mxArray* MakeColorAnalysisStruct(const CColorAnalysisResult& result) {
  return MakeResultStruct(kColorFields, result);
}

mxArray* MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result) {
  mxArray* s = MakeStruct(MakeFieldNameTable(kCombinedFields));
  SetField(s, 0, MakeInt64Scalar(result.time));
  SetField(s, 1, MakeColorAnalysisStruct(result.color));
  SetField(s, 2, MakeFatAnalysisStruct(result.fat));
  return s;
}
