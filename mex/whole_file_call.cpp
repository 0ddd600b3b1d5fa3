#include "mex/whole_file_call.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "mex/field_sink.h"
#include "mex/file_record_source.h"
#include "mex/guarded.h"
#include "mex/matlab_string.h"
#include "mex/pending_error.h"
#include "stream/file_access.h"

namespace {

enum { OUT_RESULT, OUT_ERROR_TEXT, OUT_END_OFFSET, OUT_STOP_REASON, OUT_END };

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// An empty source: gives the result for no records.
class NoRecords final : public RecordSource {
 public:
  bool Next(CSerializableData&) override { return false; }
  std::int64_t RecordStart() const override { return 0; }
  void ReadAgain(bool, double) override {}
};

// Every output is made inside the guarded work and handed over at the end.
struct Outcome {
  OwnedArray outputs[OUT_END];
  bool raise = false;  // the error to raise is pending
};

void MakeReplyOutputs(Outcome& outcome, const std::string& errorText, double endOffset, Stop stop) {
  outcome.outputs[OUT_ERROR_TEXT] = MakeText(errorText);
  outcome.outputs[OUT_END_OFFSET] = MakeDoubleScalar(endOffset);
  outcome.outputs[OUT_STOP_REASON] = MakeText(StopText(stop));
}

Outcome Serve(const char* component, const FileRequest& request, WholeFileReader read, bool skim) {
  Outcome outcome;
  const MatlabString path(request.path);
  std::unique_ptr<std::FILE, FileCloser> file(
      path.HasNulInside() ? nullptr : file_access::OpenForReading(path.get()));
  outcome.raise = ThrewWhileReading(component, [&] {
    if (!file) {
      NoRecords none;
      outcome.outputs[OUT_RESULT] = read(request, none);
      MakeReplyOutputs(outcome, std::string("Unable to open ") + path.get(), request.startOffset,
                       Stop::Open);
      return;
    }
    FileRecordSource source(file.get(), static_cast<std::int64_t>(request.startOffset),
                            request.maxRecords, skim);
    outcome.outputs[OUT_RESULT] = read(request, source);
    MakeReplyOutputs(outcome, source.ErrorText(), static_cast<double>(source.Offset()),
                     source.StopReason());
  });
  if (outcome.raise) {
    outcome = Outcome();
    outcome.raise = true;
  }
  return outcome;
}

}  // namespace

void ServeWholeFile(const char* component, const FileRequest& request, WholeFileReader read,
                    bool skim, int nlhs, mxArray* plhs[]) {
  bool raise = false;
  {
    Outcome outcome = Serve(component, request, read, skim);
    raise = outcome.raise;
    if (!raise) {
      for (int k = 0; k < OUT_END && (k == 0 || k < nlhs); ++k)
        plhs[k] = outcome.outputs[k].release();
    }
  }
  if (raise) pending_error::Raise();
}
