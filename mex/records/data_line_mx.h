// The MATLAB forms of the data lines (operations 2 and 4) and of their
// datasets: "e" is a cell row of structs whose own "e" is the row of samples
// or values.
#pragma once

#include <vector>

#include "mex/builders.h"
#include "records/data_line.h"

OwnedArray MakeScanChannelStruct(const CScanChannel& channel);
OwnedArray MakeResampledDatasetStruct(const CResampledDataset& dataset);
OwnedArray MakeScanChannelCells(const std::vector<CScanChannel>& channels);
OwnedArray MakeResampledDatasetCells(const std::vector<CResampledDataset>& datasets);

// Fields "Time", "Temperature", "SignalBoundaries", "Information",
// "SerialNumber", "SignalRanges", "e".
FieldNameTable ScanChannelLineFields();
void FillScanChannelLineFields(const CScanChannelLine& line, FieldSink& fields);
OwnedArray MakeScanChannelLineStruct(const CScanChannelLine& line);

// The same without "SignalRanges".
FieldNameTable ResampledDatasetLineFields();
void FillResampledDatasetLineFields(const CResampledDatasetLine& line, FieldSink& fields);
OwnedArray MakeResampledDatasetLineStruct(const CResampledDatasetLine& line);
