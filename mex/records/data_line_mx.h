// The MATLAB forms of the data lines (operations 2 and 4) and of their
// datasets: "e" is a cell row of structs whose own "e" is the row of samples
// or values.
#pragma once

#include <vector>

#include "mex/field_sink.h"
#include "records/data_line.h"

// A dataset's struct: "e" alone.
struct LineDatasetField {
  enum Id : int { kValues, kCount };
};
// "Time", "Temperature", "SignalBoundaries", "Information", "SerialNumber",
// "SignalRanges", "e".
struct ScanChannelLineField {
  enum Id : int {
    kTime,
    kTemperature,
    kSignalBoundaries,
    kInformation,
    kSerialNumber,
    kSignalRanges,
    kDatasets,
    kCount
  };
};
// The same without "SignalRanges".
struct ResampledDatasetLineField {
  enum Id : int {
    kTime,
    kTemperature,
    kSignalBoundaries,
    kInformation,
    kSerialNumber,
    kDatasets,
    kCount
  };
};

FieldNameTable LineDatasetFields();
OwnedArray MakeScanChannelStruct(const CScanChannel& channel);
OwnedArray MakeResampledDatasetStruct(const CResampledDataset& dataset);
OwnedArray MakeScanChannelCells(const std::vector<CScanChannel>& channels);
OwnedArray MakeResampledDatasetCells(const std::vector<CResampledDataset>& datasets);

FieldNameTable ScanChannelLineFields();
void FillScanChannelLineFields(const CScanChannelLine& line, FieldSink& fields);
OwnedArray MakeScanChannelLineStruct(const CScanChannelLine& line);

FieldNameTable ResampledDatasetLineFields();
void FillResampledDatasetLineFields(const CResampledDatasetLine& line, FieldSink& fields);
OwnedArray MakeResampledDatasetLineStruct(const CResampledDatasetLine& line);
