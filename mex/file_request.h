// The arguments every whole-file entry point takes, (opIndex, path,
// startOffset, maxRecords, name-value options), checked alike; each entry
// point names its own errors with its component and says which options it
// offers.
#pragma once

#include "mex.h"
#include "mex/operation_table.h"

struct FileRequest {
  const Operation* operation;
  const mxArray* path;     // a character row or ''
  double startOffset;      // a whole number of bytes
  double maxRecords;       // HUGE_VAL when not given
  bool native = false;     // values in the file's own classes, where an entry point offers it
  bool allFields = false;  // also the members the structs do not show
};

// The options an entry point offers; any other name is unknown to it.
enum FileOptions : unsigned {
  kNoOptions = 0,
  kClassOption = 1,      // 'Class', 'double' | 'native'
  kAllFieldsOption = 2,  // 'AllFields', true | false
};

// Checks prhs and raises the argument errors as "<component>:<mnemonic>".
// The options begin at the first text after the path, or at parameter 5.
FileRequest CheckFileRequest(const char* component, unsigned offered, int nrhs,
                             const mxArray* prhs[]);
