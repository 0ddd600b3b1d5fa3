#include "records/small_records.h"

#include <algorithm>
#include <utility>

bool CRelativePoint::Read(CInStream& stream) { return stream.ReadFloat(value); }
bool CRelativePoint::Write(COutStream& stream) const { return stream.WriteFloat(value); }

bool CSignalBoundaries::Read(CInStream& stream) { return start.Read(stream) && stop.Read(stream); }
bool CSignalBoundaries::Write(COutStream& stream) const {
  return start.Write(stream) && stop.Write(stream);
}

bool CSignalRanges::Read(CInStream& stream) {
  return stream.ReadDouble(pulseCenter) && stream.ReadDouble(baseLevelStart) &&
         stream.ReadDouble(baseLevelEnd) && stream.ReadDouble(signalStart) &&
         stream.ReadDouble(signalEnd) && stream.ReadDouble(period);
}

bool CSignalRanges::Write(COutStream& stream) const {
  return stream.WriteDouble(pulseCenter) && stream.WriteDouble(baseLevelStart) &&
         stream.WriteDouble(baseLevelEnd) && stream.WriteDouble(signalStart) &&
         stream.WriteDouble(signalEnd) && stream.WriteDouble(period);
}

CScanChannel::CScanChannel() : samples(new std::int16_t[kBufferSize]) {}

namespace {
// The samples a channel's buffer holds: never more than the buffer, whatever
// count was set by hand.
std::size_t HeldSamples(const CScanChannel& channel) {
  if (channel.samples == nullptr || channel.sampleCount < 0) return 0;
  return static_cast<std::size_t>(
      std::min<std::int32_t>(channel.sampleCount, CScanChannel::kBufferSize));
}
}  // namespace

CScanChannel::CScanChannel(const CScanChannel& other)
    : CSerializableData(other),
      samples(new std::int16_t[kBufferSize]),
      sampleCount(other.sampleCount) {
  std::copy_n(other.samples.get(), HeldSamples(other), samples.get());
}

CScanChannel::CScanChannel(CScanChannel&& other) noexcept
    : CSerializableData(other), samples(std::move(other.samples)), sampleCount(other.sampleCount) {
  other.sampleCount = 0;
}

CScanChannel& CScanChannel::operator=(const CScanChannel& other) {
  if (this != &other) {
    if (samples == nullptr) samples.reset(new std::int16_t[kBufferSize]);
    std::copy_n(other.samples.get(), HeldSamples(other), samples.get());
    sampleCount = other.sampleCount;
  }
  return *this;
}

CScanChannel& CScanChannel::operator=(CScanChannel&& other) noexcept {
  if (this != &other) {
    samples = std::move(other.samples);
    sampleCount = other.sampleCount;
    other.sampleCount = 0;
  }
  return *this;
}

bool CScanChannel::Read(CInStream& stream) {
  // Empty until the whole channel was read.
  sampleCount = 0;
  if (samples == nullptr) samples.reset(new std::int16_t[kBufferSize]);
  std::int32_t count = 0;
  if (!stream.ReadLong(count)) return false;
  if (count < 1 || count > kMaxSamples) return false;
  if (!stream.ReadShorts(samples.get(), count)) return false;
  sampleCount = count;
  return true;
}

bool CScanChannel::Write(COutStream& stream) const {
  if (sampleCount < 0 || sampleCount > kMaxSamples) return false;
  return stream.WriteLong(sampleCount) && stream.WriteShorts(samples.get(), sampleCount);
}

bool CResampledDataset::Read(CInStream& stream) {
  std::int32_t count = 0;
  if (!stream.ReadLong(count)) return false;
  if (count < 1 || count > kMaxValues) return false;
  return stream.ReadFloatValarray(*this, count);
}

bool CResampledDataset::Write(COutStream& stream) const {
  const std::int32_t count = static_cast<std::int32_t>(size());
  return stream.WriteLong(count) && stream.WriteFloatValarray(*this);
}
