// One small valid record of each operation, encoded by the records' own
// Write, and records in the older versions that only Read knows: the seeds of
// the fuzzer and the subjects of the sweeps.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"
#include "support/bytes.h"
#include "support/memory_out_stream.h"

inline CResampledDatasetLine SampleResampledLine(std::int64_t time) {
  CResampledDatasetLine line;
  line.time = time;
  line.temperature = 20.25;
  line.information = "resampled";
  line.serialNumber = "SN-9";
  line.datasets.resize(2);
  line.datasets[0].resize(3);
  line.datasets[0][0] = 0.5f;
  line.datasets[0][2] = 2.5f;
  return line;
}

template <typename Result>
Result SampleResult(std::int64_t time, int width, int height) {
  Result r;
  r.time = time;
  r.value = 0.125 * static_cast<double>(time);
  r.result.resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) r.result[y][x] = static_cast<float>(y * width + x) - 2.5f;
  return r;
}

// The encoded bytes of a small valid record that operation op reads; records
// of other variants differ in their times (the object in its value), never
// in their size.
inline std::vector<std::uint8_t> SampleRecord(int op, int variant = 0) {
  switch (op) {
    case 0: {
      CDatasetReal d;
      d.sampleCount = 5;
      for (int i = 0; i < 5; ++i) d.samples[i] = static_cast<std::int16_t>(i * 1000 - 2000);
      d.temperatureCount = 3;
      d.temperatures[0] = 21.5;
      d.temperatures[1] = -0.29;
      d.temperatures[2] = 3.0;
      d.time = 1700000000123 + variant;
      d.extraShort = 7;
      d.extraLong = -9;
      return Encode(d);
    }
    case 1: {
      CFatAndColorAnalysisResult r;
      r.fat = SampleResult<CFatAnalysisResult>(5 + variant, 3, 2);
      r.color = SampleResult<CColorAnalysisResult>(6 + variant, 2, 3);
      r.time = 7 + variant;
      return Encode(r);
    }
    case 2: {
      CScanChannelLine line;
      line.time = 42 + variant;
      line.temperature = -3.5;
      line.information = "scan";
      line.serialNumber = "SN-1";
      line.datasets.resize(3);
      for (int c = 0; c < 3; ++c) {
        line.datasets[c].sampleCount = c + 1;
        for (int i = 0; i <= c; ++i) line.datasets[c].samples[i] = static_cast<std::int16_t>(-i);
      }
      line.signalRanges.pulseCenter = 48;
      line.signalRanges.period = 96;
      return Encode(line);
    }
    case 3: {
      CIdentifiedObject<CResampledDatasetLine> o;
      o.rangeLists.resize(2);
      o.rangeLists[0].ranges = {{1, 2, 3}, {4, 5, 6}};
      o.lines = {SampleResampledLine(1 + variant), SampleResampledLine(2 + variant)};
      o.threshold.resize(3, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) o.threshold[y][x] = static_cast<unsigned char>(100 * y + x);
      o.flagA = true;
      o.flagB = false;
      o.intValue = 12 + variant;
      return Encode(o);
    }
    case 4:
      return Encode(SampleResampledLine(3 + variant));
    case 5:
      return Encode(SampleResult<CColorAnalysisResult>(8 + variant, 4, 3));
    default:
      return Encode(SampleResult<CFatAnalysisResult>(9 + variant, 3, 4));
  }
}

constexpr int kOperationCount = 7;

// A line in an older version (1 to 3): version, time, boundaries and
// temperature; the information from version 2, the serial number from 3;
// the datasets; then a scan line's ranges without the marker of version 4.
inline Bytes OlderLineBytes(int version, bool scan) {
  Bytes b;
  b.Le32(version).Le64(-17).F32(1.5f).F32(90.0f).F64(-3.25);
  if (version >= 2) b.Str("older");
  if (version >= 3) b.Str("SN-3");
  b.Le32(2);
  for (int k = 1; k <= 2; ++k) {
    b.Le32(k);
    for (int i = 0; i < k; ++i) {
      if (scan)
        b.Le16(100 * k - i);
      else
        b.F32(0.5f * static_cast<float>(k + i));
    }
  }
  if (scan)
    for (int k = 0; k < 6; ++k) b.F64(10.0 * k);
  return b;
}

struct SampleCase {
  const char* name;
  int op;
  std::vector<std::uint8_t> bytes;
};

// How GoogleTest shows a case: by its name, not its bytes in memory.
inline void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

// Every operation's record in every version Read accepts.
inline std::vector<SampleCase> SampleRecordsOfEveryVersion() {
  std::vector<SampleCase> cases = {
      {"DatasetNewest", 0, SampleRecord(0)},
      {"FatAndColor", 1, SampleRecord(1)},
      {"ScanLineNewest", 2, SampleRecord(2)},
      {"IdentifiedObject", 3, SampleRecord(3)},
      {"ResampledLineNewest", 4, SampleRecord(4)},
      {"Color", 5, SampleRecord(5)},
      {"Fat", 6, SampleRecord(6)},
      {"DatasetVersion1", 0, Bytes().Le32(1).Le32(2).Le16(5).Le16(-6).Le16(2500).Le64(77)},
  };
  const char* scanNames[] = {"ScanLineVersion1", "ScanLineVersion2", "ScanLineVersion3"};
  const char* resampledNames[] = {"ResampledLineVersion1", "ResampledLineVersion2",
                                  "ResampledLineVersion3"};
  for (int version = 1; version <= 3; ++version) {
    cases.push_back({scanNames[version - 1], 2, OlderLineBytes(version, true)});
    cases.push_back({resampledNames[version - 1], 4, OlderLineBytes(version, false)});
  }
  return cases;
}
