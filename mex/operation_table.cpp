#include "mex/operation_table.h"

#include <array>

#include "records/analysis_result_mx.h"
#include "records/data_line_mx.h"
#include "records/dataset_real_mx.h"
#include "records/identified_object_mx.h"

namespace {

// The record lives only for the read and the build; it is destroyed before
// the caller deletes the stream.
template <typename Record, mxArray* (*Build)(const Record&)>
bool ReadAndBuild(CInStream& stream, mxArray*& record) {
  Record decoded;
  if (!decoded.Read(stream)) return false;
  record = Build(decoded);
  return true;
}

const std::array<ReadOperation, 7> kOperations = {
    ReadAndBuild<CDatasetReal, MakeDatasetRealStruct>,
    ReadAndBuild<CFatAndColorAnalysisResult, MakeFatAndColorAnalysisStruct>,
    ReadAndBuild<CScanChannelLine, MakeScanChannelLineStruct>,
    ReadAndBuild<CIdentifiedObject<CResampledDatasetLine>, MakeIdentifiedObjectStruct>,
    ReadAndBuild<CResampledDatasetLine, MakeResampledDatasetLineStruct>,
    ReadAndBuild<CColorAnalysisResult, MakeColorAnalysisStruct>,
    ReadAndBuild<CFatAnalysisResult, MakeFatAnalysisStruct>,
};

}  // namespace

ReadOperation FindOperation(int opIndex) {
  if (opIndex < 0 || static_cast<std::size_t>(opIndex) >= kOperations.size()) return nullptr;
  return kOperations[static_cast<std::size_t>(opIndex)];
}
