#include "mex/call_error.h"

#include <cstring>

namespace {

// The error being raised, kept after the raise: the next raise replaces it.
struct RaisedError {
  char identifier[96];
  std::string text;
};

RaisedError& Raised() {
  static RaisedError raised;
  return raised;
}

}  // namespace

void CallError::Raise() {
  RaisedError& raised = Raised();
  std::memcpy(raised.identifier, identifier, sizeof identifier);
  // The text moves without allocating; what this error held before is freed
  // here, while the frame is still ours.
  raised.text.swap(text);
  std::string().swap(text);
  const char* message = fixedText != nullptr ? fixedText : raised.text.c_str();
  mexErrMsgIdAndTxt(raised.identifier, "%s", message);
}
