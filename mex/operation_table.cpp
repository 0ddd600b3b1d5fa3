#include "mex/operation_table.h"

#include <array>
#include <deque>

#include "mex/records/analysis_result_mx.h"
#include "mex/records/data_line_mx.h"
#include "mex/records/dataset_real_mx.h"
#include "mex/records/identified_object_mx.h"

namespace {

// The record lives only for the read and the build; it is destroyed before
// the caller deletes the stream.
template <typename Record, FieldNameTable (*Fields)(), void (*Fill)(const Record&, FieldSink&)>
struct RecordOperation {
  static bool ReadStruct(CInStream& stream, OwnedArray& record) {
    Record decoded;
    if (!decoded.Read(stream)) return false;
    record = MakeRecordStruct(Fields(), decoded, Fill);
    return true;
  }
  // All records are decoded before the struct array is made at its final
  // size; each is released once its element is filled. A deque never moves
  // a record.
  static OwnedArray ReadStructArray(RecordSource& source) {
    std::deque<Record> records;
    while (source.Next(records.emplace_back())) {
    }
    records.pop_back();
    OwnedArray result = MakeStructArray(Fields(), records.size());
    for (std::size_t i = 0; !records.empty(); ++i) {
      StructElementSink element(result.get(), i);
      Fill(records.front(), element);
      records.pop_front();
    }
    return result;
  }
  static constexpr Operation kOperation = {ReadStruct, ReadStructArray};
};

using IdentifiedObject = CIdentifiedObject<CResampledDatasetLine>;

const std::array<Operation, 7> kOperations = {
    RecordOperation<CDatasetReal, DatasetRealFields, FillDatasetRealFields>::kOperation,
    RecordOperation<CFatAndColorAnalysisResult, FatAndColorAnalysisFields,
                    FillFatAndColorAnalysisFields>::kOperation,
    RecordOperation<CScanChannelLine, ScanChannelLineFields, FillScanChannelLineFields>::kOperation,
    RecordOperation<IdentifiedObject, IdentifiedObjectFields,
                    FillIdentifiedObjectFields>::kOperation,
    RecordOperation<CResampledDatasetLine, ResampledDatasetLineFields,
                    FillResampledDatasetLineFields>::kOperation,
    RecordOperation<CColorAnalysisResult, ColorAnalysisFields, FillColorAnalysisFields>::kOperation,
    RecordOperation<CFatAnalysisResult, FatAnalysisFields, FillFatAnalysisFields>::kOperation,
};

}  // namespace

const Operation* FindOperation(int opIndex) {
  if (opIndex < 0 || static_cast<std::size_t>(opIndex) >= kOperations.size()) return nullptr;
  return &kOperations[static_cast<std::size_t>(opIndex)];
}
