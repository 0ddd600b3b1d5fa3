#include "mex/write/records_from_fields.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// The longest text the string form reads back.
constexpr std::size_t kMaxTextLength = 4095;

bool Time(RecordFields& fields, std::int64_t& time) {
  return fields.Whole("Time", kInt64Min, kInt64Max, time);
}

// A double that the file keeps as float32: the nearest float, as the readers
// read it back; a finite value beyond float32 has none.
bool ToFloat(RecordFields& fields, const char* name, double value, float& stored) {
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    return fields.Fail("valueRange", name, "has a value beyond the range of single");
  stored = static_cast<float>(value);
  return true;
}

bool FloatScalar(RecordFields& fields, const char* name, float& stored) {
  double value = 0.0;
  return fields.Scalar(name, value) && ToFloat(fields, name, value, stored);
}

bool TextField(RecordFields& fields, const char* name, std::string& text) {
  if (!fields.Has(name)) return fields.Fail("missing", name, "is missing");
  if (!fields.Text(name, text)) return false;
  if (text.size() > kMaxTextLength)
    return fields.Fail("textTooLong", name, "is longer than 4095 characters");
  if (text.find('\0') != std::string::npos)
    return fields.Fail("badText", name, "holds a zero byte, which ends a text in the file");
  return true;
}

// Whether v is a whole number within low..high; a problem's text when not.
enum class Fit { Fits, NotWhole, Outside };
Fit WholeWithin(double v, double low, double high) {
  if (std::isnan(v)) return Fit::NotWhole;
  if (!(v >= low && v <= high)) return Fit::Outside;
  return v == std::floor(v) ? Fit::Fits : Fit::NotWhole;
}

// Where a value stands, as MATLAB counts: element k of a row, (row, column)
// of a matrix held row by row.
std::string Element(std::size_t index) { return "element " + std::to_string(index + 1); }
std::string Place(std::size_t index, std::size_t columns) {
  return "(" + std::to_string(index / columns + 1) + ", " + std::to_string(index % columns + 1) +
         ")";
}

// The first value that does not fit, named with its place in the field.
bool FailValue(RecordFields& fields, const char* name, Fit fit, const char* what,
               const char* outsideMnemonic, const char* range, double v, const std::string& place) {
  const std::string where = " (" + NumberText(v) + " at " + place + ")";
  if (fit == Fit::NotWhole)
    return fields.Fail("notWhole", name,
                       std::string("has ") + what + " that is not a whole number" + where);
  return fields.Fail(outsideMnemonic, name,
                     std::string("has ") + what + " outside " + range + where);
}

bool Int16Values(RecordFields& fields, const char* name, const std::vector<double>& values,
                 std::int16_t* samples) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Fit fit = WholeWithin(values[i], -32768.0, 32767.0);
    if (fit != Fit::Fits)
      return FailValue(fields, name, fit, "a sample", "sampleRange", "-32768..32767", values[i],
                       Element(i));
    samples[i] = static_cast<std::int16_t>(values[i]);
  }
  return true;
}

// The hundredths of every temperature must fit the file's int16.
bool Temperature(RecordFields& fields, const char* name, double value) {
  const double hundredths = std::round(value * 100.0);
  if (!(hundredths >= -32768.0 && hundredths <= 32767.0))
    return fields.Fail("temperatureRange", name,
                       "has a temperature whose hundredths do not fit -32768..32767");
  return true;
}

bool Image(RecordFields& fields, const char* name, vigra::BasicImage<float>& image) {
  if (!fields.Has(name)) return fields.Fail("missing", name, "is missing");
  NumberMatrix& matrix = fields.ScratchMatrix();
  if (!fields.Matrix(name, matrix)) return false;
  if (matrix.rows == 0 || matrix.columns == 0 ||
      matrix.rows * matrix.columns > static_cast<std::size_t>(kInt32Max) ||
      matrix.rows > static_cast<std::size_t>(kInt32Max))
    return fields.Fail("imageSize", name, "must be an image of 1 to 2147483647 pixels");
  image.resize(static_cast<int>(matrix.columns), static_cast<int>(matrix.rows),
               vigra::SkipInitialization);
  float* pixels = image.begin();
  for (std::size_t i = 0; i < matrix.values.size(); ++i)
    if (!ToFloat(fields, name, matrix.values[i], pixels[i])) return false;
  return true;
}

template <typename Result>
bool ResultFromFields(RecordFields& fields, Result& result, const char* valueName,
                      const char* imageName) {
  return Time(fields, result.time) && fields.Scalar(valueName, result.value) &&
         Image(fields, imageName, result.result);
}

bool Boundaries(RecordFields& fields, CSignalBoundaries& boundaries) {
  const auto nested = fields.Nested("SignalBoundaries");
  return nested && FloatScalar(*nested, "Start", boundaries.start.value) &&
         FloatScalar(*nested, "Stop", boundaries.stop.value);
}

bool Ranges(RecordFields& fields, CSignalRanges& ranges) {
  const auto nested = fields.Nested("SignalRanges");
  return nested && nested->Scalar("BaseLevelStart", ranges.baseLevelStart) &&
         nested->Scalar("BaseLevelEnd", ranges.baseLevelEnd) &&
         nested->Scalar("PulseCenter", ranges.pulseCenter) &&
         nested->Scalar("SignalStart", ranges.signalStart) &&
         nested->Scalar("SignalEnd", ranges.signalEnd) && nested->Scalar("Period", ranges.period);
}

bool Dataset(RecordFields& fields, CScanChannel& channel) {
  std::vector<double>& values = fields.ScratchValues();
  if (!fields.Numbers("e", values)) return false;
  if (values.empty() || values.size() > static_cast<std::size_t>(CScanChannel::kMaxSamples))
    return fields.Fail("sampleCount", "e", "must hold 1 to 999 samples");
  channel.sampleCount = static_cast<std::int32_t>(values.size());
  return Int16Values(fields, "e", values, channel.samples.get());
}

bool Dataset(RecordFields& fields, CResampledDataset& dataset) {
  std::vector<double>& values = fields.ScratchValues();
  if (!fields.Numbers("e", values)) return false;
  if (values.empty() || values.size() > static_cast<std::size_t>(CResampledDataset::kMaxValues))
    return fields.Fail("valueCount", "e", "must hold 1 to 15 values");
  dataset.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!ToFloat(fields, "e", values[i], dataset[i])) return false;
  return true;
}

template <typename T, typename U>
bool LineFromFields(RecordFields& fields, CDataLine<T, U>& line) {
  if (!Time(fields, line.time) || !fields.Scalar("Temperature", line.temperature) ||
      !Boundaries(fields, line.signalBoundaries) ||
      !TextField(fields, "Information", line.information) ||
      !TextField(fields, "SerialNumber", line.serialNumber))
    return false;
  std::size_t count = 0;
  if (!fields.Has("e")) return fields.Fail("missing", "e", "is missing");
  if (!fields.ListSize("e", count)) return false;
  if (count > static_cast<std::size_t>(CDataLine<T, U>::kMaxDatasets))
    return fields.Fail("datasetCount", "e", "has more than 1023 datasets");
  line.datasets.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const auto element = fields.ListElement("e", j);
    if (!element || !Dataset(*element, line.datasets[j])) return false;
  }
  return true;
}

bool RangeLists(RecordFields& fields, std::vector<CRangeList>& lists) {
  std::vector<NumberMatrix> matrices;
  if (!fields.MatrixList("RangeLists", matrices)) return false;
  lists.resize(matrices.size());
  for (std::size_t k = 0; k < matrices.size(); ++k) {
    const NumberMatrix& m = matrices[k];
    if (m.columns != 3 && m.values.size() != 0)
      return fields.Fail("badValue", "RangeLists", "must hold n x 3 matrices of line, start, stop");
    lists[k].ranges.resize(m.rows);
    for (std::size_t r = 0; r < m.rows; ++r) {
      std::int32_t* parts[] = {&lists[k].ranges[r].line, &lists[k].ranges[r].start,
                               &lists[k].ranges[r].stop};
      for (std::size_t c = 0; c < 3; ++c) {
        const double v = m.values[r * 3 + c];
        const Fit fit = WholeWithin(v, -2147483648.0, 2147483647.0);
        if (fit != Fit::Fits)
          return FailValue(fields, "RangeLists", fit, "a value", "valueRange", "the int32 range", v,
                           Place(r * 3 + c, 3));
        *parts[c] = static_cast<std::int32_t>(v);
      }
    }
  }
  return true;
}

}  // namespace

bool RecordFromFields(RecordFields& fields, CDatasetReal& dataset) {
  if (!fields.Scalar("Temperature", dataset.temperatures[0]) ||
      !Temperature(fields, "Temperature", dataset.temperatures[0]) || !Time(fields, dataset.time))
    return false;
  std::vector<double>& samples = fields.ScratchValues();
  if (!fields.Has("e")) return fields.Fail("missing", "e", "is missing");
  if (!fields.Numbers("e", samples)) return false;
  if (samples.size() > static_cast<std::size_t>(CDatasetReal::kMaxSamples))
    return fields.Fail("sampleCount", "e", "has more than 96 samples");
  dataset.sampleCount = static_cast<std::int32_t>(samples.size());
  if (!Int16Values(fields, "e", samples, dataset.samples)) return false;
  // The members of the file form that the struct does not show.
  std::int64_t whole = 0;
  if (fields.Has("TemperatureCount")) {
    if (!fields.Whole("TemperatureCount", 0, CDatasetReal::kMaxTemperatures, whole)) return false;
    dataset.temperatureCount = static_cast<std::int32_t>(whole);
  }
  if (fields.Has("Temperatures")) {
    std::vector<double> temperatures;
    if (!fields.Numbers("Temperatures", temperatures)) return false;
    if (temperatures.size() < static_cast<std::size_t>(dataset.temperatureCount) ||
        temperatures.size() > static_cast<std::size_t>(CDatasetReal::kMaxTemperatures))
      return fields.Fail("badValue", "Temperatures",
                         "must hold TemperatureCount to 3 temperatures");
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      if (!Temperature(fields, "Temperatures", temperatures[i])) return false;
      dataset.temperatures[i] = temperatures[i];
    }
  }
  if (fields.Has("ExtraShort")) {
    if (!fields.Whole("ExtraShort", -32768, 32767, whole)) return false;
    dataset.extraShort = static_cast<std::int16_t>(whole);
  }
  if (fields.Has("ExtraLong")) {
    if (!fields.Whole("ExtraLong", kInt32Min, kInt32Max, whole)) return false;
    dataset.extraLong = static_cast<std::int32_t>(whole);
  }
  return true;
}

bool RecordFromFields(RecordFields& fields, CFatAnalysisResult& result) {
  return ResultFromFields(fields, result, "FatValue", "FatResult");
}

bool RecordFromFields(RecordFields& fields, CColorAnalysisResult& result) {
  return ResultFromFields(fields, result, "ColorValue", "ColorResult");
}

bool RecordFromFields(RecordFields& fields, CFatAndColorAnalysisResult& result) {
  if (!Time(fields, result.time)) return false;
  const auto color = fields.Nested("ColorAnalysis");
  if (!color || !RecordFromFields(*color, result.color)) return false;
  const auto fat = fields.Nested("FatAnalysis");
  return fat && RecordFromFields(*fat, result.fat);
}

bool RecordFromFields(RecordFields& fields, CScanChannelLine& line) {
  return LineFromFields(fields, line) && Ranges(fields, line.signalRanges);
}

bool RecordFromFields(RecordFields& fields, CResampledDatasetLine& line) {
  return LineFromFields(fields, line);
}

bool RecordFromFields(RecordFields& fields, CIdentifiedObject<CResampledDatasetLine>& object) {
  std::size_t count = 0;
  if (!fields.Has("data")) return fields.Fail("missing", "data", "is missing");
  if (!fields.ListSize("data", count)) return false;
  object.lines.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const auto element = fields.ListElement("data", j);
    if (!element || !RecordFromFields(*element, object.lines[j])) return false;
  }
  if (!fields.Has("Threshold")) return fields.Fail("missing", "Threshold", "is missing");
  NumberMatrix& matrix = fields.ScratchMatrix();
  if (!fields.Matrix("Threshold", matrix)) return false;
  if (matrix.rows == 0 || matrix.columns == 0 ||
      matrix.rows * matrix.columns > static_cast<std::size_t>(kInt32Max))
    return fields.Fail("imageSize", "Threshold", "must be an image of 1 to 2147483647 pixels");
  object.threshold.resize(static_cast<int>(matrix.columns), static_cast<int>(matrix.rows));
  unsigned char* pixels = object.threshold.begin();
  for (std::size_t i = 0; i < matrix.values.size(); ++i) {
    const double v = matrix.values[i];
    const Fit fit = WholeWithin(v, 0.0, 255.0);
    if (fit != Fit::Fits)
      return FailValue(fields, "Threshold", fit, "a value", "thresholdRange", "0..255", v,
                       Place(i, matrix.columns));
    pixels[i] = static_cast<unsigned char>(v);
  }
  std::int64_t whole = 0;
  if (fields.Has("RangeLists") && !RangeLists(fields, object.rangeLists)) return false;
  if (fields.Has("FlagA")) {
    if (!fields.Whole("FlagA", 0, 1, whole)) return false;
    object.flagA = whole != 0;
  }
  if (fields.Has("FlagB")) {
    if (!fields.Whole("FlagB", 0, 1, whole)) return false;
    object.flagB = whole != 0;
  }
  if (fields.Has("IntValue")) {
    if (!fields.Whole("IntValue", kInt32Min, kInt32Max, whole)) return false;
    object.intValue = static_cast<std::int32_t>(whole);
  }
  return true;
}
