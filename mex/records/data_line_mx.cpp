#include "mex/records/data_line_mx.h"

#include "mex/records/small_records_mx.h"

namespace {

const char* kDatasetFields[] = {"e"};
const char* kScanChannelLineFields[] = {
    "Time", "Temperature", "SignalBoundaries", "Information", "SerialNumber", "SignalRanges", "e"};
const char* kResampledDatasetLineFields[] = {"Time",        "Temperature",  "SignalBoundaries",
                                             "Information", "SerialNumber", "e"};

// Both lines begin with the same five fields.
constexpr int kMetaDataFieldCount = 5;

template <typename T, typename U>
void FillMetaDataFields(const CDataLine<T, U>& line, FieldSink& fields) {
  fields.SetScalar(0, NearestDouble(line.time));
  fields.SetScalar(1, line.temperature);
  fields.Set(2, MakeSignalBoundariesStruct(line.signalBoundaries));
  fields.Set(3, MakeText(line.information));
  fields.Set(4, MakeText(line.serialNumber));
}

}  // namespace

OwnedArray MakeScanChannelStruct(const CScanChannel& channel) {
  OwnedArray result = MakeStructArray(MakeFieldNameTable(kDatasetFields));
  SetField(result.get(), 0,
           MakeInt16Row(channel.samples.get(), static_cast<std::size_t>(channel.sampleCount)));
  return result;
}

OwnedArray MakeResampledDatasetStruct(const CResampledDataset& dataset) {
  OwnedArray result = MakeStructArray(MakeFieldNameTable(kDatasetFields));
  SetField(result.get(), 0,
           MakeDoubleRow(dataset.size() == 0 ? nullptr : &dataset[0], dataset.size()));
  return result;
}

OwnedArray MakeScanChannelCells(const std::vector<CScanChannel>& channels) {
  return MakeCellRow(channels, MakeScanChannelStruct);
}

OwnedArray MakeResampledDatasetCells(const std::vector<CResampledDataset>& datasets) {
  return MakeCellRow(datasets, MakeResampledDatasetStruct);
}

FieldNameTable ScanChannelLineFields() { return MakeFieldNameTable(kScanChannelLineFields); }

void FillScanChannelLineFields(const CScanChannelLine& line, FieldSink& fields) {
  FillMetaDataFields(line, fields);
  fields.Set(kMetaDataFieldCount, MakeSignalRangesStruct(line.signalRanges));
  fields.Set(kMetaDataFieldCount + 1, MakeScanChannelCells(line.datasets));
}

OwnedArray MakeScanChannelLineStruct(const CScanChannelLine& line) {
  return MakeRecordStruct(ScanChannelLineFields(), line, FillScanChannelLineFields);
}

FieldNameTable ResampledDatasetLineFields() {
  return MakeFieldNameTable(kResampledDatasetLineFields);
}

void FillResampledDatasetLineFields(const CResampledDatasetLine& line, FieldSink& fields) {
  FillMetaDataFields(line, fields);
  fields.Set(kMetaDataFieldCount, MakeResampledDatasetCells(line.datasets));
}

OwnedArray MakeResampledDatasetLineStruct(const CResampledDatasetLine& line) {
  return MakeRecordStruct(ResampledDatasetLineFields(), line, FillResampledDatasetLineFields);
}
