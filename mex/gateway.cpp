// The exported gateway: checks the arguments, keeps the two file slots across
// calls, reads one record through the slot's stream and answers
// [record, errorText]. Only argument errors, an unknown operation and an
// exception while reading are raised; every other failure is a reply.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "mex.h"
#include "mex/file_slot.h"
#include "mex/operation_table.h"
#include "stream/file_in_stream.h"

namespace {

enum { IN_OP, IN_REQUEST, IN_END };
enum { OUT_RECORD, OUT_ERROR_TEXT };

std::array<FileSlot, 2> slots;

// Text of an error to raise once the call has released what it holds.
std::array<char, 512> pendingError;

// Owns the zero-terminated copy of a MATLAB string.
class MatlabString {
 public:
  explicit MatlabString(const mxArray* array) : text(mxArrayToString(array)) {}
  ~MatlabString() { mxFree(text); }
  MatlabString(const MatlabString&) = delete;
  MatlabString& operator=(const MatlabString&) = delete;
  const char* get() const { return text; }

 private:
  char* text;
};

// Truncation toward zero; values no int can hold give an index that names no
// record.
int ToOperationIndex(double value) {
  if (std::isnan(value) || value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

struct Reply {
  mxArray* record = nullptr;  // null: answer ""
  std::string errorText;
  bool raise = false;  // the text to raise is in pendingError
};

template <typename... Arguments>
void SetPendingError(const char* format, Arguments... arguments) {
  std::snprintf(pendingError.data(), pendingError.size(), format, arguments...);
}

void SetPendingError(const char* text) { SetPendingError("%s", text); }

// Applies the request to its slot: "next" continues, anything else is a path
// that replaces the slot's file. Returns the slot, or null for an invalid one.
FileSlot* SelectSlot(const mxArray* request, std::string& errorText) {
  const MatlabString text(request);
  if (text.get() == nullptr) return nullptr;
  const char slotCharacter = text.get()[0];
  if (slotCharacter != '0' && slotCharacter != '1') {
    errorText = "Invalid index";
    return nullptr;
  }
  FileSlot& slot = slots[slotCharacter == '0' ? 0 : 1];
  // The second character is never examined; a text of one character has an
  // empty path.
  const char* path = std::strlen(text.get()) >= 2 ? text.get() + 2 : "";
  if (std::strcmp(path, "next") == 0) return &slot;

  if (slot.file != nullptr) std::fclose(slot.file);
  slot.file = std::fopen(path, "rb");
  slot.offset = 0;
  slot.filePosition = 0;
  if (slot.file != nullptr)
    mexPrintf("Opened %s\n", path);
  else
    errorText = std::string("Unable to open ") + path;
  return &slot;
}

Reply ReadFromSlot(int opIndex, FileSlot& slot) {
  Reply reply;
  auto stream =
      std::make_unique<CFileBinaryInStream_Continue>(slot.file, &slot.offset, &slot.filePosition);
  const ReadOperation read = FindOperation(opIndex);
  if (read == nullptr) {
    stream.reset();
    SetPendingError("Unknown operation %d\n", opIndex);
    reply.raise = true;
    return reply;
  }
  try {
    if (!read(*stream, reply.record)) reply.errorText = stream->GetMessage();
  } catch (const std::bad_alloc&) {
    SetPendingError("Not enough memory to read the record.\n");
    reply.raise = true;
  } catch (const std::exception& error) {
    SetPendingError("Reading the record failed: %s\n", error.what());
    reply.raise = true;
  } catch (...) {
    SetPendingError("Reading the record failed.\n");
    reply.raise = true;
  }
  if (reply.raise) {
    reply.record = nullptr;
    stream->DiscardPosition();
  }
  return reply;
}

Reply Serve(int opIndex, const mxArray* request) {
  Reply reply;
  if (!mxIsChar(request)) return reply;
  FileSlot* slot = SelectSlot(request, reply.errorText);
  if (slot == nullptr || slot->file == nullptr) return reply;
  return ReadFromSlot(opIndex, *slot);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != IN_END) mexErrMsgTxt("Expected two parameters: [opIndex, readFunction].\n");
  if (!mxIsDouble(prhs[IN_OP])) mexErrMsgTxt("Parameter must be double type.\n");
  if (mxGetM(prhs[IN_OP]) != 1 || mxGetN(prhs[IN_OP]) != 1)
    mexErrMsgTxt("Only one parameter supported.\n");
  const int opIndex = ToOperationIndex(*mxGetPr(prhs[IN_OP]));

  bool raise = false;
  {
    Reply reply = Serve(opIndex, prhs[IN_REQUEST]);
    raise = reply.raise;
    if (!raise) {
      plhs[OUT_RECORD] = reply.record != nullptr ? reply.record : mxCreateString("");
      if (nlhs > OUT_ERROR_TEXT) plhs[OUT_ERROR_TEXT] = mxCreateString(reply.errorText.c_str());
    }
  }
  if (raise) mexErrMsgTxt(pendingError.data());
}
