#include "mex/field_sink.h"

// The host only reads the names; its interface predates const.
OwnedArray MakeStructArray(const FieldNameTable& fields, std::size_t count) {
  return OwnedArray(mxCreateStructMatrix(1, static_cast<mwSize>(count), fields.count,
                                         const_cast<const char**>(fields.names)));
}

void SetField(mxArray* structArray, int field, OwnedArray value) {
  mxSetFieldByNumber(structArray, 0, field, value.release());
}
