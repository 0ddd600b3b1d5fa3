// The operation index argument, checked and converted alike by every gateway.
#pragma once

#include "mex.h"
#include "mex/errors.h"

// The error to raise when the argument is no double scalar; null when it is.
const ErrorKind* OperationIndexError(const mxArray* argument);

// Its real value truncated toward zero; values no int can hold give an index
// that names no record.
int ToOperationIndex(const mxArray* argument);
