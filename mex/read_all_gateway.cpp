// VarneskMatlabReadAll: reads the records of one type back to back from a file
// in one call and answers [records, errorText, endOffset, stopReason], records
// being a 1 x N struct array with the fields of VarneskMatlab's struct for
// that operation. It keeps no file open and uses none of VarneskMatlab's
// slots.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "mex.h"
#include "mex/builders.h"
#include "mex/guarded.h"
#include "mex/matlab_string.h"
#include "mex/operation_index.h"
#include "mex/operation_table.h"
#include "mex/owned_array.h"
#include "mex/pending_error.h"
#include "stream/file_access.h"
#include "stream/file_in_stream.h"

namespace {

constexpr const char* kComponent = "VarneskMatlabReadAll";
constexpr ErrorKind kArgumentCount{
    "argumentCount",
    "Expected two to four parameters: [opIndex, path, startOffset, maxRecords].\n"};
constexpr ErrorKind kBadPath{"badPath", "The path must be a character row.\n"};
constexpr ErrorKind kBadOffset{"badOffset",
                               "startOffset must be a whole number of bytes, 0 or more.\n"};
constexpr ErrorKind kBadMaxRecords{"badMaxRecords",
                                   "maxRecords must be a whole number, 0 or more, or Inf.\n"};

enum { IN_OP, IN_PATH, IN_START_OFFSET, IN_MAX_RECORDS, IN_END };
enum { OUT_RECORDS, OUT_ERROR_TEXT, OUT_END_OFFSET, OUT_STOP_REASON };

// Why reading stopped, as the fourth output says it.
enum class Stop { End, Count, Truncated, Rejected, Open };

const char* StopText(Stop stop) {
  switch (stop) {
    case Stop::End:
      return "end";
    case Stop::Count:
      return "count";
    case Stop::Truncated:
      return "truncated";
    case Stop::Rejected:
      return "rejected";
    case Stop::Open:
      break;
  }
  return "open";
}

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
    if (static_cast<double>(count) >= maxRecords) return Stopped(Stop::Count);
    if (stream.Position() == fileSize) return Stopped(Stop::End);
    const std::int64_t start = stream.Position();
    if (record.Read(stream)) {
      stream.SavePosition();
      ++count;
      return true;
    }
    errorText = stream.GetMessage();
    if (stream.IsOk()) {
      // Resuming goes on past the bytes the rejected record consumed, as
      // "next" does.
      stream.SavePosition();
      return Stopped(Stop::Rejected);
    }
    // The failing record's start is where a caller resumes; an input of
    // unknown length that gave no byte of it ended after the last record.
    stream.DiscardPosition();
    return Stopped(fileSize < 0 && stream.ArrivedUpTo() == start ? Stop::End : Stop::Truncated);
  }

  std::int64_t Offset() const { return offset; }
  const std::string& ErrorText() const { return errorText; }
  Stop StopReason() const { return stop; }

 private:
  bool Stopped(Stop reason) {
    stop = reason;
    return false;
  }

  std::int64_t offset;
  double maxRecords;
  std::int64_t fileSize;            // -1: unknown for anything but a plain file
  std::int64_t handlePosition = 0;  // a pipe stands at its start
  CFileBinaryInStream_Continue stream;
  std::int64_t count = 0;
  std::string errorText;
  Stop stop = Stop::End;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Every output is made inside the guarded work and handed over at the end.
struct Outcome {
  OwnedArray records;
  OwnedArray errorText;
  OwnedArray endOffset;
  OwnedArray stopReason;
  bool raise = false;  // the error to raise is pending
};

void MakeOutputs(Outcome& outcome, const std::string& errorText, double endOffset, Stop stop) {
  outcome.errorText = MakeText(errorText);
  outcome.endOffset = MakeDoubleScalar(endOffset);
  outcome.stopReason = MakeText(StopText(stop));
}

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
  const MatlabString path(pathArgument);
  std::unique_ptr<std::FILE, FileCloser> file(
      path.HasNulInside() ? nullptr : file_access::OpenForReading(path.get()));
  outcome.raise = ThrewWhileReading(kComponent, [&] {
    if (!file) {
      NoRecords none;
      outcome.records = operation.readStructArray(none);
      MakeOutputs(outcome, std::string("Unable to open ") + path.get(), startOffset, Stop::Open);
      return;
    }
    FileRecordSource source(file.get(), static_cast<std::int64_t>(startOffset), maxRecords);
    outcome.records = operation.readStructArray(source);
    MakeOutputs(outcome, source.ErrorText(), static_cast<double>(source.Offset()),
                source.StopReason());
  });
  if (outcome.raise) {
    outcome = Outcome();
    outcome.raise = true;
  }
  return outcome;
}

bool IsCharacterRow(const mxArray* argument) { return mxIsChar(argument) && mxGetM(argument) <= 1; }

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < IN_START_OFFSET || nrhs > IN_END) pending_error::Raise(kComponent, kArgumentCount);
  if (const ErrorKind* error = OperationIndexError(prhs[IN_OP]))
    pending_error::Raise(kComponent, *error);
  if (!IsCharacterRow(prhs[IN_PATH])) pending_error::Raise(kComponent, kBadPath);
  if (nrhs > IN_START_OFFSET && !IsCount(prhs[IN_START_OFFSET], false))
    pending_error::Raise(kComponent, kBadOffset);
  if (nrhs > IN_MAX_RECORDS && !IsCount(prhs[IN_MAX_RECORDS], true))
    pending_error::Raise(kComponent, kBadMaxRecords);
  const int opIndex = ToOperationIndex(prhs[IN_OP]);
  const Operation* operation = FindOperation(opIndex);
  if (operation == nullptr) pending_error::Raise(kComponent, errors::kUnknownOperation, opIndex);
  const double startOffset = nrhs > IN_START_OFFSET ? *mxGetPr(prhs[IN_START_OFFSET]) : 0.0;
  const double maxRecords = nrhs > IN_MAX_RECORDS ? *mxGetPr(prhs[IN_MAX_RECORDS]) : HUGE_VAL;

  bool raise = false;
  {
    Outcome outcome = Serve(*operation, prhs[IN_PATH], startOffset, maxRecords);
    raise = outcome.raise;
    if (!raise) {
      plhs[OUT_RECORDS] = outcome.records.release();
      if (nlhs > OUT_ERROR_TEXT) plhs[OUT_ERROR_TEXT] = outcome.errorText.release();
      if (nlhs > OUT_END_OFFSET) plhs[OUT_END_OFFSET] = outcome.endOffset.release();
      if (nlhs > OUT_STOP_REASON) plhs[OUT_STOP_REASON] = outcome.stopReason.release();
    }
  }
  if (raise) pending_error::Raise();
}
