#include "records/data_line.h"

template <typename T, typename U>
void CDataLine<T, U>::Reset() {
  information.clear();
  temperature = 0.0;
  time = 0;
  datasets.clear();
}

template <typename T, typename U>
bool CDataLine<T, U>::Read(CInStream& stream) {
  Reset();
  std::int32_t version = 0;
  if (!stream.ReadLong(version)) return false;
  if (version < kOldestVersion || version > kVersion) return false;
  if (!stream.ReadInt64(time)) return false;
  CSignalBoundaries boundaries;
  if (!boundaries.Read(stream)) return false;
  signalBoundaries = boundaries;
  if (!stream.ReadDouble(temperature)) return false;
  std::string text;
  if (version >= 2 && !stream.ReadString(text)) return false;
  information = text;
  text.clear();
  if (version >= 3 && !stream.ReadString(text)) return false;
  serialNumber = text;

  std::int32_t count = 0;
  if (!stream.ReadLong(count)) return false;
  if (count < 0 || count > kMaxDatasets) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    // Read in place at the end; a dataset that fails to read is not kept.
    datasets.emplace_back();
    if (!datasets.back().Read(stream)) {
      datasets.pop_back();
      return false;
    }
  }
  return version == kVersion ? ReadTrailer(stream) : ReadLegacyTrailer(stream);
}

template <typename T, typename U>
bool CDataLine<T, U>::Write(COutStream& stream) const {
  return stream.WriteLong(kVersion) && stream.WriteInt64(time) && signalBoundaries.Write(stream) &&
         stream.WriteDouble(temperature) && stream.WriteString(information) &&
         stream.WriteString(serialNumber) && WriteDatasets(stream) && WriteTrailer(stream);
}

template <typename T, typename U>
bool CDataLine<T, U>::WriteDatasets(COutStream& stream) const {
  if (!stream.WriteLong(static_cast<std::int32_t>(datasets.size()))) return false;
  for (const T& dataset : datasets)
    if (!dataset.Write(stream)) return false;
  return true;
}

template <typename T, typename U>
bool CDataLine<T, U>::WriteTrailer(COutStream& stream) const {
  return stream.WriteChar('\0');
}

// Any byte is accepted: only its presence marks the version 4 record.
template <typename T, typename U>
bool CDataLine<T, U>::ReadTrailer(CInStream& stream) {
  char marker = 0;
  return stream.ReadChar(marker);
}

template <typename T, typename U>
bool CDataLine<T, U>::ReadLegacyTrailer(CInStream&) {
  return true;
}

template class CDataLine<CScanChannel, short>;
template class CDataLine<CResampledDataset, CScanChannelLine>;

namespace {
constexpr char kScanLineMarker = 1;
}

bool CScanChannelLine::WriteTrailer(COutStream& stream) const {
  return stream.WriteChar(kScanLineMarker) && signalRanges.Write(stream);
}

bool CScanChannelLine::ReadTrailer(CInStream& stream) {
  char marker = 0;
  if (!stream.ReadChar(marker) || marker != kScanLineMarker) return false;
  return signalRanges.Read(stream);
}

bool CScanChannelLine::ReadLegacyTrailer(CInStream& stream) { return signalRanges.Read(stream); }
