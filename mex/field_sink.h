// The field names of a struct and the making of struct arrays with them.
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

// A 1 x count struct array with the table's fields, all empty.
OwnedArray MakeStructArray(const FieldNameTable& fields, std::size_t count = 1);
// Hands value over to field number field of element 0.
void SetField(mxArray* structArray, int field, OwnedArray value);
