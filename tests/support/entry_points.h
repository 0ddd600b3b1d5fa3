// The five entry points in one program, each mexFunction compiled under a
// name of its own (<Function>_mexFunction), with the component that names
// their errors: for the argument tests and the argument fuzzer.
#pragma once

#include <string>
#include <vector>

#include "host.h"
#include "support/mex_call.h"

extern "C" {
void VarneskMatlab_mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void VarneskMatlabReadAll_mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void VarneskMatlabReadColumns_mexFunction(int nlhs, mxArray* plhs[], int nrhs,
                                          const mxArray* prhs[]);
void VarneskMatlabIndex_mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void VarneskMatlabWrite_mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
}

using MexFunction = void (*)(int, mxArray*[], int, const mxArray*[]);

struct EntryPoint {
  const char* name;
  const char* component;  // the first part of every identifier it raises
  MexFunction function;
  int outputs;  // how many outputs it can give
};

inline const std::vector<EntryPoint>& EntryPoints() {
  static const std::vector<EntryPoint> entries = {
      {"VarneskMatlab", "VarneskMatlab", VarneskMatlab_mexFunction, 2},
      {"VarneskMatlabReadAll", "VarneskMatlabReadAll", VarneskMatlabReadAll_mexFunction, 4},
      {"VarneskMatlabReadColumns", "VarneskMatlabReadColumns", VarneskMatlabReadColumns_mexFunction,
       4},
      {"VarneskMatlabIndex", "VarneskMatlabIndex", VarneskMatlabIndex_mexFunction, 4},
      {"VarneskMatlabWrite", "VarneskMatlab:write", VarneskMatlabWrite_mexFunction, 1}};
  return entries;
}
