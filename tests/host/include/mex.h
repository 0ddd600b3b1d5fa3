// The MATLAB external interface as the test host offers it: the calls the
// module makes, over in-memory arrays. Written from what the module expects of
// each call; the host's inspection and set-up calls are in host.h.
#pragma once

#include <cstddef>

typedef std::size_t mwSize;
typedef std::size_t mwIndex;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef enum {
  mxUNKNOWN_CLASS,
  mxDOUBLE_CLASS,
  mxSINGLE_CLASS,
  mxINT16_CLASS,
  mxINT64_CLASS,
  mxUINT8_CLASS
} mxClassID;

// One byte per character, as in Octave.
typedef char mxChar;
typedef unsigned char mxLogical;

struct mxArray_tag;
typedef struct mxArray_tag mxArray;

extern "C" {
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

bool mxIsDouble(const mxArray* array);
bool mxIsChar(const mxArray* array);
// The test host makes no logical arrays: nothing is logical.
bool mxIsLogical(const mxArray* array);
mxLogical* mxGetLogicals(const mxArray* array);
bool mxIsComplex(const mxArray* array);
std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
double* mxGetPr(const mxArray* array);
char* mxArrayToString(const mxArray* array);
mxChar* mxGetChars(const mxArray* array);
std::size_t mxGetNumberOfElements(const mxArray* array);
void mxFree(void* memory);
mxArray* mxCreateString(const char* text);
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateDoubleScalar(double value);
// Numeric arrays of any of the classes above, of ndim dimensions; their
// values are not cleared (mxGetData gives the storage).
mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID classId,
                                    mxComplexity complexity);
void* mxGetData(const mxArray* array);
mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int fieldCount, const char** fieldNames);
void mxSetFieldByNumber(mxArray* array, mwIndex index, int field, mxArray* value);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
void mxSetCell(mxArray* array, mwIndex index, mxArray* value);
void mxDestroyArray(mxArray* array);
int mexPrintf(const char* format, ...);
// Raises the error: it unwinds as host::MexError, as a real host's does.
void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
// Registers the function the host runs when it unloads the module.
int mexAtExit(void (*function)(void));
}
