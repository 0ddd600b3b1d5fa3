#include "records/small_records.h"

#include <algorithm>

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

CScanChannel::CScanChannel(const CScanChannel& other)
    : CSerializableData(other),
      samples(new std::int16_t[kBufferSize]),
      sampleCount(other.sampleCount) {
  std::copy(other.samples.get(), other.samples.get() + sampleCount, samples.get());
}

CScanChannel& CScanChannel::operator=(const CScanChannel& other) {
  if (this != &other) {
    std::copy(other.samples.get(), other.samples.get() + other.sampleCount, samples.get());
    sampleCount = other.sampleCount;
  }
  return *this;
}

bool CScanChannel::Read(CInStream& stream) {
  // Empty until the whole channel was read.
  sampleCount = 0;
  std::int32_t count = 0;
  if (!stream.ReadLong(count)) return false;
  if (count < 1 || count > kMaxSamples) return false;
  if (!stream.ReadShorts(samples.get(), count)) return false;
  sampleCount = count;
  return true;
}

bool CScanChannel::Write(COutStream& stream) const {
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
