#include "records/dataset_real_mx.h"

#include "mex/builders.h"

namespace {
const char* kDatasetRealFields[] = {"Temperature", "Time", "e"};
}

mxArray* MakeDatasetRealStruct(const CDatasetReal& dataset) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kDatasetRealFields));
  SetField(result, 0, MakeDoubleScalar(dataset.temperatures[0]));
  SetField(result, 1, MakeInt64Scalar(dataset.time));
  SetField(result, 2, MakeInt16Row(dataset.samples, static_cast<std::size_t>(dataset.sampleCount)));
  return result;
}
