#include "mex/file_request.h"

#include <cmath>

#include "mex/call_error.h"
#include "mex/operation_index.h"

namespace {

enum { IN_OP, IN_PATH, IN_START_OFFSET, IN_MAX_RECORDS, IN_END };

constexpr ErrorKind kArgumentCount{
    "argumentCount",
    "Expected two to four parameters: [opIndex, path, startOffset, maxRecords].\n"};
constexpr ErrorKind kBadPath{"badPath", "The path must be a character row.\n"};
constexpr ErrorKind kBadOffset{"badOffset",
                               "startOffset must be a whole number of bytes, 0 or more.\n"};
constexpr ErrorKind kBadMaxRecords{"badMaxRecords",
                                   "maxRecords must be a whole number, 0 or more, or Inf.\n"};

// A whole number from 0 to 2^53, or (when infinityAllowed) Inf.
bool IsCount(const mxArray* argument, bool infinityAllowed) {
  if (!mxIsDouble(argument) || mxGetM(argument) != 1 || mxGetN(argument) != 1) return false;
  const double value = *mxGetPr(argument);
  if (infinityAllowed && std::isinf(value) && value > 0) return true;
  return std::isfinite(value) && value >= 0 && value <= 9007199254740992.0 &&
         value == std::floor(value);
}

bool IsCharacterRow(const mxArray* argument) { return mxIsChar(argument) && mxGetM(argument) <= 1; }

}  // namespace

FileRequest CheckFileRequest(const char* component, int nrhs, const mxArray* prhs[]) {
  if (nrhs < IN_START_OFFSET || nrhs > IN_END) RaiseCallError(component, kArgumentCount);
  if (const ErrorKind* error = OperationIndexError(prhs[IN_OP])) RaiseCallError(component, *error);
  if (!IsCharacterRow(prhs[IN_PATH])) RaiseCallError(component, kBadPath);
  if (nrhs > IN_START_OFFSET && !IsCount(prhs[IN_START_OFFSET], false))
    RaiseCallError(component, kBadOffset);
  if (nrhs > IN_MAX_RECORDS && !IsCount(prhs[IN_MAX_RECORDS], true))
    RaiseCallError(component, kBadMaxRecords);
  const int opIndex = ToOperationIndex(prhs[IN_OP]);
  FileRequest request;
  request.operation = FindOperation(opIndex);
  if (request.operation == nullptr) RaiseCallError(component, errors::kUnknownOperation, opIndex);
  request.path = prhs[IN_PATH];
  request.startOffset = nrhs > IN_START_OFFSET ? *mxGetPr(prhs[IN_START_OFFSET]) : 0.0;
  request.maxRecords = nrhs > IN_MAX_RECORDS ? *mxGetPr(prhs[IN_MAX_RECORDS]) : HUGE_VAL;
  return request;
}
