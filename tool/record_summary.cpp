#include "tool/record_summary.h"

#include <algorithm>

void Summary::Time(std::int64_t time) {
  if (!hasTime) {
    hasTime = true;
    firstTime = minTime = maxTime = time;
  }
  lastTime = time;
  minTime = std::min(minTime, time);
  maxTime = std::max(maxTime, time);
}

void Summary::Size(const char* label, std::int64_t value) {
  for (auto& [name, range] : sizes) {
    if (name == label) {
      range.first = std::min(range.first, value);
      range.second = std::max(range.second, value);
      return;
    }
  }
  sizes.push_back({label, {value, value}});
}

void Summary::Image(const char* label, int width, int height) {
  for (auto& [name, counts] : images) {
    if (name == label) {
      ++counts[{width, height}];
      return;
    }
  }
  images.push_back({label, {{{width, height}, 1}}});
}

void Summarize(const CDatasetReal& dataset, Summary& summary) {
  summary.Time(dataset.time);
  summary.Size("samples per dataset", dataset.sampleCount);
  summary.Size("temperatures per dataset", dataset.temperatureCount);
}

void Summarize(const CFatAnalysisResult& result, Summary& summary) {
  summary.Time(result.time);
  summary.Image("image", result.result.width(), result.result.height());
}

void Summarize(const CColorAnalysisResult& result, Summary& summary) {
  summary.Time(result.time);
  summary.Image("image", result.result.width(), result.result.height());
}

void Summarize(const CFatAndColorAnalysisResult& result, Summary& summary) {
  summary.Time(result.time);
  summary.Image("fat image", result.fat.result.width(), result.fat.result.height());
  summary.Image("colour image", result.color.result.width(), result.color.result.height());
}

void Summarize(const CScanChannelLine& line, Summary& summary) {
  summary.Time(line.time);
  summary.Size("datasets per line", static_cast<std::int64_t>(line.datasets.size()));
  for (const CScanChannel& channel : line.datasets)
    summary.Size("samples per dataset", channel.sampleCount);
}

void Summarize(const CResampledDatasetLine& line, Summary& summary) {
  summary.Time(line.time);
  summary.Size("datasets per line", static_cast<std::int64_t>(line.datasets.size()));
  for (const CResampledDataset& dataset : line.datasets)
    summary.Size("values per dataset", static_cast<std::int64_t>(dataset.size()));
}

void Summarize(const CIdentifiedObject<CResampledDatasetLine>& object, Summary& summary) {
  summary.Size("lines per object", static_cast<std::int64_t>(object.lines.size()));
  summary.Size("range lists per object", static_cast<std::int64_t>(object.rangeLists.size()));
  summary.Image("threshold image", object.threshold.width(), object.threshold.height());
}
