// What `varnesk info` says of the records of a file: how many, their time
// range, their versions, and the range of every size they carry.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "records/analysis_result.h"
#include "records/data_line.h"
#include "records/dataset_real.h"
#include "records/identified_object.h"

class Summary {
 public:
  void Time(std::int64_t time);
  void Version(std::int32_t version) { ++versions[version]; }
  // A count a record carries, e.g. "samples per dataset".
  void Size(const char* label, std::int64_t value);
  // An image's width and height, e.g. "fat image".
  void Image(const char* label, int width, int height);

  std::int64_t count = 0;
  bool hasTime = false;
  std::int64_t firstTime = 0;
  std::int64_t lastTime = 0;
  std::int64_t minTime = 0;
  std::int64_t maxTime = 0;
  std::map<std::int32_t, std::int64_t> versions;
  // In the order the labels first came.
  std::vector<std::pair<std::string, std::pair<std::int64_t, std::int64_t>>> sizes;
  std::vector<std::pair<std::string, std::map<std::pair<int, int>, std::int64_t>>> images;
};

void Summarize(const CDatasetReal& dataset, Summary& summary);
void Summarize(const CFatAnalysisResult& result, Summary& summary);
void Summarize(const CColorAnalysisResult& result, Summary& summary);
void Summarize(const CFatAndColorAnalysisResult& result, Summary& summary);
void Summarize(const CScanChannelLine& line, Summary& summary);
void Summarize(const CResampledDatasetLine& line, Summary& summary);
void Summarize(const CIdentifiedObject<CResampledDatasetLine>& object, Summary& summary);
