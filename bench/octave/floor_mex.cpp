// The host's floor: answers [record, errorText] with values of exactly the
// shapes VarneskMatlab returns, built from constants, with no decoding. Every
// matrix is filled with a constant: a matrix left as the host created it is
// zero pages that no real value can be. VarneskFloor("shape", a, b) sets the
// sizes once (samples per dataset; image width and height; channels and
// samples per channel); then VarneskFloor(opIndex, readFunction) is called
// exactly as the module is.
//
// VarneskFloor("file", path, recordBytes, lookAtPath) makes each call also
// read from a file what a "next" of a small record reads: one read system
// call of the module's first fill (1 KiB) at the record's offset, the offset
// then moved on by recordBytes; with lookAtPath, also the one look at the
// path (the file's identity there) that lets a slot follow a replaced file.
// VarneskFloor("file") closes the file: constants alone again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "mex.h"
#include "stream/file_access.h"

namespace {

mwSize sizeA = 96;
mwSize sizeB = 0;

struct FloorFile {
  std::FILE* file = nullptr;
  std::string path;  // absolute, as the module keeps it
  std::int64_t offset = 0;
  std::int64_t recordBytes = 0;
  bool lookAtPath = false;
};
FloorFile floorFile;
constexpr std::size_t kFirstFill = 1024;

void CloseFile() {
  if (floorFile.file != nullptr) std::fclose(floorFile.file);
  floorFile = FloorFile();
}

void OpenFile(int nrhs, const mxArray* prhs[]) {
  CloseFile();
  if (nrhs == 1) return;
  if (nrhs != 4 || !mxIsChar(prhs[1]))
    mexErrMsgTxt("VarneskFloor(\"file\", path, recordBytes, lookAtPath)");
  char* path = mxArrayToString(prhs[1]);
  floorFile.file = file_access::OpenForReading(path);
  floorFile.path = file_access::AbsolutePath(path);
  mxFree(path);
  if (floorFile.file == nullptr) mexErrMsgTxt("VarneskFloor: the file cannot be opened");
  floorFile.recordBytes = static_cast<std::int64_t>(mxGetScalar(prhs[2]));
  floorFile.lookAtPath = mxGetScalar(prhs[3]) != 0;
}

// What the module's "next" costs in system calls, and nothing else.
void ReadRecord() {
  if (floorFile.file == nullptr) return;
  char fill[kFirstFill];
  if (floorFile.lookAtPath) {
    file_access::FileIdentity named;
    file_access::IdentityAt(floorFile.path.c_str(), named);
  }
  if (file_access::ReadAt(floorFile.file, floorFile.offset, fill, sizeof fill) == 0)
    mexErrMsgTxt("VarneskFloor: nothing read");
  floorFile.offset += floorFile.recordBytes;
}

mxArray* Scalar(double v) {
  mxArray* a = mxCreateDoubleMatrix(1, 1, mxREAL);
  *mxGetPr(a) = v;
  return a;
}

mxArray* Struct(int n, const char** names) { return mxCreateStructMatrix(1, 1, n, names); }

mxArray* Filled(mwSize m, mwSize n) {
  mxArray* a = mxCreateDoubleMatrix(m, n, mxREAL);
  double* values = mxGetPr(a);
  for (mwSize i = 0; i < m * n; ++i) values[i] = 0.5;
  return a;
}

mxArray* Dataset() {
  const char* names[] = {"Temperature", "Time", "e"};
  mxArray* s = Struct(3, names);
  mxSetFieldByNumber(s, 0, 0, Scalar(21.5));
  mxSetFieldByNumber(s, 0, 1, Scalar(1));
  mxSetFieldByNumber(s, 0, 2, Filled(1, sizeA));
  return s;
}

mxArray* FatResult() {
  const char* names[] = {"Time", "FatValue", "FatResult"};
  mxArray* s = Struct(3, names);
  mxSetFieldByNumber(s, 0, 0, Scalar(1));
  mxSetFieldByNumber(s, 0, 1, Scalar(0.5));
  mxSetFieldByNumber(s, 0, 2, Filled(sizeB, sizeA));
  return s;
}

mxArray* ScanLine() {
  const char* names[] = {
      "Time", "Temperature", "SignalBoundaries", "Information", "SerialNumber", "SignalRanges",
      "e"};
  const char* boundaryNames[] = {"Start", "Stop"};
  const char* rangeNames[] = {"BaseLevelStart", "BaseLevelEnd", "PulseCenter",
                              "SignalStart",    "SignalEnd",    "Period"};
  const char* datasetNames[] = {"e"};
  mxArray* s = Struct(7, names);
  mxSetFieldByNumber(s, 0, 0, Scalar(1));
  mxSetFieldByNumber(s, 0, 1, Scalar(2));
  mxArray* boundaries = Struct(2, boundaryNames);
  for (int k = 0; k < 2; ++k) mxSetFieldByNumber(boundaries, 0, k, Scalar(k));
  mxSetFieldByNumber(s, 0, 2, boundaries);
  mxSetFieldByNumber(s, 0, 3, mxCreateString(""));
  mxSetFieldByNumber(s, 0, 4, mxCreateString(""));
  mxArray* ranges = Struct(6, rangeNames);
  for (int k = 0; k < 6; ++k) mxSetFieldByNumber(ranges, 0, k, Scalar(k));
  mxSetFieldByNumber(s, 0, 5, ranges);
  mxArray* cells = mxCreateCellMatrix(1, sizeA);
  for (mwSize i = 0; i < sizeA; ++i) {
    mxArray* channel = Struct(1, datasetNames);
    mxSetFieldByNumber(channel, 0, 0, Filled(1, sizeB));
    mxSetCell(cells, i, channel);
  }
  mxSetFieldByNumber(s, 0, 6, cells);
  return s;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  mexAtExit(CloseFile);
  if (nrhs >= 1 && mxIsChar(prhs[0])) {
    char command[8] = "";
    mxGetString(prhs[0], command, sizeof command);
    if (std::strcmp(command, "file") == 0) return OpenFile(nrhs, prhs);
    if (std::strcmp(command, "shape") != 0 || nrhs != 3)
      mexErrMsgTxt("VarneskFloor(\"shape\", a, b)");
    sizeA = static_cast<mwSize>(mxGetScalar(prhs[1]));
    sizeB = static_cast<mwSize>(mxGetScalar(prhs[2]));
    return;
  }
  if (nrhs != 2) mexErrMsgTxt("VarneskFloor(opIndex, readFunction)");
  const int op = static_cast<int>(*mxGetPr(prhs[0]));
  ReadRecord();
  plhs[0] = op == 0 ? Dataset() : op == 6 ? FatResult() : ScanLine();
  if (nlhs > 1) plhs[1] = mxCreateString("");
}
