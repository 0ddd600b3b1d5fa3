// What the tool does with the records of each operation index: the same
// record types as the module's operations, written as JSON or CSV lines or
// summed up.
#pragma once

#include <cstdint>

#include "records/file_record_source.h"
#include "records/record_type.h"
#include "tool/output.h"
#include "tool/progress.h"
#include "tool/record_summary.h"

enum class DumpFormat { JsonLines, Csv };

struct ToolOperation {
  const char* name;
  const char* noun;
  bool beginsWithVersion;  // its records begin with their format's version
  // Reads records from source until it stops or out failed, writing each;
  // returns how many were read.
  std::int64_t (*dump)(FileRecordSource& source, Output& out, DumpFormat format,
                       Progress& progress);
  // Reads records from source until it stops, noting each in summary.
  void (*summarize)(FileRecordSource& source, Summary& summary, const ToolOperation& operation);
};

// Null when op names no record type (0 to kRecordTypeCount - 1 do).
const ToolOperation* FindToolOperation(int op);
