// The column form of each record family: how one record fills its row of a
// ColumnSet with the fields of its struct. Scalars, stacked rows and images
// go straight into the columns; a line's datasets and an object's lines are
// one value per record (an M x K matrix of the line's datasets where their
// sizes agree, else an M x 1 cell of rows; the columns of the object's lines).
#pragma once

#include <cstddef>

#include "mex/column_set.h"
#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

void DatasetRealColumns(const CDatasetReal& dataset, ColumnSet& columns, std::size_t row);
void FatAnalysisColumns(const CFatAnalysisResult& result, ColumnSet& columns, std::size_t row);
void ColorAnalysisColumns(const CColorAnalysisResult& result, ColumnSet& columns, std::size_t row);
void FatAndColorAnalysisColumns(const CFatAndColorAnalysisResult& result, ColumnSet& columns,
                                std::size_t row);
void ScanChannelLineColumns(const CScanChannelLine& line, ColumnSet& columns, std::size_t row);
void ResampledDatasetLineColumns(const CResampledDatasetLine& line, ColumnSet& columns,
                                 std::size_t row);
void IdentifiedObjectColumns(const CIdentifiedObject<CResampledDatasetLine>& object,
                             ColumnSet& columns, std::size_t row);

// With 'AllFields', after the fields above: the members the structs do not
// show. Records that have none add nothing.
void DatasetRealExtraColumns(const CDatasetReal& dataset, ColumnSet& columns, std::size_t row);
void IdentifiedObjectExtraColumns(const CIdentifiedObject<CResampledDatasetLine>& object,
                                  ColumnSet& columns, std::size_t row);
template <typename Record>
void NoExtraColumns(const Record&, ColumnSet&, std::size_t) {}
