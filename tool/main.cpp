// varnesk: the record files of the scanning system from the command line,
// on the same core as the MATLAB module. `info` sums up the records of one
// type, `dump` prints them as JSON or CSV lines as it reads them.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "records/file_record_source.h"
#include "stream/file_access.h"
#include "tool/info_report.h"
#include "tool/output.h"
#include "tool/tool_operations.h"

namespace {

constexpr int kExitRecordFailed = 1;
constexpr int kExitUsage = 2;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

struct Options {
  int op = -1;
  std::string path;
  std::string format = "jsonl";
  std::int64_t start = 0;
  std::int64_t max = -1;  // all
};

std::string OperationList() {
  std::string list;
  for (int op = 0; op < kRecordTypeCount; ++op)
    list += "  " + std::to_string(op) + "  " + FindToolOperation(op)->name + "\n";
  return list;
}

OpenFile Open(const std::string& path) {
  OpenFile file(file_access::OpenForReading(path.c_str()));
  if (!file)
    std::fprintf(stderr, "varnesk: cannot open %s: %s\n", path.c_str(),
                 file_access::LastErrorText().c_str());
  return file;
}

// A reader that left the pipe ends the output cleanly; any other failed
// write is an error.
int OutputEnded(const Output& out) {
  if (out.Error() == EPIPE) return 0;
  std::fprintf(stderr, "varnesk: cannot write the output: %s\n", std::strerror(out.Error()));
  return kExitRecordFailed;
}

int Info(const Options& options) {
  const OpenFile file = Open(options.path);
  if (!file) return kExitRecordFailed;
  const ToolOperation& operation = *FindToolOperation(options.op);
  FileRecordSource source(file.get(), options.start, HUGE_VAL, true);
  Summary summary;
  operation.summarize(source, summary);
  Output out(stdout);
  const InfoSubject subject{options.path, options.op, &operation,
                            file_access::PlainFileSize(file.get()), options.start};
  WriteInfoReport(out, subject, summary, source);
  return out.Flush() ? 0 : OutputEnded(out);
}

int Dump(const Options& options) {
  const OpenFile file = Open(options.path);
  if (!file) return kExitRecordFailed;
  const DumpFormat format = options.format == "csv" ? DumpFormat::Csv : DumpFormat::JsonLines;
  FileRecordSource source(file.get(), options.start,
                          options.max < 0 ? HUGE_VAL : static_cast<double>(options.max));
  Output out(stdout);
  const std::int64_t count = FindToolOperation(options.op)->dump(source, out, format);
  if (!out.Flush()) return OutputEnded(out);
  if (source.StopReason() == Stop::Truncated || source.StopReason() == Stop::Rejected) {
    const std::string& text = source.ErrorText();
    std::fprintf(stderr, "varnesk: record %lld at offset %lld: %s\n",
                 static_cast<long long>(count + 1), static_cast<long long>(source.RecordStart()),
                 text.empty() ? "rejected, not a valid record of this type" : text.c_str());
    return kExitRecordFailed;
  }
  return 0;
}

void AddFileOptions(CLI::App& command, Options& options) {
  command.add_option("--op", options.op, "the operation index: which record type to read")
      ->required();
  command.add_option("FILE", options.path, "the record file")->required();
  command.add_option("--start", options.start, "the offset of the first record (default 0)")
      ->check(CLI::NonNegativeNumber);
}

}  // namespace

int main(int argc, char** argv) {
  file_access::ReportBrokenPipesAsWriteErrors();
  CLI::App app{"Reads the record files of the scanning system.", "varnesk"};
  app.footer("Operations:\n" + OperationList());
  app.set_version_flag("--version", std::string("varnesk ") + VARNESK_VERSION);
  app.require_subcommand(1);
  Options options;
  CLI::App* info = app.add_subcommand(
      "info", "Counts the records of one type read back to back and sums them up.");
  AddFileOptions(*info, options);
  CLI::App* dump = app.add_subcommand("dump", "Prints the records, one line each.");
  AddFileOptions(*dump, options);
  dump->add_option("--format", options.format,
                   "jsonl: one JSON object per record with the MATLAB struct's fields; csv: the "
                   "scalar and text fields and the sizes of the arrays")
      ->check(CLI::IsMember({"jsonl", "csv"}));
  dump->add_option("--max", options.max, "read at most this many records")
      ->check(CLI::NonNegativeNumber);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "varnesk: %s\n\n%s", e.what(), app.help().c_str());
    return kExitUsage;
  }
  if (FindToolOperation(options.op) == nullptr) {
    std::fprintf(stderr, "varnesk: unknown operation %d\nOperations:\n%s", options.op,
                 OperationList().c_str());
    return kExitUsage;
  }
  return info->parsed() ? Info(options) : Dump(options);
}
