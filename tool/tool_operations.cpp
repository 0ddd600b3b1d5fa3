#include "tool/tool_operations.h"

#include <array>

#include "tool/json_writer.h"
#include "tool/record_csv.h"
#include "tool/record_json.h"
#include "tool/version_noting_stream.h"

namespace {

// The records that begin with their format's version.
template <typename Record>
constexpr bool kBeginsWithVersion = false;
template <>
constexpr bool kBeginsWithVersion<CDatasetReal> = true;
template <>
constexpr bool kBeginsWithVersion<CScanChannelLine> = true;
template <>
constexpr bool kBeginsWithVersion<CResampledDatasetLine> = true;

template <typename Record>
struct RecordTool {
  // One record lives at a time, so memory does not grow with the file.
  static std::int64_t Dump(FileRecordSource& source, Output& out, DumpFormat format) {
    JsonWriter json(out);
    CsvWriter csv(out);
    std::int64_t count = 0;
    for (;;) {
      Record record;
      if (out.Failed() || !source.Next(record)) return count;
      ++count;
      if (format == DumpFormat::JsonLines) {
        WriteJson(json, record);
        json.EndLine();
      } else {
        csv.BeginRow(source.RecordStart());
        WriteCsv(csv, record);
        csv.EndRow();
      }
    }
  }

  static void Summarize(FileRecordSource& source, Summary& summary) {
    VersionNotingStream noting(source.Reader());
    for (;;) {
      Record record;
      noting.Arm();
      if (!source.NextThrough(record, noting)) return;
      ++summary.count;
      if (kBeginsWithVersion<Record>) summary.Version(noting.Version());
      ::Summarize(record, summary);
    }
  }

  static constexpr ToolOperation Operation(const char* name) { return {name, Dump, Summarize}; }
};

const std::array<ToolOperation, kToolOperationCount> kOperations = {
    RecordTool<CDatasetReal>::Operation("raw sample datasets"),
    RecordTool<CFatAndColorAnalysisResult>::Operation("fat and colour analysis results"),
    RecordTool<CScanChannelLine>::Operation("scan lines"),
    RecordTool<CIdentifiedObject<CResampledDatasetLine>>::Operation("identified objects"),
    RecordTool<CResampledDatasetLine>::Operation("resampled lines"),
    RecordTool<CColorAnalysisResult>::Operation("colour analysis results"),
    RecordTool<CFatAnalysisResult>::Operation("fat analysis results"),
};

}  // namespace

const ToolOperation* FindToolOperation(int op) {
  if (op < 0 || op >= kToolOperationCount) return nullptr;
  return &kOperations[static_cast<std::size_t>(op)];
}
