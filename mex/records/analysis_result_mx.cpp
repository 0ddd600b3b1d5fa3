#include "mex/records/analysis_result_mx.h"

namespace {

const char* kFatFields[] = {"Time", "FatValue", "FatResult"};
const char* kColorFields[] = {"Time", "ColorValue", "ColorResult"};
const char* kCombinedFields[] = {"Time", "ColorAnalysis", "FatAnalysis"};

// The fat and the colour result differ only in their field names.
template <typename Result>
void FillResultFields(const Result& result, FieldSink& fields) {
  fields.SetScalar(0, NearestDouble(result.time));
  fields.SetScalar(1, result.value);
  fields.Set(2, MakeFloatImageMatrix(result.result));
}

}  // namespace

FieldNameTable FatAnalysisFields() { return MakeFieldNameTable(kFatFields); }
void FillFatAnalysisFields(const CFatAnalysisResult& result, FieldSink& fields) {
  FillResultFields(result, fields);
}
OwnedArray MakeFatAnalysisStruct(const CFatAnalysisResult& result) {
  return MakeRecordStruct(FatAnalysisFields(), result, FillFatAnalysisFields);
}

FieldNameTable ColorAnalysisFields() { return MakeFieldNameTable(kColorFields); }
void FillColorAnalysisFields(const CColorAnalysisResult& result, FieldSink& fields) {
  FillResultFields(result, fields);
}
OwnedArray MakeColorAnalysisStruct(const CColorAnalysisResult& result) {
  return MakeRecordStruct(ColorAnalysisFields(), result, FillColorAnalysisFields);
}

FieldNameTable FatAndColorAnalysisFields() { return MakeFieldNameTable(kCombinedFields); }
void FillFatAndColorAnalysisFields(const CFatAndColorAnalysisResult& result, FieldSink& fields) {
  fields.SetScalar(0, NearestDouble(result.time));
  fields.Set(1, MakeColorAnalysisStruct(result.color));
  fields.Set(2, MakeFatAnalysisStruct(result.fat));
}
OwnedArray MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result) {
  return MakeRecordStruct(FatAndColorAnalysisFields(), result, FillFatAndColorAnalysisFields);
}
