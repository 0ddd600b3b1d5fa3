// VarneskMatlabReadAll: reads the records of one type back to back from a file
// in one call and answers [records, errorText, endOffset], records being a
// 1 x N struct array with the fields of VarneskMatlab's struct for that
// operation. It keeps no file open and uses none of VarneskMatlab's slots.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "mex.h"
#include "mex/guarded.h"
#include "mex/matlab_string.h"
#include "mex/operation_index.h"
#include "mex/operation_table.h"
#include "mex/pending_error.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"

namespace {

enum { IN_OP, IN_PATH, IN_START_OFFSET, IN_MAX_RECORDS, IN_END };
enum { OUT_RECORDS, OUT_ERROR_TEXT, OUT_END_OFFSET };

constexpr const char* kUsage =
    "Expected two to four parameters: [opIndex, path, startOffset, maxRecords].\n";

// Reads records back to back from offset until the file ends exactly after
// a record, maxRecords were read, or a record fails.
class FileRecordSource final : public RecordSource {
 public:
  FileRecordSource(std::FILE* file, std::int64_t offset_, double maxRecords_)
      : offset(offset_),
        maxRecords(maxRecords_),
        fileSize(file_access::PlainFileSize(file)),
        stream(file, &offset, &handlePosition) {}

  bool Next(CSerializableData& record) override {
    if (static_cast<double>(count) >= maxRecords || stream.Position() == fileSize) return false;
    if (!record.Read(stream)) {
      // The failing record's start is where a caller resumes.
      stream.DiscardPosition();
      errorText = stream.GetMessage();
      return false;
    }
    stream.SavePosition();
    ++count;
    return true;
  }

  std::int64_t Offset() const { return offset; }
  const std::string& ErrorText() const { return errorText; }

 private:
  std::int64_t offset;
  double maxRecords;
  std::int64_t fileSize;            // -1: unknown for anything but a plain file
  std::int64_t handlePosition = 0;  // a pipe stands at its start
  CFileBinaryInStream_Continue stream;
  std::int64_t count = 0;
  std::string errorText;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Outcome {
  mxArray* records = nullptr;
  std::string errorText;
  double endOffset = 0;
  bool raise = false;  // the text to raise is pending_error::text
};

// A whole number from 0 to 2^53, or (when infinityAllowed) Inf.
bool IsCount(const mxArray* argument, bool infinityAllowed) {
  if (!mxIsDouble(argument) || mxGetM(argument) != 1 || mxGetN(argument) != 1) return false;
  const double value = *mxGetPr(argument);
  if (infinityAllowed && std::isinf(value) && value > 0) return true;
  return std::isfinite(value) && value >= 0 && value <= 9007199254740992.0 &&
         value == std::floor(value);
}

// An empty source: gives the struct array of no records.
class NoRecords final : public RecordSource {
 public:
  bool Next(CSerializableData&) override { return false; }
};

Outcome Serve(const Operation& operation, const mxArray* pathArgument, double startOffset,
              double maxRecords) {
  Outcome outcome;
  outcome.endOffset = startOffset;
  const MatlabString path(pathArgument);
  std::unique_ptr<std::FILE, FileCloser> file(
      path.HasNulInside() ? nullptr : file_access::OpenForReading(path.get()));
  if (!file) {
    outcome.errorText = std::string("Unable to open ") + path.get();
    NoRecords none;
    outcome.records = operation.readStructArray(none);
    return outcome;
  }
  FileRecordSource source(file.get(), static_cast<std::int64_t>(startOffset), maxRecords);
  outcome.raise = ThrewWhileReading([&] { outcome.records = operation.readStructArray(source); });
  if (!outcome.raise && outcome.records == nullptr) {
    pending_error::SetText("Not enough memory to return the records.\n");
    outcome.raise = true;
  }
  if (outcome.raise) {
    mxDestroyArray(outcome.records);
    outcome.records = nullptr;
    return outcome;
  }
  outcome.errorText = source.ErrorText();
  outcome.endOffset = static_cast<double>(source.Offset());
  return outcome;
}

bool IsCharacterRow(const mxArray* argument) { return mxIsChar(argument) && mxGetM(argument) <= 1; }

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < IN_START_OFFSET || nrhs > IN_END) mexErrMsgTxt(kUsage);
  if (const char* error = OperationIndexError(prhs[IN_OP])) mexErrMsgTxt(error);
  if (!IsCharacterRow(prhs[IN_PATH])) mexErrMsgTxt("The path must be a character row.\n");
  if (nrhs > IN_START_OFFSET && !IsCount(prhs[IN_START_OFFSET], false))
    mexErrMsgTxt("startOffset must be a whole number of bytes, 0 or more.\n");
  if (nrhs > IN_MAX_RECORDS && !IsCount(prhs[IN_MAX_RECORDS], true))
    mexErrMsgTxt("maxRecords must be a whole number, 0 or more, or Inf.\n");
  const int opIndex = ToOperationIndex(prhs[IN_OP]);
  const Operation* operation = FindOperation(opIndex);
  if (operation == nullptr) {
    pending_error::Set(kUnknownOperationFormat, opIndex);
    mexErrMsgTxt(pending_error::text);
  }
  const double startOffset = nrhs > IN_START_OFFSET ? *mxGetPr(prhs[IN_START_OFFSET]) : 0.0;
  const double maxRecords = nrhs > IN_MAX_RECORDS ? *mxGetPr(prhs[IN_MAX_RECORDS]) : HUGE_VAL;

  bool raise = false;
  {
    Outcome outcome = Serve(*operation, prhs[IN_PATH], startOffset, maxRecords);
    raise = outcome.raise;
    if (!raise) {
      plhs[OUT_RECORDS] = outcome.records;
      if (nlhs > OUT_ERROR_TEXT) plhs[OUT_ERROR_TEXT] = mxCreateString(outcome.errorText.c_str());
      if (nlhs > OUT_END_OFFSET) {
        plhs[OUT_END_OFFSET] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[OUT_END_OFFSET]) = outcome.endOffset;
      }
    }
  }
  if (raise) mexErrMsgTxt(pending_error::text);
}
