// The MEX layer's input forms of the writer: an element of a struct array
// (or the 1 x 1 struct of VarneskMatlab) or a row of the columns of
// VarneskMatlabReadColumns, as RecordFields (records/record_fields.h).
#pragma once

#include <cstddef>
#include <memory>

#include "mex.h"
#include "records/record_fields.h"

// The storage of a real numeric or logical array, in its own class.
HostNumbers HostNumbersOf(const mxArray* a);

// The fields of the first record of input for operation op, a struct array
// or the columns form; MoveTo goes on to the others.
std::unique_ptr<RecordFields> RecordFieldsOf(const mxArray* records, int op, WriteProblem& problem);
// How many records the input holds (0 with the problem set when it has no
// such form).
std::size_t RecordCountOf(const mxArray* records, int op, WriteProblem& problem);
