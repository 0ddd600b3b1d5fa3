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
