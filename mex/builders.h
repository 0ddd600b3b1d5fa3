// The shared builders that turn decoded values into MATLAB arrays: every
// number a real double, sequences 1 x N rows, images H x W matrices whose rows
// are the image rows, texts character rows, records 1 x 1 structs and lists of
// records 1 x N cell rows. Each returns a new array owned by the caller. The
// host raises an error when it cannot make an array; none is ever null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vigra/basicimage.hxx>

#include "mex.h"
#include "mex/owned_array.h"

// The ordered field names of one struct builder; the order is the struct's
// field order and the numbering used to set the fields.
struct FieldNameTable {
  const char** names;
  int count;
};

template <std::size_t N>
FieldNameTable MakeFieldNameTable(const char* (&names)[N]) {
  return FieldNameTable{names, static_cast<int>(N)};
}

OwnedArray MakeDoubleScalar(double value);
// Times and counts go to MATLAB as the nearest double.
inline double NearestDouble(std::int64_t value) { return static_cast<double>(value); }
OwnedArray MakeText(const std::string& text);
OwnedArray MakeDoubleRow(const double* values, std::size_t count);
// A count x 1 column.
OwnedArray MakeDoubleColumn(const double* values, std::size_t count);
// float32 values widen to double exactly.
OwnedArray MakeDoubleRow(const float* values, std::size_t count);
// The 16-bit values are taken as signed.
OwnedArray MakeInt16Row(const std::int16_t* values, std::size_t count);
OwnedArray MakeFloatImageMatrix(const vigra::BasicImage<float>& image);
OwnedArray MakeByteImageMatrix(const vigra::BasicImage<unsigned char>& image);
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

// A record's 1 x 1 struct: its table's fields, filled by fill.
template <typename Record>
OwnedArray MakeRecordStruct(const FieldNameTable& fields, const Record& record,
                            void (*fill)(const Record&, FieldSink&)) {
  OwnedArray result = MakeStructArray(fields);
  StructElementSink sink(result.get(), 0);
  fill(record, sink);
  return result;
}

// A 1 x N cell row, cell i holding buildElement(elements[i]).
template <typename Sequence, typename ElementBuilder>
OwnedArray MakeCellRow(const Sequence& elements, ElementBuilder buildElement) {
  OwnedArray cells(mxCreateCellMatrix(1, static_cast<mwSize>(elements.size())));
  mwIndex index = 0;
  for (const auto& element : elements)
    mxSetCell(cells.get(), index++, buildElement(element).release());
  return cells;
}
