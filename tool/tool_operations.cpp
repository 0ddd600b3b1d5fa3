#include "tool/tool_operations.h"

#include "records/record_type.h"
#include "tool/json_writer.h"
#include "tool/record_csv.h"
#include "tool/record_json.h"
#include "tool/version_noting_stream.h"

namespace {

template <typename Record>
struct RecordTool {
  // One record lives at a time, so memory does not grow with the file. A
  // CSV line holds an image's size alone: its pixels are skipped.
  static std::int64_t Dump(FileRecordSource& source, Output& out, DumpFormat format,
                           Progress& progress) {
    JsonWriter json(out);
    CsvWriter csv(out);
    source.Reader().SetSkimmingImages(format == DumpFormat::Csv);
    std::int64_t count = 0;
    for (;;) {
      Record record;
      if (out.Failed() || !source.Next(record)) {
        // The header names the fields even when no record was read.
        if (format == DumpFormat::Csv && !csv.HeaderWritten()) {
          csv.BeginRow(0);
          WriteCsv(csv, Record());
          csv.EndHeader();
        }
        return count;
      }
      ++count;
      progress.Update(source.LastRecordEnd());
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

  static void Summarize(FileRecordSource& source, Summary& summary, const ToolOperation& op) {
    VersionNotingStream noting(source.Reader());
    for (;;) {
      Record record;
      noting.Arm();
      if (!source.NextThrough(record, noting)) return;
      ++summary.count;
      if (op.beginsWithVersion) summary.Version(noting.Version());
      ::Summarize(record, op.noun, summary);
    }
  }
};

}  // namespace

const ToolOperation* FindToolOperation(int op) {
  if (op < 0 || op >= kRecordTypeCount) return nullptr;
  return VisitRecordType(op, [](auto type) {
    using Tool = RecordTool<typename decltype(type)::Type>;
    static const ToolOperation operation{type.name, type.noun, type.beginsWithVersion, Tool::Dump,
                                         Tool::Summarize};
    return &operation;
  });
}
