// Data lines: a list of fewer than 1024 datasets with the metadata of the line
// (time, signal boundaries, temperature, information text, serial number).
// Read accepts versions 1 to 4; Write always writes version 4. The trailer
// after the datasets tells the two kinds of line apart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/serializable_data.h"
#include "records/small_records.h"

struct CAuxEntry {
  CSignalBoundaries boundaries;
  std::int32_t values[3] = {0, 0, 0};
};

class CMetaData {
 public:
  std::int64_t time = 0;
  CSignalBoundaries signalBoundaries;
  // Carried with the line; no record of this module reads, writes or shows them.
  std::vector<CAuxEntry> auxEntries;
  bool auxFlag = false;
  double temperature = 0.0;
  std::int64_t auxValue1 = 0;
  std::string information;
  std::string serialNumber;
  std::string auxText;
  std::int64_t auxValue2 = 0;
};

template <typename T, typename U>
class CDataLine : public CSerializableData, public CMetaData {
 public:
  static constexpr std::int32_t kOldestVersion = 1;
  static constexpr std::int32_t kVersion = 4;
  static constexpr std::int32_t kMaxDatasets = 1023;

  CDataLine() { Reset(); }
  CDataLine(const CDataLine&) = default;
  CDataLine& operator=(const CDataLine&) = default;
  virtual ~CDataLine() = default;

  bool Read(CInStream& stream) override;
  bool Write(COutStream& stream) const override;

  // Clears what every record carries; serialNumber, the boundaries and the
  // trailer's values are set by every successful Read instead.
  void Reset();

  std::vector<T> datasets;
  // An object attached to the line; nothing in this module sets it. Shared
  // ownership lets lines be copied freely: the last holder releases an owned
  // attachment (a borrowed one is held with a deleter that does nothing), so
  // no attached object is ever released twice.
  std::shared_ptr<U> attachment;

 protected:
  virtual bool WriteTrailer(COutStream& stream) const;
  virtual bool ReadTrailer(CInStream& stream);
  virtual bool ReadLegacyTrailer(CInStream& stream);
  virtual bool WriteDatasets(COutStream& stream) const;
};

class CScanChannelLine final : public CDataLine<CScanChannel, short> {
 public:
  CSignalRanges signalRanges;

 protected:
  bool WriteTrailer(COutStream& stream) const override;
  bool ReadTrailer(CInStream& stream) override;
  bool ReadLegacyTrailer(CInStream& stream) override;
};

class CResampledDatasetLine final : public CDataLine<CResampledDataset, CScanChannelLine> {};

extern template class CDataLine<CScanChannel, short>;
extern template class CDataLine<CResampledDataset, CScanChannelLine>;
