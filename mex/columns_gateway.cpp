// VarneskMatlabReadColumns: every record of one type in a file as one struct
// of columns, [columns, errorText, endOffset, stopReason], with
// VarneskMatlabReadAll's arguments and stopping rules and the option
// 'Class', 'double' (default) or 'native'. A first pass skims the records
// to count them, so that the second decodes each straight into columns made
// at their final size. It keeps no state.
#include <cctype>
#include <string>

#include "mex.h"
#include "mex/call_error.h"
#include "mex/file_request.h"
#include "mex/matlab_string.h"
#include "mex/whole_file_readers.h"

namespace {

constexpr const char* kComponent = "VarneskMatlabReadColumns";
constexpr ErrorKind kUnknownOption{"unknownOption",
                                   "Unknown option '%s': the only option is 'Class'.\n"};
constexpr ErrorKind kBadClass{"badOptionValue",
                              "The value of the option 'Class' must be 'double' or 'native'.\n"};
constexpr int kFirstOptional = 2;  // startOffset, maxRecords, then the options

bool SameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The name-value options from prhs[first] on; true for 'Class', 'native'.
// An error is set while the option texts are held and raised once they are
// freed.
bool NativeClassAsked(int first, int nrhs, const mxArray* prhs[]) {
  bool native = false;
  CallError error;
  for (int k = first; k < nrhs && !error.IsSet(); k += 2) {
    const MatlabString name(prhs[k]);
    if (!SameLetters(name.get(), "Class")) {
      error.Set(kComponent, kUnknownOption, name.get());
    } else if (k + 1 >= nrhs || !mxIsChar(prhs[k + 1])) {
      error.Set(kComponent, kBadClass);
    } else {
      const MatlabString value(prhs[k + 1]);
      native = SameLetters(value.get(), "native");
      if (!native && !SameLetters(value.get(), "double")) error.Set(kComponent, kBadClass);
    }
  }
  if (error.IsSet()) error.Raise();
  return native;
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
  request.native = NativeClassAsked(positional, nrhs, prhs);
  ServeWholeFile(kComponent, request, ReadColumns, true, nlhs, plhs);
}
