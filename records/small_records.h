// The small records that the data lines are built from: signal boundaries and
// ranges, a channel of 16-bit samples and a resampled dataset of float32
// values. None has a magic number, a version or padding in its file form.
#pragma once

#include <cstdint>
#include <memory>
#include <valarray>

#include "records/serializable_data.h"

class CRelativePoint final : public CSerializableData {
 public:
  explicit CRelativePoint(float value_) : value(value_) {}
  bool Read(CInStream& stream) override;
  bool Write(COutStream& stream) const override;

  float value;
};

class CSignalBoundaries final : public CSerializableData {
 public:
  bool Read(CInStream& stream) override;
  bool Write(COutStream& stream) const override;

  CRelativePoint start{0.0f};
  CRelativePoint stop{100.0f};
};

// Declared in MATLAB's field order; the file puts the pulse centre first.
class CSignalRanges final : public CSerializableData {
 public:
  bool Read(CInStream& stream) override;
  bool Write(COutStream& stream) const override;

  double baseLevelStart = 0.0;
  double baseLevelEnd = 0.0;
  double pulseCenter = 0.0;
  double signalStart = 0.0;
  double signalEnd = 0.0;
  double period = 0.0;
};

// One channel of 1 to 999 samples. Every channel owns one buffer of 1000
// samples; copies never share it. A move hands the buffer over, so a growing
// list of channels moves them rather than copying their samples; a channel
// moved from is empty and gets a buffer anew when it is read into.
class CScanChannel : public CSerializableData {
 public:
  static constexpr int kBufferSize = 1000;
  static constexpr std::int32_t kMaxSamples = 999;

  CScanChannel();
  CScanChannel(const CScanChannel& other);
  CScanChannel(CScanChannel&& other) noexcept;
  CScanChannel& operator=(const CScanChannel& other);
  CScanChannel& operator=(CScanChannel&& other) noexcept;
  virtual ~CScanChannel() = default;

  bool Read(CInStream& stream) override;
  // Fails, writing nothing, when sampleCount is beyond what the buffer may
  // hold for a file (an empty channel writes its count, which Read rejects).
  bool Write(COutStream& stream) const override;

  std::unique_ptr<std::int16_t[]> samples;
  std::int32_t sampleCount = 0;
};

// 1 to 15 float32 values; the dataset is itself the sequence of its values.
class CResampledDataset final : public CSerializableData, public std::valarray<float> {
 public:
  static constexpr std::int32_t kMaxValues = 15;

  CResampledDataset() : std::valarray<float>(0.0f, kMaxValues) {}

  bool Read(CInStream& stream) override;
  bool Write(COutStream& stream) const override;

  // The size a new dataset starts with; carried, never read or written.
  std::int32_t defaultSize = kMaxValues;
};
