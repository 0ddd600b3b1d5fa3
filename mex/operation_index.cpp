#include "mex/operation_index.h"

#include <cmath>
#include <limits>

const ErrorKind* OperationIndexError(const mxArray* argument) {
  if (!mxIsDouble(argument)) return &errors::kNotDouble;
  if (mxGetM(argument) != 1 || mxGetN(argument) != 1) return &errors::kNotScalar;
  return nullptr;
}

int ToOperationIndex(const mxArray* argument) {
  const double value = *mxGetPr(argument);
  if (std::isnan(value) || value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
