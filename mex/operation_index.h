// The operation index argument, checked and converted alike by every gateway.
#pragma once

#include "mex.h"

// The text to raise when the argument is no double scalar; null when it is.
const char* OperationIndexError(const mxArray* argument);

// Its real value truncated toward zero; values no int can hold give an index
// that names no record.
int ToOperationIndex(const mxArray* argument);

constexpr const char* kUnknownOperationFormat = "Unknown operation %d\n";
