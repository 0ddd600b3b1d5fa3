// The shared builders that turn decoded values into MATLAB arrays: every
// number a real double, sequences 1 x N rows, images H x W matrices whose rows
// are the image rows, texts character rows, records 1 x 1 structs and lists of
// records 1 x N cell rows. Each returns a new array owned by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vigra/basicimage.hxx>

#include "mex.h"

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

mxArray* MakeDoubleScalar(double value);
// Times and counts go to MATLAB as the nearest double.
inline double NearestDouble(std::int64_t value) { return static_cast<double>(value); }
mxArray* MakeText(const std::string& text);
mxArray* MakeDoubleRow(const double* values, std::size_t count);
// float32 values widen to double exactly.
mxArray* MakeDoubleRow(const float* values, std::size_t count);
// The 16-bit values are taken as signed.
mxArray* MakeInt16Row(const std::int16_t* values, std::size_t count);
mxArray* MakeFloatImageMatrix(const vigra::BasicImage<float>& image);
mxArray* MakeByteImageMatrix(const vigra::BasicImage<unsigned char>& image);
mxArray* MakeStruct(const FieldNameTable& fields);
// Sets field number field of a struct made by MakeStruct.
void SetField(mxArray* structArray, int field, mxArray* value);

// Receives the field values of one record, by field number in table order:
// the same record fills a 1 x 1 struct or one element of a struct array.
class FieldSink {
 public:
  virtual void Set(int field, mxArray* value) = 0;
  // A real double scalar; a sink that gathers many records may keep the
  // number without making an array of it.
  virtual void SetScalar(int field, double value) { Set(field, MakeDoubleScalar(value)); }

 protected:
  ~FieldSink() = default;
};

// Sets the fields of one element of a struct array.
class StructElementSink final : public FieldSink {
 public:
  StructElementSink(mxArray* structArray_, mwIndex element_)
      : structArray(structArray_), element(element_) {}
  void Set(int field, mxArray* value) override {
    if (structArray != nullptr) mxSetFieldByNumber(structArray, element, field, value);
  }

 private:
  mxArray* structArray;
  mwIndex element;
};

// A record's 1 x 1 struct: its table's fields, filled by fill.
template <typename Record>
mxArray* MakeRecordStruct(const FieldNameTable& fields, const Record& record,
                          void (*fill)(const Record&, FieldSink&)) {
  mxArray* result = MakeStruct(fields);
  StructElementSink sink(result, 0);
  fill(record, sink);
  return result;
}

// A 1 x N cell row, cell i holding buildElement(elements[i]); null, with no
// element built, when the cell array cannot be created.
template <typename Sequence, typename ElementBuilder>
mxArray* MakeCellRow(const Sequence& elements, ElementBuilder buildElement) {
  mxArray* cells = mxCreateCellMatrix(1, static_cast<mwSize>(elements.size()));
  if (cells == nullptr) return nullptr;
  mwIndex index = 0;
  for (const auto& element : elements) mxSetCell(cells, index++, buildElement(element));
  return cells;
}
