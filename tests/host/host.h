// The test host's own side: building arguments as a script would pass them,
// inspecting what the module returned, and the host's bookkeeping (printed
// text, live arrays, string copies not yet freed).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex.h"

namespace host {

enum class ClassId { Double, Char, Struct, Cell, Int32, Logical, Single, Int16, Int64, UInt8 };

// mexErrMsgIdAndTxt unwinds as this exception, as a real host's error does.
struct MexError : std::runtime_error {
  MexError(const std::string& identifier_, const std::string& text)
      : std::runtime_error(text), identifier(identifier_) {}
  std::string identifier;
};

// The host's own exceptions, which pass through a MEX function: its error
// when it cannot make an array (MATLAB and Octave raise, they never return
// null), and an interrupt (Ctrl-C). Both derive from std::exception, as
// Octave's do.
struct HostError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct Interrupt : std::exception {
  const char* what() const noexcept override { return "interrupt"; }
};

ClassId ClassOf(const mxArray* array);
bool IsComplex(const mxArray* array);
std::size_t Rows(const mxArray* array);
std::size_t Columns(const mxArray* array);
std::vector<double> RealValues(const mxArray* array);  // column order, of any numeric class
std::vector<std::size_t> Dimensions(const mxArray* array);
std::string Text(const mxArray* array);
std::vector<std::string> FieldNames(const mxArray* structArray);
// Null when the field is empty.
const mxArray* Field(const mxArray* structArray, const std::string& name, std::size_t element = 0);
const mxArray* Cell(const mxArray* cellArray, std::size_t index);

// Same class, shape, values, field names and contents, all the way down.
bool Equal(const mxArray* a, const mxArray* b);

mxArray* MakeComplexScalar(double real, double imaginary);
mxArray* MakeNumeric(ClassId classId, std::size_t rows, std::size_t columns);
mxArray* MakeCharMatrix(const std::vector<std::string>& rows);

// Printed through mexPrintf since the last call of TakePrinted.
std::string TakePrinted();
// Arrays created and not yet destroyed, and string copies not yet freed.
std::size_t LiveArrays();
std::size_t LiveStringCopies();
// What the n-th array creation from now does instead of making the array:
// the host's out-of-memory error, an interrupt arriving there, or
// std::bad_alloc, which stands for the module's own allocation failing at
// that point of the build.
enum class Failure { HostError, Interrupt, BadAlloc };
// The n-th array creation from now (0 = the next) fails as failure says; -1
// turns it off.
void FailArrayCreation(long n, Failure failure = Failure::HostError);
// True while the failure set by FailArrayCreation has not happened yet.
bool ArrayCreationFailurePending();

// Unloads the module as "clear mex" does: runs the function registered with
// mexAtExit, once. The module's storage stays (a real host reloads it
// afresh), so the function must leave it as a fresh start would.
void Unload();
// Whether a function is registered to run at unload.
bool UnloadRegistered();

}  // namespace host
