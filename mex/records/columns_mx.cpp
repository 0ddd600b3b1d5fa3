#include "mex/records/columns_mx.h"

#include <vector>

#include "mex/records/analysis_result_mx.h"
#include "mex/records/data_line_mx.h"
#include "mex/records/dataset_real_mx.h"
#include "mex/records/identified_object_mx.h"
#include "mex/records/small_records_mx.h"

namespace {

const char* kDatasetsFields[] = {"e"};

template <typename Result>
void ResultColumns(const Result& result, ColumnSet& columns, std::size_t row) {
  columns.Scalar(0, row, result.time);
  columns.Scalar(1, row, result.value);
  columns.Image(2, row, result.result);
}

void ChannelRow(ColumnSet& columns, std::size_t row, const CScanChannel& channel) {
  columns.Row(0, row, channel.samples.get(), static_cast<std::size_t>(channel.sampleCount));
}

void ChannelRow(ColumnSet& columns, std::size_t row, const CResampledDataset& dataset) {
  columns.Row(0, row, dataset.size() == 0 ? nullptr : &dataset[0], dataset.size());
}

// A line's datasets as one value: M x K when all have K values, else M x 1
// cell of 1 x K rows.
template <typename Dataset>
OwnedArray DatasetsValue(const std::vector<Dataset>& datasets, bool native) {
  ColumnSet columns(MakeFieldNameTable(kDatasetsFields), datasets.size(), native);
  if (datasets.empty()) ChannelRow(columns, 0, Dataset());
  for (std::size_t k = 0; k < datasets.size(); ++k) ChannelRow(columns, k, datasets[k]);
  return columns.TakeColumn(0);
}

// The five fields both lines begin with.
template <typename T, typename U>
void MetaDataColumns(const CDataLine<T, U>& line, ColumnSet& columns, std::size_t row) {
  columns.Scalar(0, row, line.time);
  columns.Scalar(1, row, line.temperature);
  ColumnSet& boundaries = columns.Nested(2, SignalBoundariesFields());
  boundaries.Scalar(0, row, line.signalBoundaries.start.value);
  boundaries.Scalar(1, row, line.signalBoundaries.stop.value);
  columns.Text(3, row, line.information);
  columns.Text(4, row, line.serialNumber);
}

// Every datasets value is made for a real row only; a declaring call gives
// the field its kind.
template <typename Line>
void DatasetsColumn(const Line& line, ColumnSet& columns, int field, std::size_t row) {
  columns.Value(field, row,
                row < columns.Rows() ? DatasetsValue(line.datasets, columns.Native()) : nullptr);
}

}  // namespace

void DatasetRealColumns(const CDatasetReal& dataset, ColumnSet& columns, std::size_t row) {
  columns.Scalar(0, row, dataset.temperatures[0]);
  columns.Scalar(1, row, dataset.time);
  columns.Row(2, row, dataset.samples, static_cast<std::size_t>(dataset.sampleCount));
}

void FatAnalysisColumns(const CFatAnalysisResult& result, ColumnSet& columns, std::size_t row) {
  ResultColumns(result, columns, row);
}

void ColorAnalysisColumns(const CColorAnalysisResult& result, ColumnSet& columns, std::size_t row) {
  ResultColumns(result, columns, row);
}

void FatAndColorAnalysisColumns(const CFatAndColorAnalysisResult& result, ColumnSet& columns,
                                std::size_t row) {
  columns.Scalar(0, row, result.time);
  ResultColumns(result.color, columns.Nested(1, ColorAnalysisFields()), row);
  ResultColumns(result.fat, columns.Nested(2, FatAnalysisFields()), row);
}

void ScanChannelLineColumns(const CScanChannelLine& line, ColumnSet& columns, std::size_t row) {
  MetaDataColumns(line, columns, row);
  ColumnSet& ranges = columns.Nested(5, SignalRangesFields());
  const double values[] = {line.signalRanges.baseLevelStart, line.signalRanges.baseLevelEnd,
                           line.signalRanges.pulseCenter,    line.signalRanges.signalStart,
                           line.signalRanges.signalEnd,      line.signalRanges.period};
  for (int k = 0; k < 6; ++k) ranges.Scalar(k, row, values[k]);
  DatasetsColumn(line, columns, 6, row);
}

void ResampledDatasetLineColumns(const CResampledDatasetLine& line, ColumnSet& columns,
                                 std::size_t row) {
  MetaDataColumns(line, columns, row);
  DatasetsColumn(line, columns, 5, row);
}

void IdentifiedObjectColumns(const CIdentifiedObject<CResampledDatasetLine>& object,
                             ColumnSet& columns, std::size_t row) {
  if (row < columns.Rows()) {
    ColumnSet lines(ResampledDatasetLineFields(), object.lines.size(), columns.Native());
    if (object.lines.empty()) ResampledDatasetLineColumns(CResampledDatasetLine(), lines, 0);
    for (std::size_t k = 0; k < object.lines.size(); ++k)
      ResampledDatasetLineColumns(object.lines[k], lines, k);
    columns.Value(0, row, lines.Finish());
  } else {
    columns.Value(0, row, nullptr);
  }
  columns.Image(1, row, object.threshold);
}
