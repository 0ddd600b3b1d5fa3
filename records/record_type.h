// Which record type each operation index reads: the one mapping that the
// writer, the tool and the tests share.
#pragma once

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

constexpr int kRecordTypeCount = 7;

template <typename Record>
struct RecordTypeTag {
  using Type = Record;
};

// Calls visit(RecordTypeTag<Record>()) for the record type of op and returns
// what it returns; op must be 0 to kRecordTypeCount - 1.
template <typename Visit>
decltype(auto) VisitRecordType(int op, Visit&& visit) {
  switch (op) {
    case 0:
      return visit(RecordTypeTag<CDatasetReal>());
    case 1:
      return visit(RecordTypeTag<CFatAndColorAnalysisResult>());
    case 2:
      return visit(RecordTypeTag<CScanChannelLine>());
    case 3:
      return visit(RecordTypeTag<CIdentifiedObject<CResampledDatasetLine>>());
    case 4:
      return visit(RecordTypeTag<CResampledDatasetLine>());
    case 5:
      return visit(RecordTypeTag<CColorAnalysisResult>());
    default:
      return visit(RecordTypeTag<CFatAnalysisResult>());
  }
}
