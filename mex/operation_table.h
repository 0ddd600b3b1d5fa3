// Which record type each operation index reads: a fixed dispatch from the
// index to "construct the record, read it, build its MATLAB form".
#pragma once

#include "mex.h"
#include "stream/in_stream.h"

// Reads one record from stream; on success sets record to its MATLAB form.
using ReadOperation = bool (*)(CInStream& stream, mxArray*& record);

// Null when opIndex names no record type.
ReadOperation FindOperation(int opIndex);
