#include "records/records_from_fields.h"

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "records/record_forms.h"
#include "records/record_type.h"

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// The longest text the string form reads back.
constexpr std::size_t kMaxTextLength = 4095;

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

// A double that the file keeps as float32: the nearest float, as the readers
// read it back; a finite value beyond float32 has none.
bool ToFloat(RecordFields& fields, const char* name, double value, float& stored) {
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    return fields.Fail("valueRange", name, "has a value beyond the range of single");
  stored = static_cast<float>(value);
  return true;
}

// The hundredths of every temperature must fit the file's int16.
bool FitsHundredths(RecordFields& fields, const char* name, double value) {
  const double hundredths = std::round(value * 100.0);
  if (!(hundredths >= -32768.0 && hundredths <= 32767.0))
    return fields.Fail("temperatureRange", name,
                       "has a temperature whose hundredths do not fit -32768..32767");
  return true;
}

// A count within its limits: "must hold 1 to 999 samples".
bool CountFits(RecordFields& fields, const char* name, std::size_t size, const Count& count) {
  const std::int64_t n = static_cast<std::int64_t>(size);
  if (n >= count.min && n <= count.max) return true;
  const std::string noun = std::string(count.noun) + "s";
  std::string what;
  if (count.min == 0)
    what = "has more than " + std::to_string(count.max) + " " + noun;
  else if (count.min == count.max)
    what = "must hold " + std::to_string(count.min) + " " + noun;
  else
    what =
        "must hold " + std::to_string(count.min) + " to " + std::to_string(count.max) + " " + noun;
  return fields.Fail((std::string(count.noun) + "Count").c_str(), name, what);
}

template <typename T>
constexpr std::int64_t Lowest() {
  return std::is_same_v<T, bool> ? 0 : static_cast<std::int64_t>(std::numeric_limits<T>::min());
}
template <typename T>
constexpr std::int64_t Highest() {
  return std::is_same_v<T, bool> ? 1 : static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

// Sets a record's members from fields, field by field in Form order, until
// one does not fit.
class Walk {
 public:
  explicit Walk(RecordFields& fields_) : fields(fields_) {}

  template <typename T>
  void Scalar(FieldName name, T& value, ScalarSpec spec) {
    if (!Wanted(name)) return;
    if constexpr (std::is_same_v<T, double>) {
      ok = fields.Scalar(name.text, value) &&
           (!spec.hundredths || FitsHundredths(fields, name.text, value));
    } else if constexpr (std::is_same_v<T, float>) {
      double number = 0.0;
      ok = fields.Scalar(name.text, number) && ToFloat(fields, name.text, number, value);
    } else {
      std::int64_t whole = 0;
      ok = fields.Whole(name.text, spec.counted ? spec.counts.min : Lowest<T>(),
                        spec.counted ? spec.counts.max : Highest<T>(), whole);
      if (ok) value = static_cast<T>(whole);
    }
  }

  void Text(FieldName name, std::string& text) {
    if (!Wanted(name)) return;
    ok = fields.Text(name.text, text) && TextFits(name.text, text);
  }

  template <typename RowT>
  void Row(FieldName name, const RowT& row, const RowSpec& spec) {
    if (!Wanted(name)) return;
    std::vector<double>& values = fields.ScratchValues();
    ok = fields.Numbers(name.text, values) &&
         CountFits(fields, name.text, values.size(), spec.count) &&
         Values(name.text, values, ResizeRow(row, values.size()), spec);
  }

  template <typename Pixel>
  void Image(FieldName name, vigra::BasicImage<Pixel>& image, const ImageSpec&) {
    if (!Wanted(name)) return;
    NumberMatrix& matrix = fields.ScratchMatrix();
    ok = fields.Matrix(name.text, matrix);
    if (!ok) return;
    if (matrix.rows == 0 || matrix.columns == 0 ||
        matrix.rows * matrix.columns > static_cast<std::size_t>(kInt32Max) ||
        matrix.rows > static_cast<std::size_t>(kInt32Max)) {
      ok = fields.Fail("imageSize", name.text, "must be an image of 1 to 2147483647 pixels");
      return;
    }
    image.resize(static_cast<int>(matrix.columns), static_cast<int>(matrix.rows),
                 vigra::SkipInitialization);
    Pixel* pixels = image.begin();
    for (std::size_t i = 0; ok && i < matrix.values.size(); ++i)
      ok = SetPixel(name.text, matrix, i, pixels[i]);
  }

  template <typename Part>
  void Nested(FieldName name, Part& part, const NestSpec&) {
    if (!Wanted(name)) return;
    const auto nested = fields.Nested(name.text);
    ok = nested != nullptr && RecordFromFields(*nested, part);
  }

  template <typename Item>
  void List(FieldName name, std::vector<Item>& items, const ListSpec& spec) {
    if (!Wanted(name)) return;
    std::size_t count = 0;
    ok = fields.ListSize(name.text, count) && CountFits(fields, name.text, count, spec.count);
    if (!ok) return;
    items.resize(count);
    for (std::size_t j = 0; ok && j < count; ++j) {
      const auto element = fields.ListElement(name.text, j);
      ok = element != nullptr && RecordFromFields(*element, items[j]);
    }
  }

  void RangeLists(FieldName name, std::vector<CRangeList>& lists, const ListSpec&) {
    if (!Wanted(name)) return;
    std::vector<NumberMatrix> matrices;
    ok = fields.MatrixList(name.text, matrices);
    lists.resize(ok ? matrices.size() : 0);
    for (std::size_t k = 0; ok && k < matrices.size(); ++k) {
      const NumberMatrix& m = matrices[k];
      if (m.columns != kRangeColumns && m.values.size() != 0) {
        ok = fields.Fail("badValue", name.text, "must hold n x 3 matrices of line, start, stop");
        return;
      }
      lists[k].ranges.resize(m.rows);
      for (std::size_t i = 0; ok && i < m.values.size(); ++i) {
        const double v = m.values[i];
        const Fit fit = WholeWithin(v, -2147483648.0, 2147483647.0);
        if (fit != Fit::Fits) {
          ok = FailValue(fields, name.text, fit, "a value", "valueRange", "the int32 range", v,
                         Place(i, kRangeColumns));
          return;
        }
        RangeValue(lists[k].ranges[i / kRangeColumns], static_cast<int>(i % kRangeColumns)) =
            static_cast<std::int32_t>(v);
      }
    }
  }

  bool ok = true;

 private:
  // Whether to go on with the field: a shown one must be there, a member
  // that only 'AllFields' shows keeps its default when absent.
  bool Wanted(FieldName name) {
    if (!ok) return false;
    if (fields.Has(name.text)) return true;
    if (!name.extra) ok = fields.Fail("missing", name.text, "is missing");
    return false;
  }

  bool TextFits(const char* name, const std::string& text) {
    if (text.size() > kMaxTextLength)
      return fields.Fail("textTooLong", name, "is longer than 4095 characters");
    if (text.find('\0') != std::string::npos)
      return fields.Fail("badText", name, "holds a zero byte, which ends a text in the file");
    return true;
  }

  template <typename T>
  bool Values(const char* name, const std::vector<double>& values, T* out, const RowSpec& spec) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double v = values[i];
      if constexpr (std::is_same_v<T, std::int16_t>) {
        const Fit fit = WholeWithin(v, -32768.0, 32767.0);
        if (fit != Fit::Fits)
          return FailValue(fields, name, fit, "a sample", "sampleRange", "-32768..32767", v,
                           Element(i));
        out[i] = static_cast<std::int16_t>(v);
      } else if constexpr (std::is_same_v<T, float>) {
        if (!ToFloat(fields, name, v, out[i])) return false;
      } else {
        if (spec.hundredths && !FitsHundredths(fields, name, v)) return false;
        out[i] = v;
      }
    }
    return true;
  }

  bool SetPixel(const char* name, const NumberMatrix& matrix, std::size_t i, float& pixel) {
    return ToFloat(fields, name, matrix.values[i], pixel);
  }
  bool SetPixel(const char* name, const NumberMatrix& matrix, std::size_t i, unsigned char& pixel) {
    const double v = matrix.values[i];
    const Fit fit = WholeWithin(v, 0.0, 255.0);
    if (fit != Fit::Fits)
      return FailValue(fields, name, fit, "a value", "thresholdRange", "0..255", v,
                       Place(i, matrix.columns));
    pixel = static_cast<unsigned char>(v);
    return true;
  }

  RecordFields& fields;
};

}  // namespace

template <typename Record>
bool RecordFromFields(RecordFields& fields, Record& record) {
  Walk walk(fields);
  Describe(walk, record);
  return walk.ok;
}

// Every record type, its parts and its items.
template bool RecordFromFields(RecordFields&, CDatasetReal&);
template bool RecordFromFields(RecordFields&, CFatAnalysisResult&);
template bool RecordFromFields(RecordFields&, CColorAnalysisResult&);
template bool RecordFromFields(RecordFields&, CFatAndColorAnalysisResult&);
template bool RecordFromFields(RecordFields&, CScanChannelLine&);
template bool RecordFromFields(RecordFields&, CResampledDatasetLine&);
template bool RecordFromFields(RecordFields&, CIdentifiedObject<CResampledDatasetLine>&);
