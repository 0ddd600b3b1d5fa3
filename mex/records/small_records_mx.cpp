#include "mex/records/small_records_mx.h"

#include "mex/builders.h"

namespace {
const char* kSignalBoundariesFields[] = {"Start", "Stop"};
const char* kSignalRangesFields[] = {"BaseLevelStart", "BaseLevelEnd", "PulseCenter",
                                     "SignalStart",    "SignalEnd",    "Period"};
}  // namespace

FieldNameTable SignalBoundariesFields() { return MakeFieldNameTable(kSignalBoundariesFields); }
FieldNameTable SignalRangesFields() { return MakeFieldNameTable(kSignalRangesFields); }

OwnedArray MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries) {
  OwnedArray result = MakeStructArray(MakeFieldNameTable(kSignalBoundariesFields));
  SetField(result.get(), 0, MakeDoubleScalar(boundaries.start.value));
  SetField(result.get(), 1, MakeDoubleScalar(boundaries.stop.value));
  return result;
}

OwnedArray MakeSignalRangesStruct(const CSignalRanges& ranges) {
  OwnedArray result = MakeStructArray(MakeFieldNameTable(kSignalRangesFields));
  const double values[] = {ranges.baseLevelStart, ranges.baseLevelEnd, ranges.pulseCenter,
                           ranges.signalStart,    ranges.signalEnd,    ranges.period};
  for (int k = 0; k < 6; ++k) SetField(result.get(), k, MakeDoubleScalar(values[k]));
  return result;
}
