#include "mex/records/small_records_mx.h"

namespace {

using Boundaries = SignalBoundariesField;
constexpr FieldNames<Boundaries> kBoundariesNames({{Boundaries::kStart, "Start"},
                                                   {Boundaries::kStop, "Stop"}});
static_assert(kBoundariesNames.Complete());

using Ranges = SignalRangesField;
constexpr FieldNames<Ranges> kRangesNames({{Ranges::kBaseLevelStart, "BaseLevelStart"},
                                           {Ranges::kBaseLevelEnd, "BaseLevelEnd"},
                                           {Ranges::kPulseCenter, "PulseCenter"},
                                           {Ranges::kSignalStart, "SignalStart"},
                                           {Ranges::kSignalEnd, "SignalEnd"},
                                           {Ranges::kPeriod, "Period"}});
static_assert(kRangesNames.Complete());

}  // namespace

FieldNameTable SignalBoundariesFields() { return kBoundariesNames.Table(); }
FieldNameTable SignalRangesFields() { return kRangesNames.Table(); }

void SignalRangesValues(const CSignalRanges& ranges, double (&values)[Ranges::kCount]) {
  values[Ranges::kBaseLevelStart] = ranges.baseLevelStart;
  values[Ranges::kBaseLevelEnd] = ranges.baseLevelEnd;
  values[Ranges::kPulseCenter] = ranges.pulseCenter;
  values[Ranges::kSignalStart] = ranges.signalStart;
  values[Ranges::kSignalEnd] = ranges.signalEnd;
  values[Ranges::kPeriod] = ranges.period;
}

OwnedArray MakeSignalBoundariesStruct(const CSignalBoundaries& boundaries) {
  OwnedArray result = MakeStructArray(SignalBoundariesFields());
  SetField(result.get(), Boundaries::kStart, MakeDoubleScalar(boundaries.start.value));
  SetField(result.get(), Boundaries::kStop, MakeDoubleScalar(boundaries.stop.value));
  return result;
}

OwnedArray MakeSignalRangesStruct(const CSignalRanges& ranges) {
  OwnedArray result = MakeStructArray(SignalRangesFields());
  double values[Ranges::kCount];
  SignalRangesValues(ranges, values);
  for (int k = 0; k < Ranges::kCount; ++k) SetField(result.get(), k, MakeDoubleScalar(values[k]));
  return result;
}
