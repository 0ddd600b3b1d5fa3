// Each record made from its MATLAB fields, with every value checked against
// what the file form holds and what Read accepts, so that every record
// written reads back. The members that have no field in the readers'
// structs are taken from the fields VarneskMatlabReadColumns gives with
// 'AllFields', when present, and else keep the record's defaults.
#pragma once

#include "mex/write/record_fields.h"
#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

bool RecordFromFields(RecordFields& fields, CDatasetReal& dataset);
bool RecordFromFields(RecordFields& fields, CFatAnalysisResult& result);
bool RecordFromFields(RecordFields& fields, CColorAnalysisResult& result);
bool RecordFromFields(RecordFields& fields, CFatAndColorAnalysisResult& result);
bool RecordFromFields(RecordFields& fields, CScanChannelLine& line);
bool RecordFromFields(RecordFields& fields, CResampledDatasetLine& line);
bool RecordFromFields(RecordFields& fields, CIdentifiedObject<CResampledDatasetLine>& object);
