#include "mex/operation_index.h"

#include <cmath>
#include <limits>

#include "mex/argument.h"

const ErrorKind* OperationIndexError(const mxArray* argument) {
  if (!mxIsDouble(argument)) return &errors::kNotDouble;
  if (!argument::IsDoubleScalar(argument)) return &errors::kNotScalar;
  return nullptr;
}

int ToOperationIndex(const mxArray* argument) {
  const double value = argument::RealPartOf(argument);
  if (std::isnan(value) || value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
