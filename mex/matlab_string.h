// Owns the zero-terminated copy of a MATLAB character array that
// mxArrayToString makes, and frees it with the scope.
#pragma once

#include "mex.h"

class MatlabString {
 public:
  explicit MatlabString(const mxArray* array) : text(mxArrayToString(array)) {}
  ~MatlabString() { mxFree(text); }
  MatlabString(const MatlabString&) = delete;
  MatlabString& operator=(const MatlabString&) = delete;
  const char* get() const { return text; }

 private:
  char* text;
};
