// The host's floor: answers [record, errorText] with values of exactly the
// shapes VarneskMatlab returns, built from constants, with no file and no
// decoding. Every matrix is filled with a constant: a matrix left as the
// host created it is zero pages that no real value can be. VarneskFloor("shape", a, b) sets the
// sizes once (samples per dataset; image width and height; channels and samples per channel); then
// VarneskFloor(opIndex, readFunction) is called exactly as the module is.
#include <cstring>

#include "mex.h"

namespace {

mwSize sizeA = 96;
mwSize sizeB = 0;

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
  if (nrhs == 3 && mxIsChar(prhs[0])) {
    sizeA = static_cast<mwSize>(*mxGetPr(prhs[1]));
    sizeB = static_cast<mwSize>(*mxGetPr(prhs[2]));
    return;
  }
  if (nrhs != 2) mexErrMsgTxt("VarneskFloor(opIndex, readFunction)");
  const int op = static_cast<int>(*mxGetPr(prhs[0]));
  plhs[0] = op == 0 ? Dataset() : op == 6 ? FatResult() : ScanLine();
  if (nlhs > 1) plhs[1] = mxCreateString("");
}
