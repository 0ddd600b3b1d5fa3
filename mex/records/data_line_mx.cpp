#include "mex/records/data_line_mx.h"

#include "mex/records/small_records_mx.h"

namespace {

constexpr FieldNames<LineDatasetField> kDatasetNames({{LineDatasetField::kValues, "e"}});
static_assert(kDatasetNames.Complete());

using Scan = ScanChannelLineField;
constexpr FieldNames<Scan> kScanChannelLineNames({{Scan::kTime, "Time"},
                                                  {Scan::kTemperature, "Temperature"},
                                                  {Scan::kSignalBoundaries, "SignalBoundaries"},
                                                  {Scan::kInformation, "Information"},
                                                  {Scan::kSerialNumber, "SerialNumber"},
                                                  {Scan::kSignalRanges, "SignalRanges"},
                                                  {Scan::kDatasets, "e"}});
static_assert(kScanChannelLineNames.Complete());

using Resampled = ResampledDatasetLineField;
constexpr FieldNames<Resampled> kResampledDatasetLineNames(
    {{Resampled::kTime, "Time"},
     {Resampled::kTemperature, "Temperature"},
     {Resampled::kSignalBoundaries, "SignalBoundaries"},
     {Resampled::kInformation, "Information"},
     {Resampled::kSerialNumber, "SerialNumber"},
     {Resampled::kDatasets, "e"}});
static_assert(kResampledDatasetLineNames.Complete());

// The fields every line has, by the numbers of the line's own table.
template <typename Field, typename T, typename U>
void FillMetaDataFields(const CDataLine<T, U>& line, FieldSink& fields) {
  fields.SetScalar(Field::kTime, NearestDouble(line.time));
  fields.SetScalar(Field::kTemperature, line.temperature);
  fields.Set(Field::kSignalBoundaries, MakeSignalBoundariesStruct(line.signalBoundaries));
  fields.Set(Field::kInformation, MakeText(line.information));
  fields.Set(Field::kSerialNumber, MakeText(line.serialNumber));
}

}  // namespace

FieldNameTable LineDatasetFields() { return kDatasetNames.Table(); }

OwnedArray MakeScanChannelStruct(const CScanChannel& channel) {
  OwnedArray result = MakeStructArray(LineDatasetFields());
  SetField(result.get(), LineDatasetField::kValues,
           MakeInt16Row(channel.samples.get(), static_cast<std::size_t>(channel.sampleCount)));
  return result;
}

OwnedArray MakeResampledDatasetStruct(const CResampledDataset& dataset) {
  OwnedArray result = MakeStructArray(LineDatasetFields());
  SetField(result.get(), LineDatasetField::kValues,
           MakeDoubleRow(dataset.size() == 0 ? nullptr : &dataset[0], dataset.size()));
  return result;
}

OwnedArray MakeScanChannelCells(const std::vector<CScanChannel>& channels) {
  return MakeCellRow(channels, MakeScanChannelStruct);
}

OwnedArray MakeResampledDatasetCells(const std::vector<CResampledDataset>& datasets) {
  return MakeCellRow(datasets, MakeResampledDatasetStruct);
}

FieldNameTable ScanChannelLineFields() { return kScanChannelLineNames.Table(); }

void FillScanChannelLineFields(const CScanChannelLine& line, FieldSink& fields) {
  FillMetaDataFields<Scan>(line, fields);
  fields.Set(Scan::kSignalRanges, MakeSignalRangesStruct(line.signalRanges));
  fields.Set(Scan::kDatasets, MakeScanChannelCells(line.datasets));
}

OwnedArray MakeScanChannelLineStruct(const CScanChannelLine& line) {
  return MakeRecordStruct(ScanChannelLineFields(), line, FillScanChannelLineFields);
}

FieldNameTable ResampledDatasetLineFields() { return kResampledDatasetLineNames.Table(); }

void FillResampledDatasetLineFields(const CResampledDatasetLine& line, FieldSink& fields) {
  FillMetaDataFields<Resampled>(line, fields);
  fields.Set(Resampled::kDatasets, MakeResampledDatasetCells(line.datasets));
}

OwnedArray MakeResampledDatasetLineStruct(const CResampledDatasetLine& line) {
  return MakeRecordStruct(ResampledDatasetLineFields(), line, FillResampledDatasetLineFields);
}
