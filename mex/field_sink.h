// How a record's fields reach MATLAB: the field names of each struct and the
// sink that receives a record's values by field number, so that the same
// record fills a 1 x 1 struct, one element of a struct array, or a row of
// columns.
#pragma once

#include <cstddef>

#include "mex.h"
#include "mex/owned_array.h"
#include "mex/value_builders.h"

// The ordered field names of one struct; the order is the struct's field
// order and the numbering used to set the fields.
struct FieldNameTable {
  const char* const* names;
  int count;
};

// A table of names alone, for structs whose fields are set by loop.
template <std::size_t N>
FieldNameTable MakeFieldNameTable(const char* const (&names)[N]) {
  return FieldNameTable{names, static_cast<int>(N)};
}

template <typename Field>
struct NamedField {
  Field field;
  const char* name;
};

// A struct's names placed by the enum that numbers its fields: Fields::Id,
// whose last value Fields::kCount counts them. Each name is written beside
// its number, so the names and the numbers the fill functions use cannot
// fall out of step.
template <typename Fields>
class FieldNames {
 public:
  using Field = typename Fields::Id;
  static constexpr std::size_t kCount = static_cast<std::size_t>(Fields::kCount);

  constexpr explicit FieldNames(const NamedField<Field> (&fields)[kCount]) : names{} {
    for (std::size_t k = 0; k < kCount; ++k)
      names[static_cast<std::size_t>(fields[k].field)] = fields[k].name;
  }
  // False when a field was named twice, so that another has no name.
  constexpr bool Complete() const {
    for (std::size_t k = 0; k < kCount; ++k)
      if (names[k] == nullptr) return false;
    return true;
  }
  FieldNameTable Table() const { return FieldNameTable{names, static_cast<int>(kCount)}; }

 private:
  const char* names[kCount];
};

// A 1 x count struct array with the table's fields, all empty.
OwnedArray MakeStructArray(const FieldNameTable& fields, std::size_t count = 1);
// Hands value over to field number field of element 0.
void SetField(mxArray* structArray, int field, OwnedArray value);

// Receives the field values of one record, by field number in table order:
// the same record fills a 1 x 1 struct or one element of a struct array.
class FieldSink {
 public:
  virtual void Set(int field, OwnedArray value) = 0;
  // A real double scalar; a sink that gathers many records may keep the
  // number without making an array of it.
  virtual void SetScalar(int field, double value) { Set(field, MakeDoubleScalar(value)); }

 protected:
  ~FieldSink() = default;
};

// Sets the fields of one element of a struct array.
class StructElementSink final : public FieldSink {
 public:
  StructElementSink(mxArray* structArray_, std::size_t element_)
      : structArray(structArray_), element(static_cast<mwIndex>(element_)) {}
  void Set(int field, OwnedArray value) override {
    mxSetFieldByNumber(structArray, element, field, value.release());
  }

 private:
  mxArray* structArray;
  mwIndex element;
};

// For the records whose struct shows every member: nothing more to fill.
template <typename Record>
void NoExtraFields(const Record&, FieldSink&) {}

// A record's 1 x 1 struct: its table's fields, filled by fill.
template <typename Record>
OwnedArray MakeRecordStruct(const FieldNameTable& fields, const Record& record,
                            void (*fill)(const Record&, FieldSink&)) {
  OwnedArray result = MakeStructArray(fields);
  StructElementSink sink(result.get(), 0);
  fill(record, sink);
  return result;
}
