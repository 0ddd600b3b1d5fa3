#include "mex/records/analysis_result_mx.h"

namespace {

using Result = AnalysisResultField;
constexpr FieldNames<Result> kFatNames({{Result::kTime, "Time"},
                                        {Result::kValue, "FatValue"},
                                        {Result::kImage, "FatResult"}});
constexpr FieldNames<Result> kColorNames({{Result::kTime, "Time"},
                                          {Result::kValue, "ColorValue"},
                                          {Result::kImage, "ColorResult"}});
static_assert(kFatNames.Complete() && kColorNames.Complete());

using Combined = FatAndColorResultField;
constexpr FieldNames<Combined> kCombinedNames({{Combined::kTime, "Time"},
                                               {Combined::kColor, "ColorAnalysis"},
                                               {Combined::kFat, "FatAnalysis"}});
static_assert(kCombinedNames.Complete());

// The fat and the colour result differ only in their field names.
template <typename AnalysisResult>
void FillResultFields(const AnalysisResult& result, FieldSink& fields) {
  fields.SetScalar(Result::kTime, NearestDouble(result.time));
  fields.SetScalar(Result::kValue, result.value);
  fields.Set(Result::kImage, MakeFloatImageMatrix(result.result));
}

}  // namespace

FieldNameTable FatAnalysisFields() { return kFatNames.Table(); }
void FillFatAnalysisFields(const CFatAnalysisResult& result, FieldSink& fields) {
  FillResultFields(result, fields);
}
OwnedArray MakeFatAnalysisStruct(const CFatAnalysisResult& result) {
  return MakeRecordStruct(FatAnalysisFields(), result, FillFatAnalysisFields);
}

FieldNameTable ColorAnalysisFields() { return kColorNames.Table(); }
void FillColorAnalysisFields(const CColorAnalysisResult& result, FieldSink& fields) {
  FillResultFields(result, fields);
}
OwnedArray MakeColorAnalysisStruct(const CColorAnalysisResult& result) {
  return MakeRecordStruct(ColorAnalysisFields(), result, FillColorAnalysisFields);
}

FieldNameTable FatAndColorAnalysisFields() { return kCombinedNames.Table(); }
void FillFatAndColorAnalysisFields(const CFatAndColorAnalysisResult& result, FieldSink& fields) {
  fields.SetScalar(Combined::kTime, NearestDouble(result.time));
  fields.Set(Combined::kColor, MakeColorAnalysisStruct(result.color));
  fields.Set(Combined::kFat, MakeFatAnalysisStruct(result.fat));
}
OwnedArray MakeFatAndColorAnalysisStruct(const CFatAndColorAnalysisResult& result) {
  return MakeRecordStruct(FatAndColorAnalysisFields(), result, FillFatAndColorAnalysisFields);
}
