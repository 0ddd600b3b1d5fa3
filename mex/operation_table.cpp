#include "mex/operation_table.h"

#include <array>
#include <deque>
#include <vector>

#include "mex/column_set.h"
#include "mex/records/analysis_result_mx.h"
#include "mex/records/columns_mx.h"
#include "mex/records/data_line_mx.h"
#include "mex/records/dataset_real_mx.h"
#include "mex/records/identified_object_mx.h"
#include "mex/records/index_mx.h"

namespace {

// The record lives only for the read and the build; it is destroyed before
// the caller deletes the stream.
template <typename Record, FieldNameTable (*Fields)(), void (*Fill)(const Record&, FieldSink&),
          FieldNameTable (*IndexFields)(), void (*IndexValues)(const Record&, double*),
          void (*FillColumns)(const Record&, ColumnSet&, std::size_t),
          FieldNameTable (*AllFields)() = Fields,
          void (*FillExtraColumns)(const Record&, ColumnSet&, std::size_t) = NoExtraColumns<Record>,
          void (*FillExtraFields)(const Record&, FieldSink&) = NoExtraFields<Record>>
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
  static OwnedArray ReadStructArray(RecordSource& source, bool allFields) {
    std::deque<Record> records;
    while (source.Next(records.emplace_back())) {
    }
    records.pop_back();
    OwnedArray result = MakeStructArray(allFields ? AllFields() : Fields(), records.size());
    for (std::size_t i = 0; !records.empty(); ++i) {
      StructElementSink element(result.get(), i);
      Fill(records.front(), element);
      if (allFields) FillExtraFields(records.front(), element);
      records.pop_front();
    }
    return result;
  }
  // The columns grow as records arrive: an index is small beside the file.
  static OwnedArray ReadIndex(RecordSource& source) {
    const FieldNameTable fields = IndexFields();
    const std::size_t width = static_cast<std::size_t>(fields.count);
    std::vector<double> rows;  // record by record, Offset first
    std::vector<double> row(width);
    for (;;) {
      Record record;
      if (!source.Next(record)) break;
      row[kIndexOffsetField] = static_cast<double>(source.RecordStart());
      IndexValues(record, row.data());
      rows.insert(rows.end(), row.begin(), row.end());
    }
    const std::size_t count = rows.size() / width;
    OwnedArray index = MakeStructArray(fields);
    std::vector<double> column(count);
    for (std::size_t field = 0; field < width; ++field) {
      for (std::size_t k = 0; k < count; ++k) column[k] = rows[k * width + field];
      SetField(index.get(), static_cast<int>(field), MakeDoubleColumn(column.data(), count));
    }
    return index;
  }
  static std::size_t CountRecords(RecordSource& source) {
    std::size_t count = 0;
    for (;; ++count) {
      Record record;
      if (!source.Next(record)) return count;
    }
  }
  // With no rows, a record of defaults gives every field its kind.
  static OwnedArray ReadColumns(RecordSource& source, std::size_t rows, bool native, bool allFields,
                                std::size_t& read) {
    ColumnSet columns(allFields ? AllFields() : Fields(), rows, native);
    const auto fill = [&](const Record& record, std::size_t row) {
      FillColumns(record, columns, row);
      if (allFields) FillExtraColumns(record, columns, row);
    };
    if (rows == 0) fill(Record(), 0);
    for (read = 0; read < rows; ++read) {
      Record record;
      if (!source.Next(record)) break;
      fill(record, read);
    }
    return columns.Finish();
  }
  static constexpr Operation kOperation = {ReadStruct, ReadStructArray, ReadIndex, CountRecords,
                                           ReadColumns};
};

using IdentifiedObject = CIdentifiedObject<CResampledDatasetLine>;

const std::array<Operation, 7> kOperations = {
    RecordOperation<CDatasetReal, DatasetRealFields, FillDatasetRealFields, DatasetRealIndexFields,
                    DatasetRealIndexValues, DatasetRealColumns, DatasetRealAllFields,
                    DatasetRealExtraColumns, FillDatasetRealExtraFields>::kOperation,
    RecordOperation<CFatAndColorAnalysisResult, FatAndColorAnalysisFields,
                    FillFatAndColorAnalysisFields, FatAndColorIndexFields, FatAndColorIndexValues,
                    FatAndColorAnalysisColumns>::kOperation,
    RecordOperation<CScanChannelLine, ScanChannelLineFields, FillScanChannelLineFields,
                    DataLineIndexFields, DataLineIndexValues<CScanChannelLine>,
                    ScanChannelLineColumns>::kOperation,
    RecordOperation<IdentifiedObject, IdentifiedObjectFields, FillIdentifiedObjectFields,
                    IdentifiedObjectIndexFields, IdentifiedObjectIndexValues,
                    IdentifiedObjectColumns, IdentifiedObjectAllFields,
                    IdentifiedObjectExtraColumns, FillIdentifiedObjectExtraFields>::kOperation,
    RecordOperation<CResampledDatasetLine, ResampledDatasetLineFields,
                    FillResampledDatasetLineFields, DataLineIndexFields,
                    DataLineIndexValues<CResampledDatasetLine>,
                    ResampledDatasetLineColumns>::kOperation,
    RecordOperation<CColorAnalysisResult, ColorAnalysisFields, FillColorAnalysisFields,
                    AnalysisIndexFields, AnalysisIndexValues<CColorAnalysisResult>,
                    ColorAnalysisColumns>::kOperation,
    RecordOperation<CFatAnalysisResult, FatAnalysisFields, FillFatAnalysisFields,
                    AnalysisIndexFields, AnalysisIndexValues<CFatAnalysisResult>,
                    FatAnalysisColumns>::kOperation,
};

}  // namespace

const Operation* FindOperation(int opIndex) {
  if (opIndex < 0 || static_cast<std::size_t>(opIndex) >= kOperations.size()) return nullptr;
  return &kOperations[static_cast<std::size_t>(opIndex)];
}
