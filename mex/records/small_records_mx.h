// The MATLAB forms of signal boundaries and signal ranges.
#pragma once

#include "mex/builders.h"
#include "mex/owned_array.h"
#include "records/small_records.h"

FieldNameTable SignalBoundariesFields();
FieldNameTable SignalRangesFields();

// Fields "Start", "Stop".
OwnedArray MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries);
// Fields "BaseLevelStart", "BaseLevelEnd", "PulseCenter", "SignalStart",
// "SignalEnd", "Period": declaration order, not file order.
OwnedArray MakeSignalRangesStruct(const CSignalRanges& ranges);
