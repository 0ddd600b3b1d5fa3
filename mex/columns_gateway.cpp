// VarneskMatlabReadColumns: every record of one type in a file as one struct
// of columns, [columns, errorText, endOffset, stopReason], with
// VarneskMatlabReadAll's arguments and stopping rules and the option
// 'Class', 'double' (default) or 'native'. A first pass skims the records
// to count them, so that the second decodes each straight into columns made
// at their final size. It keeps no state.
#include <string>

#include "mex.h"
#include "mex/call_error.h"
#include "mex/file_request.h"
#include "mex/matlab_string.h"
#include "mex/option_name.h"
#include "mex/whole_file_readers.h"

namespace {

constexpr const char* kComponent = "VarneskMatlabReadColumns";
constexpr ErrorKind kUnknownOption{
    "unknownOption", "Unknown option '%s': the options are 'Class' and 'AllFields'.\n"};
constexpr ErrorKind kBadClass{"badOptionValue",
                              "The value of the option 'Class' must be 'double' or 'native'.\n"};
constexpr ErrorKind kBadAllFields{"badOptionValue",
                                  "The value of the option 'AllFields' must be true or false.\n"};
constexpr int kFirstOptional = 2;  // startOffset, maxRecords, then the options

struct ColumnOptions {
  bool native = false;
  bool allFields = false;
};

bool IsTrueOrFalse(const mxArray* value) {
  return (mxIsLogical(value) || mxIsDouble(value)) && mxGetNumberOfElements(value) == 1 &&
         !mxIsComplex(value);
}

// The name-value options from prhs[first] on. An error is set while the
// option texts are held and raised once they are freed.
ColumnOptions OptionsAsked(int first, int nrhs, const mxArray* prhs[]) {
  ColumnOptions options;
  CallError error;
  for (int k = first; k < nrhs && !error.IsSet(); k += 2) {
    const MatlabString name(prhs[k]);
    const mxArray* value = k + 1 < nrhs ? prhs[k + 1] : nullptr;
    if (SameLetters(name.get(), "Class")) {
      if (value == nullptr || !mxIsChar(value)) {
        error.Set(kComponent, kBadClass);
        continue;
      }
      const MatlabString text(value);
      options.native = SameLetters(text.get(), "native");
      if (!options.native && !SameLetters(text.get(), "double")) error.Set(kComponent, kBadClass);
    } else if (SameLetters(name.get(), "AllFields")) {
      if (value == nullptr || !IsTrueOrFalse(value)) {
        error.Set(kComponent, kBadAllFields);
        continue;
      }
      options.allFields = mxIsLogical(value) ? *mxGetLogicals(value) : *mxGetPr(value) != 0;
    } else {
      error.Set(kComponent, kUnknownOption, name.get());
    }
  }
  if (error.IsSet()) error.Raise();
  return options;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The options begin at the first text after the path.
  int positional = nrhs;
  for (int k = kFirstOptional; k < nrhs; ++k) {
    if (mxIsChar(prhs[k])) {
      positional = k;
      break;
    }
  }
  FileRequest request = CheckFileRequest(kComponent, positional, prhs);
  const ColumnOptions options = OptionsAsked(positional, nrhs, prhs);
  request.native = options.native;
  request.allFields = options.allFields;
  ServeWholeFile(kComponent, request, ReadColumns, true, nlhs, plhs);
}
