#include "tool/record_json.h"

#include <utility>

namespace {

// Times are whole numbers on the file; MATLAB holds the nearest double, which
// is the time itself up to 2^53.
void Time(JsonWriter& json, std::int64_t time) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  if (time >= -kExact && time <= kExact)
    json.Integer(time);
  else
    json.Number(static_cast<double>(time));
}

template <typename Pixel>
void Image(JsonWriter& json, const vigra::BasicImage<Pixel>& image) {
  json.BeginArray();
  for (int y = 0; y < image.height(); ++y)
    json.NumberArray(image[y], static_cast<std::size_t>(image.width()));
  json.EndArray();
}

template <typename AnalysisResult>
void Result(JsonWriter& json, const AnalysisResult& result, const char* valueName,
            const char* imageName) {
  json.BeginObject();
  json.Key("Time");
  Time(json, result.time);
  json.Key(valueName);
  json.Number(result.value);
  json.Key(imageName);
  Image(json, result.result);
  json.EndObject();
}

void Dataset(JsonWriter& json, const CScanChannel& channel) {
  json.NumberArray(channel.samples.get(), static_cast<std::size_t>(channel.sampleCount));
}

void Dataset(JsonWriter& json, const CResampledDataset& dataset) {
  json.NumberArray(dataset.size() == 0 ? nullptr : &dataset[0], dataset.size());
}

template <typename T, typename U>
void MetaData(JsonWriter& json, const CDataLine<T, U>& line) {
  json.Key("Time");
  Time(json, line.time);
  json.Key("Temperature");
  json.Number(line.temperature);
  json.Key("SignalBoundaries");
  json.BeginObject();
  json.Key("Start");
  json.Number(line.signalBoundaries.start.value);
  json.Key("Stop");
  json.Number(line.signalBoundaries.stop.value);
  json.EndObject();
  json.Key("Information");
  json.String(line.information);
  json.Key("SerialNumber");
  json.String(line.serialNumber);
}

template <typename T, typename U>
void Datasets(JsonWriter& json, const CDataLine<T, U>& line) {
  json.Key("e");
  json.BeginArray();
  for (const T& dataset : line.datasets) {
    json.BeginObject();
    json.Key("e");
    Dataset(json, dataset);
    json.EndObject();
  }
  json.EndArray();
}

}  // namespace

void WriteJson(JsonWriter& json, const CDatasetReal& dataset) {
  json.BeginObject();
  json.Key("Temperature");
  json.Number(dataset.temperatures[0]);
  json.Key("Time");
  Time(json, dataset.time);
  json.Key("e");
  json.NumberArray(dataset.samples, static_cast<std::size_t>(dataset.sampleCount));
  json.EndObject();
}

void WriteJson(JsonWriter& json, const CFatAnalysisResult& result) {
  Result(json, result, "FatValue", "FatResult");
}

void WriteJson(JsonWriter& json, const CColorAnalysisResult& result) {
  Result(json, result, "ColorValue", "ColorResult");
}

void WriteJson(JsonWriter& json, const CFatAndColorAnalysisResult& result) {
  json.BeginObject();
  json.Key("Time");
  Time(json, result.time);
  json.Key("ColorAnalysis");
  WriteJson(json, result.color);
  json.Key("FatAnalysis");
  WriteJson(json, result.fat);
  json.EndObject();
}

void WriteJson(JsonWriter& json, const CScanChannelLine& line) {
  json.BeginObject();
  MetaData(json, line);
  const CSignalRanges& r = line.signalRanges;
  json.Key("SignalRanges");
  json.BeginObject();
  const std::pair<const char*, double> ranges[] = {
      {"BaseLevelStart", r.baseLevelStart}, {"BaseLevelEnd", r.baseLevelEnd},
      {"PulseCenter", r.pulseCenter},       {"SignalStart", r.signalStart},
      {"SignalEnd", r.signalEnd},           {"Period", r.period}};
  for (const auto& [name, value] : ranges) {
    json.Key(name);
    json.Number(value);
  }
  json.EndObject();
  Datasets(json, line);
  json.EndObject();
}

void WriteJson(JsonWriter& json, const CResampledDatasetLine& line) {
  json.BeginObject();
  MetaData(json, line);
  Datasets(json, line);
  json.EndObject();
}

void WriteJson(JsonWriter& json, const CIdentifiedObject<CResampledDatasetLine>& object) {
  json.BeginObject();
  json.Key("data");
  json.BeginArray();
  for (const CResampledDatasetLine& line : object.lines) WriteJson(json, line);
  json.EndArray();
  json.Key("Threshold");
  Image(json, object.threshold);
  json.EndObject();
}
