// The writer's floors: VarneskWriteFloor(path, bytes, store) writes the
// uint8 bytes to path in one fwrite and, when store is true, has the system
// store them on the disk (the same call the writer makes before its file
// takes the target's place), so that a writer's time beside it is the cost
// of everything but the disk.
#include <cstdio>
#include <string>

#include "mex.h"
#include "stream/file_access.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  (void)plhs;
  if (nrhs != 3 || !mxIsChar(prhs[0]) || !mxIsUint8(prhs[1]) || mxGetNumberOfElements(prhs[2]) != 1)
    mexErrMsgIdAndTxt("VarneskWriteFloor:arguments", "Expected (path, uint8 bytes, store).");
  const bool store = mxIsLogicalScalarTrue(prhs[2]);
  char* path = mxArrayToString(prhs[0]);
  if (path == nullptr) mexErrMsgIdAndTxt("VarneskWriteFloor:arguments", "No path.");
  std::FILE* file = std::fopen(path, "wb");
  mxFree(path);
  if (file == nullptr) mexErrMsgIdAndTxt("VarneskWriteFloor:open", "Cannot open the file.");
  const std::size_t n = mxGetNumberOfElements(prhs[1]);
  std::string reason;
  const bool written = std::fwrite(mxGetData(prhs[1]), 1, n, file) == n &&
                       (!store || file_access::CommitToDisk(file, reason));
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) mexErrMsgIdAndTxt("VarneskWriteFloor:write", "The write failed.");
}
