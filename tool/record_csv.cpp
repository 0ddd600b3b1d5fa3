#include "tool/record_csv.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Quoted, with quotes doubled, when the text holds a separator, a quote or a
// line break.
std::string TextCell(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

// As the nearest double, which is the time itself up to 2^53.
void Time(CsvWriter& csv, const char* name, std::int64_t time) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (time >= -kExact && time <= kExact)
    csv.Cell(name, std::to_string(time));
  else
    csv.Number(name, static_cast<double>(time));
}

template <typename Pixel>
void ImageSize(CsvWriter& csv, const char* width, const char* height,
               const vigra::BasicImage<Pixel>& image) {
  csv.Number(width, image.width());
  csv.Number(height, image.height());
}

template <typename T, typename U>
void MetaData(CsvWriter& csv, const CDataLine<T, U>& line) {
  Time(csv, "Time", line.time);
  csv.Number("Temperature", line.temperature);
  csv.Number("SignalBoundaries.Start", line.signalBoundaries.start.value);
  csv.Number("SignalBoundaries.Stop", line.signalBoundaries.stop.value);
  csv.Text("Information", line.information);
  csv.Text("SerialNumber", line.serialNumber);
}

}  // namespace

void CsvWriter::BeginRow(std::int64_t offset) {
  row.clear();
  Cell("Offset", NumberText(static_cast<double>(offset)));
}

void CsvWriter::Number(const char* name, double value) { Cell(name, NumberText(value)); }

void CsvWriter::Text(const char* name, const std::string& text) { Cell(name, TextCell(text)); }

void CsvWriter::Cell(const char* name, const std::string& cell) {
  if (!headerWritten) header.push_back(name);
  if (!row.empty()) row += ',';
  row += cell;
}

void CsvWriter::EndHeader() {
  if (!headerWritten) {
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (k > 0) out.Put(',');
      out.Put(header[k].data(), header[k].size());
    }
    out.Put('\n');
    headerWritten = true;
  }
  row.clear();
}

void CsvWriter::EndRow() {
  std::string cells;
  cells.swap(row);
  EndHeader();
  out.Put(cells.data(), cells.size());
  out.Put('\n');
}

void WriteCsv(CsvWriter& csv, const CDatasetReal& dataset) {
  csv.Number("Temperature", dataset.temperatures[0]);
  Time(csv, "Time", dataset.time);
  csv.Number("SampleCount", dataset.sampleCount);
}

void WriteCsv(CsvWriter& csv, const CFatAnalysisResult& result) {
  Time(csv, "Time", result.time);
  csv.Number("FatValue", result.value);
  ImageSize(csv, "Width", "Height", result.result);
}

void WriteCsv(CsvWriter& csv, const CColorAnalysisResult& result) {
  Time(csv, "Time", result.time);
  csv.Number("ColorValue", result.value);
  ImageSize(csv, "Width", "Height", result.result);
}

void WriteCsv(CsvWriter& csv, const CFatAndColorAnalysisResult& result) {
  Time(csv, "Time", result.time);
  Time(csv, "ColorAnalysis.Time", result.color.time);
  csv.Number("ColorAnalysis.ColorValue", result.color.value);
  ImageSize(csv, "ColorWidth", "ColorHeight", result.color.result);
  Time(csv, "FatAnalysis.Time", result.fat.time);
  csv.Number("FatAnalysis.FatValue", result.fat.value);
  ImageSize(csv, "FatWidth", "FatHeight", result.fat.result);
}

void WriteCsv(CsvWriter& csv, const CScanChannelLine& line) {
  MetaData(csv, line);
  const CSignalRanges& r = line.signalRanges;
  csv.Number("SignalRanges.BaseLevelStart", r.baseLevelStart);
  csv.Number("SignalRanges.BaseLevelEnd", r.baseLevelEnd);
  csv.Number("SignalRanges.PulseCenter", r.pulseCenter);
  csv.Number("SignalRanges.SignalStart", r.signalStart);
  csv.Number("SignalRanges.SignalEnd", r.signalEnd);
  csv.Number("SignalRanges.Period", r.period);
  csv.Number("DatasetCount", static_cast<double>(line.datasets.size()));
}

void WriteCsv(CsvWriter& csv, const CResampledDatasetLine& line) {
  MetaData(csv, line);
  csv.Number("DatasetCount", static_cast<double>(line.datasets.size()));
}

void WriteCsv(CsvWriter& csv, const CIdentifiedObject<CResampledDatasetLine>& object) {
  csv.Number("LineCount", static_cast<double>(object.lines.size()));
  ImageSize(csv, "Width", "Height", object.threshold);
}
