#include "records/data_line_mx.h"

#include "mex/builders.h"
#include "records/small_records_mx.h"

namespace {

const char* kDatasetFields[] = {"e"};
const char* kScanChannelLineFields[] = {
    "Time", "Temperature", "SignalBoundaries", "Information", "SerialNumber", "SignalRanges", "e"};
const char* kResampledDatasetLineFields[] = {"Time",        "Temperature",  "SignalBoundaries",
                                             "Information", "SerialNumber", "e"};

// Both lines begin with the same five fields.
constexpr int kMetaDataFieldCount = 5;

template <typename T, typename U>
void SetMetaDataFields(mxArray* result, const CDataLine<T, U>& line) {
  SetField(result, 0, MakeInt64Scalar(line.time));
  SetField(result, 1, MakeDoubleScalar(line.temperature));
  SetField(result, 2, MakeSignalBoundariesStruct(line.signalBoundaries));
  SetField(result, 3, MakeText(line.information));
  SetField(result, 4, MakeText(line.serialNumber));
}

}  // namespace

mxArray* MakeScanChannelStruct(const CScanChannel& channel) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kDatasetFields));
  SetField(result, 0,
           MakeInt16Row(channel.samples.get(), static_cast<std::size_t>(channel.sampleCount)));
  return result;
}

mxArray* MakeResampledDatasetStruct(const CResampledDataset& dataset) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kDatasetFields));
  SetField(result, 0, MakeDoubleRow(dataset.size() == 0 ? nullptr : &dataset[0], dataset.size()));
  return result;
}

mxArray* MakeScanChannelCells(const std::vector<CScanChannel>& channels) {
  return MakeCellRow(channels, MakeScanChannelStruct);
}

mxArray* MakeResampledDatasetCells(const std::vector<CResampledDataset>& datasets) {
  return MakeCellRow(datasets, MakeResampledDatasetStruct);
}

mxArray* MakeScanChannelLineStruct(const CScanChannelLine& line) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kScanChannelLineFields));
  SetMetaDataFields(result, line);
  SetField(result, kMetaDataFieldCount, MakeSignalRangesStruct(line.signalRanges));
  SetField(result, kMetaDataFieldCount + 1, MakeScanChannelCells(line.datasets));
  return result;
}

mxArray* MakeResampledDatasetLineStruct(const CResampledDatasetLine& line) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kResampledDatasetLineFields));
  SetMetaDataFields(result, line);
  SetField(result, kMetaDataFieldCount, MakeResampledDatasetCells(line.datasets));
  return result;
}
