// The floor of a columns read: VarneskColumnsFloor(path, layout) reads the
// whole file in one call and fills output columns of exactly the shapes
// VarneskMatlabReadColumns makes, from bytes at fixed places, with no
// decoding and no checks. layout 0: raw sample datasets of 96 samples and 3
// temperatures (Temperature, Time, e: N x 96); layout 6: fat results of one
// size (Time, FatValue, FatResult: H x W x N). It measures what any reader
// pays for the file and for the host's arrays.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mex.h"

namespace {

template <typename T>
T At(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

std::vector<unsigned char> WholeFile(const char* path) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  std::fseek(f, 0, SEEK_END);
  bytes.resize(static_cast<std::size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (!bytes.empty() && std::fread(bytes.data(), bytes.size(), 1, f) != 1) bytes.clear();
  std::fclose(f);
  return bytes;
}

mxArray* Datasets(const std::vector<unsigned char>& bytes) {
  constexpr std::size_t kRecord = 8 + 96 * 2 + 2 + 3 * 2 + 8 + 2 + 4;
  const std::size_t n = bytes.size() / kRecord;
  const char* names[] = {"Temperature", "Time", "e"};
  mxArray* result = mxCreateStructMatrix(1, 1, 3, names);
  mxArray* temperature = mxCreateUninitNumericMatrix(n, 1, mxDOUBLE_CLASS, mxREAL);
  mxArray* time = mxCreateUninitNumericMatrix(n, 1, mxDOUBLE_CLASS, mxREAL);
  mxArray* e = mxCreateUninitNumericMatrix(n, 96, mxDOUBLE_CLASS, mxREAL);
  double* t = mxGetPr(temperature);
  double* s = mxGetPr(time);
  double* out = mxGetPr(e);
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned char* r = bytes.data() + k * kRecord;
    for (std::size_t j = 0; j < 96; ++j) out[k + j * n] = At<std::int16_t>(r + 8 + 2 * j);
    t[k] = At<std::int16_t>(r + 8 + 192 + 2) / 100.0;
    s[k] = static_cast<double>(At<std::int64_t>(r + 8 + 192 + 8));
  }
  mxSetFieldByNumber(result, 0, 0, temperature);
  mxSetFieldByNumber(result, 0, 1, time);
  mxSetFieldByNumber(result, 0, 2, e);
  return result;
}

mxArray* FatResults(const std::vector<unsigned char>& bytes) {
  const std::size_t w = At<std::int32_t>(bytes.data() + 20);
  const std::size_t h = At<std::int32_t>(bytes.data() + 24);
  const std::size_t record = 28 + 4 * w * h;
  const std::size_t n = bytes.size() / record;
  const char* names[] = {"Time", "FatValue", "FatResult"};
  mxArray* result = mxCreateStructMatrix(1, 1, 3, names);
  mxArray* time = mxCreateUninitNumericMatrix(n, 1, mxDOUBLE_CLASS, mxREAL);
  mxArray* value = mxCreateUninitNumericMatrix(n, 1, mxDOUBLE_CLASS, mxREAL);
  const mwSize dims[] = {static_cast<mwSize>(h), static_cast<mwSize>(w), static_cast<mwSize>(n)};
  mxArray* images = mxCreateUninitNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
  double* out = mxGetPr(images);
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned char* r = bytes.data() + k * record;
    mxGetPr(time)[k] = static_cast<double>(At<std::int64_t>(r + 4));
    mxGetPr(value)[k] = At<double>(r + 12);
    const float* pixels = reinterpret_cast<const float*>(r + 28);
    double* slab = out + k * w * h;
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) slab[y + x * h] = pixels[y * w + x];
  }
  mxSetFieldByNumber(result, 0, 0, time);
  mxSetFieldByNumber(result, 0, 1, value);
  mxSetFieldByNumber(result, 0, 2, images);
  return result;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2)
    mexErrMsgIdAndTxt("VarneskColumnsFloor:usage", "VarneskColumnsFloor(path, layout)");
  char* path = mxArrayToString(prhs[0]);
  const std::vector<unsigned char> bytes = WholeFile(path);
  mxFree(path);
  plhs[0] = *mxGetPr(prhs[1]) == 0 ? Datasets(bytes) : FatResults(bytes);
}
