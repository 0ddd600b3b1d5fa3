// Each record as one CSV line: its start offset, its scalar and text fields
// (a nested struct's as "Struct.Field") and the sizes of its arrays, which a
// CSV line cannot hold; the names of the first record make the header line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"
#include "tool/output.h"

class CsvWriter {
 public:
  explicit CsvWriter(Output& out_) : out(out_) {}

  void BeginRow(std::int64_t offset);
  void Number(const char* name, double value);
  void Text(const char* name, const std::string& text);
  // A cell whose text is ready as it stands.
  void Cell(const char* name, const std::string& cell);
  void EndRow();
  // Writes the header line alone, from the cells of the row begun, which is
  // dropped: the names of no records.
  void EndHeader();
  bool HeaderWritten() const { return headerWritten; }

 private:
  Output& out;
  bool headerWritten = false;
  std::vector<std::string> header;
  std::string row;
};

void WriteCsv(CsvWriter& csv, const CDatasetReal& dataset);
void WriteCsv(CsvWriter& csv, const CFatAnalysisResult& result);
void WriteCsv(CsvWriter& csv, const CColorAnalysisResult& result);
void WriteCsv(CsvWriter& csv, const CFatAndColorAnalysisResult& result);
void WriteCsv(CsvWriter& csv, const CScanChannelLine& line);
void WriteCsv(CsvWriter& csv, const CResampledDatasetLine& line);
void WriteCsv(CsvWriter& csv, const CIdentifiedObject<CResampledDatasetLine>& object);
