// One small valid record of each operation, encoded by the records' own
// Write: the seeds of the fuzzer and the subjects of the sweeps.
#pragma once

#include <cstdint>
#include <vector>

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"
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

// The encoded bytes of a small valid record that operation op reads.
inline std::vector<std::uint8_t> SampleRecord(int op) {
  switch (op) {
    case 0: {
      CDatasetReal d;
      d.sampleCount = 5;
      for (int i = 0; i < 5; ++i) d.samples[i] = static_cast<std::int16_t>(i * 1000 - 2000);
      d.temperatureCount = 3;
      d.temperatures[0] = 21.5;
      d.temperatures[1] = -0.29;
      d.temperatures[2] = 3.0;
      d.time = 1700000000123;
      d.extraShort = 7;
      d.extraLong = -9;
      return Encode(d);
    }
    case 1: {
      CFatAndColorAnalysisResult r;
      r.fat = SampleResult<CFatAnalysisResult>(5, 3, 2);
      r.color = SampleResult<CColorAnalysisResult>(6, 2, 3);
      r.time = 7;
      return Encode(r);
    }
    case 2: {
      CScanChannelLine line;
      line.time = 42;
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
      o.lines = {SampleResampledLine(1), SampleResampledLine(2)};
      o.threshold.resize(3, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) o.threshold[y][x] = static_cast<unsigned char>(100 * y + x);
      o.flagA = true;
      o.flagB = false;
      o.intValue = 12;
      return Encode(o);
    }
    case 4:
      return Encode(SampleResampledLine(3));
    case 5:
      return Encode(SampleResult<CColorAnalysisResult>(8, 4, 3));
    default:
      return Encode(SampleResult<CFatAnalysisResult>(9, 3, 4));
  }
}

constexpr int kOperationCount = 7;
