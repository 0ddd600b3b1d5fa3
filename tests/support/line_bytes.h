// File bytes of the data lines and their datasets, field by field.
#pragma once

#include <string>
#include <vector>

#include "support/bytes.h"

inline Bytes ChannelBytes(const std::vector<std::int16_t>& samples) {
  Bytes b;
  b.Le32(static_cast<std::int64_t>(samples.size()));
  for (auto s : samples) b.Le16(s);
  return b;
}

inline Bytes ResampledBytes(const std::vector<float>& values) {
  Bytes b;
  b.Le32(static_cast<std::int64_t>(values.size()));
  for (auto v : values) b.F32(v);
  return b;
}

inline Bytes RangesBytes(double pulseCenter, double baseStart, double baseEnd, double signalStart,
                         double signalEnd, double period) {
  return Bytes()
      .F64(pulseCenter)
      .F64(baseStart)
      .F64(baseEnd)
      .F64(signalStart)
      .F64(signalEnd)
      .F64(period);
}

struct LineFields {
  std::int32_t version = 4;
  std::int64_t time = 1000;
  float start = 0.25f;
  float stop = 0.75f;
  double temperature = 21.5;
  std::string information = "info";
  std::string serialNumber = "SN-1";
  std::vector<Bytes> datasets;
};

// Everything up to and including the datasets; the caller appends the trailer.
inline Bytes LineBytes(const LineFields& f) {
  Bytes b;
  b.Le32(f.version).Le64(f.time).F32(f.start).F32(f.stop).F64(f.temperature);
  if (f.version >= 2) b.Str(f.information);
  if (f.version >= 3) b.Str(f.serialNumber);
  b.Le32(static_cast<std::int64_t>(f.datasets.size()));
  for (const Bytes& d : f.datasets) b.Append(d);
  return b;
}
