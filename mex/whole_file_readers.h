// What each whole-file entry point makes of a file's records: the struct
// array, the index, the columns. Shared by the gateways, the tests and the
// fuzzers, which drive them through ServeWholeFile.
#pragma once

#include "mex/whole_file_call.h"

// A 1 x N struct array (VarneskMatlabReadAll).
OwnedArray ReadStructArray(const FileRequest& request, RecordSource& source);
// An index of N x 1 columns (VarneskMatlabIndex); the source skims.
OwnedArray ReadIndex(const FileRequest& request, RecordSource& source);
// A struct of columns (VarneskMatlabReadColumns): a skimming pass counts
// the records and surveys their sizes, a second source decodes each into
// columns made at their final size; the two must end at the same place.
OwnedArray ReadColumns(const FileRequest& request, RecordSource& source);
