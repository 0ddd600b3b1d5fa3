// The MATLAB forms of signal boundaries and signal ranges.
#pragma once

#include "mex.h"
#include "records/small_records.h"

// Fields "Start", "Stop".
mxArray* MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries);
// Fields "BaseLevelStart", "BaseLevelEnd", "PulseCenter", "SignalStart",
// "SignalEnd", "Period": declaration order, not file order.
mxArray* MakeSignalRangesStruct(const CSignalRanges& ranges);
