#include "mex/operation_table.h"

#include <array>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "columns/column_filler.h"
#include "columns/column_survey.h"
#include "columns/fill_in_ranges.h"
#include "mex/errors.h"
#include "mex/field_sink.h"
#include "mex/guarded.h"
#include "mex/mx_columns.h"
#include "mex/record_struct.h"
#include "records/record_forms.h"
#include "records/record_type.h"

namespace {

class IndexNames {
 public:
  explicit IndexNames(std::vector<const char*>& names_) : names(names_) {}
  template <typename T>
  void Value(const char* name, T) {
    names.push_back(name);
  }

 private:
  std::vector<const char*>& names;
};

// A record's index values after its offset, into rows.
class IndexRow {
 public:
  explicit IndexRow(std::vector<double>& rows_) : rows(rows_) {}
  template <typename T>
  void Value(const char*, T value) {
    rows.push_back(static_cast<double>(value));
  }

 private:
  std::vector<double>& rows;
};

ModuleError FileChanged() {
  return ModuleError("the file changed while it was read, or cannot be read twice (a pipe)");
}

template <typename Record>
FieldNameTable IndexFieldsOf() {
  static const std::vector<const char*> names = [] {
    std::vector<const char*> all{kOffsetName};
    IndexNames collect(all);
    DescribeIndex(collect, Record());
    return all;
  }();
  return FieldNameTable{names.data(), static_cast<int>(names.size())};
}

// The record lives only for the read and the build; it is destroyed before
// the caller deletes the stream.
template <typename Record>
struct RecordOperation {
  static bool ReadStruct(CInStream& stream, OwnedArray& record) {
    Record decoded;
    if (!decoded.Read(stream)) return false;
    record = MakeRecordStruct(decoded);
    return true;
  }
  // All records are decoded before the struct array is made at its final
  // size; each is released once its element is filled. A deque never moves
  // a record.
  static OwnedArray ReadStructArray(RecordSource& source, bool allFields) {
    std::deque<Record> records;
    while (source.Next(records.emplace_back())) {
    }
    records.pop_back();
    const Record none{};
    OwnedArray result =
        MakeStructArray(StructFieldsOf(records.empty() ? none : records.front(), allFields).Table(),
                        records.size());
    for (std::size_t i = 0; !records.empty(); ++i) {
      FillStructElement(result.get(), i, records.front(), allFields);
      records.pop_front();
    }
    return result;
  }
  // The columns grow as records arrive: an index is small beside the file.
  static OwnedArray ReadIndex(RecordSource& source) {
    const FieldNameTable fields = IndexFieldsOf<Record>();
    const std::size_t width = static_cast<std::size_t>(fields.count);
    std::vector<double> rows;  // record by record, Offset first
    IndexRow row(rows);
    for (;;) {
      Record record;
      if (!source.Next(record)) break;
      rows.push_back(static_cast<double>(source.RecordStart()));
      DescribeIndex(row, record);
    }
    const std::size_t count = rows.size() / width;
    OwnedArray index = MakeStructArray(fields);
    std::vector<double> column(count);
    for (std::size_t field = 0; field < width; ++field) {
      for (std::size_t k = 0; k < count; ++k) column[k] = rows[k * width + field];
      SetField(index.get(), static_cast<int>(field), MakeDoubleColumn(column.data(), count));
    }
    return index;
  }
  static OwnedArray ReadColumns(RecordSource& source, bool native, bool allFields) {
    ShapeSurvey survey;
    RecordStarts starts;
    for (;;) {
      Record record;
      if (!source.Next(record)) break;
      starts.Note(survey.Records(), source.RecordStart());
      survey.Add(record);
    }
    const std::size_t rows = survey.Records();
    const ColumnsLayout layout = LayoutOf<Record>(survey, rows, native, allFields);
    MxColumns columns(layout);
    const std::int64_t end = source.LastRecordEnd();
    const std::int64_t bytes = rows == 0 ? 0 : end - starts.At(0);
    const std::size_t batch = BatchRecords(rows == 0 ? 0 : bytes / static_cast<std::int64_t>(rows));
    if (FilledInRanges(layout, columns, source, starts, rows, bytes, end, batch))
      return columns.Finish();
    ColumnFiller<Record> filler(layout, columns);
    const std::unique_ptr<RecordSource> again = source.SecondPass(static_cast<double>(rows));
    const std::size_t read = FillFromSource(*again, filler, 0, rows, batch);
    if (read != rows || again->LastRecordEnd() != end) throw FileChanged();
    return columns.Finish();
  }
  // Whether the columns were filled from several ranges at once; false
  // where one pass fills them.
  static bool FilledInRanges(const ColumnsLayout& layout, ColumnsTarget& columns,
                             RecordSource& source, const RecordStarts& starts, std::size_t rows,
                             std::int64_t bytes, std::int64_t end, std::size_t batch) {
    const std::vector<RecordRange> ranges = SplitIntoRanges(layout, starts, rows, bytes, end);
    if (ranges.empty()) return false;
    std::vector<std::unique_ptr<RecordSource>> sources;
    for (const RecordRange& range : ranges) {
      sources.push_back(source.RangePass(range.offset, static_cast<double>(range.count)));
      if (!sources.back()) return false;
    }
    if (!FillInRanges<Record>(layout, columns, ranges, sources, batch)) throw FileChanged();
    return true;
  }
  static constexpr Operation kOperation = {ReadStruct, ReadStructArray, ReadIndex, ReadColumns};
};

template <std::size_t... Ops>
std::array<Operation, sizeof...(Ops)> MakeOperations(std::index_sequence<Ops...>) {
  return {VisitRecordType(static_cast<int>(Ops), [](auto type) {
    return RecordOperation<typename decltype(type)::Type>::kOperation;
  })...};
}

const std::array<Operation, kRecordTypeCount> kOperations =
    MakeOperations(std::make_index_sequence<kRecordTypeCount>());

}  // namespace

const Operation* FindOperation(int opIndex) {
  if (opIndex < 0 || static_cast<std::size_t>(opIndex) >= kOperations.size()) return nullptr;
  return &kOperations[static_cast<std::size_t>(opIndex)];
}
