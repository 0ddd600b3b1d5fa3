#include "mex/records/columns_mx.h"

#include <vector>

#include "mex/records/analysis_result_mx.h"
#include "mex/records/data_line_mx.h"
#include "mex/records/dataset_real_mx.h"
#include "mex/records/identified_object_mx.h"
#include "mex/records/small_records_mx.h"

namespace {

template <typename Result>
void ResultColumns(const Result& result, ColumnSet& columns, std::size_t row) {
  columns.Scalar(AnalysisResultField::kTime, row, result.time);
  columns.Scalar(AnalysisResultField::kValue, row, result.value);
  columns.Image(AnalysisResultField::kImage, row, result.result);
}

void ChannelRow(ColumnSet& columns, std::size_t row, const CScanChannel& channel) {
  columns.Row(LineDatasetField::kValues, row, channel.samples.get(),
              static_cast<std::size_t>(channel.sampleCount));
}

void ChannelRow(ColumnSet& columns, std::size_t row, const CResampledDataset& dataset) {
  columns.Row(LineDatasetField::kValues, row, dataset.size() == 0 ? nullptr : &dataset[0],
              dataset.size());
}

// A line's datasets as one value: M x K when all have K values, else M x 1
// cell of 1 x K rows.
template <typename Dataset>
OwnedArray DatasetsValue(const std::vector<Dataset>& datasets, bool native) {
  ColumnSet columns(LineDatasetFields(), datasets.size(), native);
  if (datasets.empty()) ChannelRow(columns, 0, Dataset());
  for (std::size_t k = 0; k < datasets.size(); ++k) ChannelRow(columns, k, datasets[k]);
  return columns.TakeColumn(LineDatasetField::kValues);
}

// The five fields both lines begin with, by the numbers of the line's table.
template <typename Field, typename T, typename U>
void MetaDataColumns(const CDataLine<T, U>& line, ColumnSet& columns, std::size_t row) {
  columns.Scalar(Field::kTime, row, line.time);
  columns.Scalar(Field::kTemperature, row, line.temperature);
  ColumnSet& boundaries = columns.Nested(Field::kSignalBoundaries, SignalBoundariesFields());
  boundaries.Scalar(SignalBoundariesField::kStart, row, line.signalBoundaries.start.value);
  boundaries.Scalar(SignalBoundariesField::kStop, row, line.signalBoundaries.stop.value);
  columns.Text(Field::kInformation, row, line.information);
  columns.Text(Field::kSerialNumber, row, line.serialNumber);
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
  columns.Scalar(DatasetRealField::kTemperature, row, dataset.temperatures[0]);
  columns.Scalar(DatasetRealField::kTime, row, dataset.time);
  columns.Row(DatasetRealField::kSamples, row, dataset.samples,
              static_cast<std::size_t>(dataset.sampleCount));
}

void FatAnalysisColumns(const CFatAnalysisResult& result, ColumnSet& columns, std::size_t row) {
  ResultColumns(result, columns, row);
}

void ColorAnalysisColumns(const CColorAnalysisResult& result, ColumnSet& columns, std::size_t row) {
  ResultColumns(result, columns, row);
}

void FatAndColorAnalysisColumns(const CFatAndColorAnalysisResult& result, ColumnSet& columns,
                                std::size_t row) {
  columns.Scalar(FatAndColorResultField::kTime, row, result.time);
  ResultColumns(result.color, columns.Nested(FatAndColorResultField::kColor, ColorAnalysisFields()),
                row);
  ResultColumns(result.fat, columns.Nested(FatAndColorResultField::kFat, FatAnalysisFields()), row);
}

void ScanChannelLineColumns(const CScanChannelLine& line, ColumnSet& columns, std::size_t row) {
  using Field = ScanChannelLineField;
  MetaDataColumns<Field>(line, columns, row);
  ColumnSet& ranges = columns.Nested(Field::kSignalRanges, SignalRangesFields());
  double values[SignalRangesField::kCount];
  SignalRangesValues(line.signalRanges, values);
  for (int k = 0; k < SignalRangesField::kCount; ++k) ranges.Scalar(k, row, values[k]);
  DatasetsColumn(line, columns, Field::kDatasets, row);
}

void ResampledDatasetLineColumns(const CResampledDatasetLine& line, ColumnSet& columns,
                                 std::size_t row) {
  MetaDataColumns<ResampledDatasetLineField>(line, columns, row);
  DatasetsColumn(line, columns, ResampledDatasetLineField::kDatasets, row);
}

void IdentifiedObjectColumns(const CIdentifiedObject<CResampledDatasetLine>& object,
                             ColumnSet& columns, std::size_t row) {
  if (row < columns.Rows()) {
    ColumnSet lines(ResampledDatasetLineFields(), object.lines.size(), columns.Native());
    if (object.lines.empty()) ResampledDatasetLineColumns(CResampledDatasetLine(), lines, 0);
    for (std::size_t k = 0; k < object.lines.size(); ++k)
      ResampledDatasetLineColumns(object.lines[k], lines, k);
    columns.Value(IdentifiedObjectField::kLines, row, lines.Finish());
  } else {
    columns.Value(IdentifiedObjectField::kLines, row, nullptr);
  }
  columns.Image(IdentifiedObjectField::kThreshold, row, object.threshold);
}

void DatasetRealExtraColumns(const CDatasetReal& dataset, ColumnSet& columns, std::size_t row) {
  using Field = DatasetRealAllField;
  columns.Scalar(Field::kTemperatureCount, row, static_cast<double>(dataset.temperatureCount));
  columns.Row(Field::kTemperatures, row, dataset.temperatures, CDatasetReal::kMaxTemperatures);
  columns.Scalar(Field::kExtraShort, row, static_cast<double>(dataset.extraShort));
  columns.Scalar(Field::kExtraLong, row, static_cast<double>(dataset.extraLong));
}

void IdentifiedObjectExtraColumns(const CIdentifiedObject<CResampledDatasetLine>& object,
                                  ColumnSet& columns, std::size_t row) {
  using Field = IdentifiedObjectAllField;
  columns.Value(Field::kRangeLists, row,
                row < columns.Rows() ? MakeRangeListCells(object.rangeLists) : nullptr);
  columns.Scalar(Field::kFlagA, row, object.flagA ? 1.0 : 0.0);
  columns.Scalar(Field::kFlagB, row, object.flagB ? 1.0 : 0.0);
  columns.Scalar(Field::kIntValue, row, static_cast<double>(object.intValue));
}
