// Owns the zero-terminated UTF-8 copy of a MATLAB character array and frees
// it with the scope.
#pragma once

#include "mex.h"

class MatlabString {
 public:
  // VARNESK_MX_UTF8 is set by builds for hosts that have mxArrayToUTF8String
  // (MATLAB); Octave's mxArrayToString already gives UTF-8.
  explicit MatlabString(const mxArray* array)
#if defined(VARNESK_MX_UTF8)
      : text(mxArrayToUTF8String(array)),
#else
      : text(mxArrayToString(array)),
#endif
        nulInside(HoldsNul(array)) {
  }
  ~MatlabString() { mxFree(text); }
  MatlabString(const MatlabString&) = delete;
  MatlabString& operator=(const MatlabString&) = delete;
  const char* get() const { return text; }
  // A NUL character ends the copy early: such a text names no file.
  bool HasNulInside() const { return nulInside; }

 private:
  static bool HoldsNul(const mxArray* array) {
    if (!mxIsChar(array)) return false;
    const mxChar* characters = mxGetChars(array);
    const mwSize count = mxGetNumberOfElements(array);
    for (mwSize k = 0; k < count; ++k)
      if (characters[k] == 0) return true;
    return false;
  }

  char* text;
  bool nulInside;
};
