// The arguments every whole-file entry point takes, (opIndex, path,
// startOffset, maxRecords), checked alike; each entry point names its own
// errors with its component.
#pragma once

#include "mex.h"
#include "mex/operation_table.h"

struct FileRequest {
  const Operation* operation;
  const mxArray* path;
  double startOffset;
  double maxRecords;       // HUGE_VAL when not given
  bool native = false;     // values in the file's own classes, where an entry point offers it
  bool allFields = false;  // also the members the structs do not show
};

// Checks prhs and raises the argument errors as "<component>:<mnemonic>".
FileRequest CheckFileRequest(const char* component, int nrhs, const mxArray* prhs[]);
