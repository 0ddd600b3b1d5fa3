// The writer's fields in MATLAB (records/record_fields.h): an element of a
// struct array (or one struct of one record's shapes) or a row of a struct
// of columns, whichever form the input has.
#pragma once

#include <cstddef>
#include <memory>

#include "mex.h"
#include "records/record_fields.h"

// The fields of the first record of input for operation op, a struct array
// or the columns form; MoveTo goes on to the others.
std::unique_ptr<RecordFields> RecordFieldsOf(const mxArray* records, int op, WriteProblem& problem);
// How many records the input holds (0 with the problem set when it has no
// such form).
std::size_t RecordCountOf(const mxArray* records, int op, WriteProblem& problem);
