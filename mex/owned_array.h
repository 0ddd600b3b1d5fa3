// Owns a MATLAB array until it is handed to its parent or to plhs: an error at
// any point, the host's raised error or the module's own exception, then
// frees what the call made.
#pragma once

#include <memory>

#include "mex.h"

struct ArrayDestroyer {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using OwnedArray = std::unique_ptr<mxArray, ArrayDestroyer>;
