// VarneskMatlabWrite(opIndex, path, records) and (..., 'append'): encodes
// every record with its record class's own Write, in the newest version of
// its format, and returns how many it wrote. records is what a reader
// returns for the operation: VarneskMatlab's 1 x 1 struct,
// VarneskMatlabReadAll's struct array or VarneskMatlabReadColumns' columns.
// A record whose fields do not fit raises an error naming the record and
// the field; a failed write leaves the target as it was.
#include <cstdint>
#include <string>

#include "mex.h"
#include "mex/call_error.h"
#include "mex/guarded.h"
#include "mex/matlab_string.h"
#include "mex/operation_index.h"
#include "mex/option_name.h"
#include "mex/write/record_fields.h"
#include "mex/write/records_from_fields.h"
#include "records/record_type.h"
#include "stream/file_out_stream.h"
#include "stream/output_file.h"

namespace {

constexpr const char* kComponent = "VarneskMatlab:write";
constexpr ErrorKind kArgumentCount{
    "argumentCount", "Expected three or four parameters: [opIndex, path, records, 'append'].\n"};
constexpr ErrorKind kBadPath{"badPath", "The path must be a character row.\n"};
constexpr ErrorKind kBadMode{"badMode", "The fourth parameter can only be 'append'.\n"};

enum { IN_OP, IN_PATH, IN_RECORDS, IN_MODE, IN_END };

// What the file refused or what failed, as the error to raise.
void SetFileError(CallError& error, const OutputFile& output) {
  const char* mnemonic = "writeFailed";
  switch (output.FailureKind()) {
    case OutputFile::Failure::NotRegularFile:
      mnemonic = "notRegularFile";
      break;
    case OutputFile::Failure::ReadOnly:
      mnemonic = "readOnly";
      break;
    case OutputFile::Failure::CannotOpen:
      mnemonic = "cannotOpen";
      break;
    default:
      break;
  }
  error.Set(kComponent, ErrorKind{mnemonic, "%s"}, output.ErrorText().c_str());
}

// The problem of record `index` (from 0) as the error to raise.
void SetRecordError(CallError& error, std::size_t index, const WriteProblem& problem) {
  const ErrorKind kind{problem.mnemonic.c_str(), "record %zu: %s"};
  error.Set(kComponent, kind, index + 1, problem.text.c_str());
}

template <typename Record>
bool WriteRecords(const mxArray* records, int op, std::size_t count, COutStream& out,
                  CallError& error) {
  WriteProblem problem;
  const auto fields = RecordFieldsOf(records, op, problem);
  // One record for all: its storage (an image, a line's datasets) is
  // reused; every record sets every member it writes.
  Record record;
  for (std::size_t k = 0; k < count; ++k) {
    fields->MoveTo(k);
    if (!RecordFromFields(*fields, record)) {
      SetRecordError(error, k, problem);
      return false;
    }
    if (!record.Write(out)) return false;
  }
  return true;
}

bool WriteAll(const mxArray* records, int op, std::size_t count, COutStream& out,
              CallError& error) {
  return VisitRecordType(op, [&](auto type) {
    using Record = typename decltype(type)::Type;
    return WriteRecords<Record>(records, op, count, out, error);
  });
}

bool AppendAsked(int nrhs, const mxArray* prhs[], CallError& error) {
  if (nrhs <= IN_MODE) return false;
  if (!mxIsChar(prhs[IN_MODE])) {
    error.Set(kComponent, kBadMode);
    return false;
  }
  const MatlabString mode(prhs[IN_MODE]);
  if (!SameLetters(mode.get(), "append")) error.Set(kComponent, kBadMode);
  return true;
}

// Everything the call holds lives in here, so that it is released before
// the error is raised.
CallError Serve(int op, const mxArray* pathArgument, const mxArray* records, bool append,
                double& written) {
  CallError error;
  WriteProblem problem;
  const std::size_t count = RecordCountOf(records, op, problem);
  if (problem.IsSet()) {
    error.Set(kComponent, ErrorKind{problem.mnemonic.c_str(), "%s"}, problem.text.c_str());
    return error;
  }
  const MatlabString path(pathArgument);
  if (path.HasNulInside() || path.get()[0] == '\0') {
    error.Set(kComponent, kBadPath);
    return error;
  }
  OutputFile output(path.get(), append);
  if (!output.Ok()) {
    SetFileError(error, output);
    return error;
  }
  CallError thrown = RunGuarded(kComponent, [&] {
    CFileBinaryOutStream out(output.File());
    const bool encoded = WriteAll(records, op, count, out, error);
    if (error.IsSet()) return;
    if (!encoded || !out.Flush()) {
      output.WriteFailed();
      SetFileError(error, output);
      return;
    }
    if (!output.Commit()) SetFileError(error, output);
  });
  if (thrown.IsSet()) return thrown;
  written = static_cast<double>(count);
  return error;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)nlhs;
  if (nrhs < IN_MODE || nrhs > IN_END) RaiseCallError(kComponent, kArgumentCount);
  if (const ErrorKind* error = OperationIndexError(prhs[IN_OP])) RaiseCallError(kComponent, *error);
  const int op = ToOperationIndex(prhs[IN_OP]);
  if (op < 0 || op >= kRecordTypeCount) RaiseCallError(kComponent, errors::kUnknownOperation, op);
  if (!mxIsChar(prhs[IN_PATH]) || mxGetM(prhs[IN_PATH]) != 1) RaiseCallError(kComponent, kBadPath);
  CallError error;
  const bool append = AppendAsked(nrhs, prhs, error);
  double written = 0;
  if (!error.IsSet()) error = Serve(op, prhs[IN_PATH], prhs[IN_RECORDS], append, written);
  if (error.IsSet()) error.Raise();
  plhs[0] = mxCreateDoubleScalar(written);
}
