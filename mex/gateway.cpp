// The exported gateway: checks the arguments, keeps the two file slots across
// calls, reads one record through the slot's stream and answers
// [record, errorText]. Only argument errors, an unknown operation and an
// exception while reading are raised; every other failure is a reply.
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "mex.h"
#include "mex/file_slot.h"
#include "mex/guarded.h"
#include "mex/matlab_string.h"
#include "mex/operation_index.h"
#include "mex/operation_table.h"
#include "mex/pending_error.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"

namespace {

enum { IN_OP, IN_REQUEST, IN_END };
enum { OUT_RECORD, OUT_ERROR_TEXT };

std::array<FileSlot, 2> slots;

struct Reply {
  mxArray* record = nullptr;  // null: answer ""
  std::string errorText;
  bool raise = false;  // the text to raise is pending_error::text
};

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
  if (std::strcmp(path, "next") == 0 && !text.HasNulInside()) return &slot;

  if (slot.file != nullptr) std::fclose(slot.file);
  slot.file = text.HasNulInside() ? nullptr : file_access::OpenForReading(path);
  slot.offset = 0;
  slot.handlePosition = 0;
  if (slot.file != nullptr)
    mexPrintf("Opened %s\n", path);
  else
    errorText = std::string("Unable to open ") + path;
  return &slot;
}

Reply ReadFromSlot(int opIndex, FileSlot& slot) {
  Reply reply;
  auto stream =
      std::make_unique<CFileBinaryInStream_Continue>(slot.file, &slot.offset, &slot.handlePosition);
  const Operation* operation = FindOperation(opIndex);
  if (operation == nullptr) {
    stream.reset();
    pending_error::Set(kUnknownOperationFormat, opIndex);
    reply.raise = true;
    return reply;
  }
  reply.raise = ThrewWhileReading([&] {
    if (!operation->readStruct(*stream, reply.record)) reply.errorText = stream->GetMessage();
  });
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
  if (const char* error = OperationIndexError(prhs[IN_OP])) mexErrMsgTxt(error);
  const int opIndex = ToOperationIndex(prhs[IN_OP]);

  bool raise = false;
  {
    Reply reply = Serve(opIndex, prhs[IN_REQUEST]);
    raise = reply.raise;
    if (!raise) {
      plhs[OUT_RECORD] = reply.record != nullptr ? reply.record : mxCreateString("");
      if (nlhs > OUT_ERROR_TEXT) plhs[OUT_ERROR_TEXT] = mxCreateString(reply.errorText.c_str());
    }
  }
  if (raise) mexErrMsgTxt(pending_error::text);
}
