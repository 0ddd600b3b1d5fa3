// The MATLAB forms of signal boundaries and signal ranges.
#pragma once

#include "mex/field_sink.h"
#include "mex/owned_array.h"
#include "records/small_records.h"

// "Start", "Stop".
struct SignalBoundariesField {
  enum Id : int { kStart, kStop, kCount };
};
// Declaration order, not file order.
struct SignalRangesField {
  enum Id : int {
    kBaseLevelStart,
    kBaseLevelEnd,
    kPulseCenter,
    kSignalStart,
    kSignalEnd,
    kPeriod,
    kCount
  };
};

FieldNameTable SignalBoundariesFields();
FieldNameTable SignalRangesFields();

// The ranges' values by their field numbers.
void SignalRangesValues(const CSignalRanges& ranges, double (&values)[SignalRangesField::kCount]);

OwnedArray MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries);
OwnedArray MakeSignalRangesStruct(const CSignalRanges& ranges);
