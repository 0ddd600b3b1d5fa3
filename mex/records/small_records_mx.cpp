#include "mex/records/small_records_mx.h"

#include "mex/builders.h"

namespace {
const char* kSignalBoundariesFields[] = {"Start", "Stop"};
const char* kSignalRangesFields[] = {"BaseLevelStart", "BaseLevelEnd", "PulseCenter",
                                     "SignalStart",    "SignalEnd",    "Period"};
}  // namespace

mxArray* MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kSignalBoundariesFields));
  SetField(result, 0, MakeDoubleScalar(boundaries.start.value));
  SetField(result, 1, MakeDoubleScalar(boundaries.stop.value));
  return result;
}

mxArray* MakeSignalRangesStruct(const CSignalRanges& ranges) {
  mxArray* result = MakeStruct(MakeFieldNameTable(kSignalRangesFields));
  const double values[] = {ranges.baseLevelStart, ranges.baseLevelEnd, ranges.pulseCenter,
                           ranges.signalStart,    ranges.signalEnd,    ranges.period};
  for (int k = 0; k < 6; ++k) SetField(result, k, MakeDoubleScalar(values[k]));
  return result;
}
