// Decode plus build of every operation through the test host, in records and
// bytes per second; a whole file read into columns and indexed, and a file of
// large images indexed, against one plain read of the same bytes; and the image conversion against
// a plain copy of the same pixels. Figures only: nothing here passes or fails on speed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "columns/fill_in_ranges.h"
#include "host.h"
#include "mex/field_sink.h"
#include "mex/whole_file_readers.h"
#include "support/mex_call.h"
#include "support/sample_records.h"
#include "support/temp_file.h"

namespace {

// A file of `count` copies of one operation's record: each iteration opens it
// (which reads the first record) and walks the rest with "next".
void WalkFile(benchmark::State& state, int op, const std::vector<std::uint8_t>& record, int count) {
  TempDir dir;
  std::vector<std::uint8_t> file;
  for (int i = 0; i < count; ++i) file.insert(file.end(), record.begin(), record.end());
  const std::string open = "0 " + dir.Write("bench.bin", file);
  for (auto _ : state) {
    MexReply first = CallMex(op, open);
    benchmark::DoNotOptimize(first.record.get());
    for (int i = 1; i < count; ++i) {
      MexReply reply = CallMex(op, "0 next");
      benchmark::DoNotOptimize(reply.record.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(record.size()));
}

std::vector<std::uint8_t> DatasetOfTheBenchmark() {
  CDatasetReal d;
  d.sampleCount = 96;
  for (int i = 0; i < 96; ++i) d.samples[i] = static_cast<std::int16_t>(i * 7);
  d.temperatureCount = 3;
  return Encode(d);
}

std::vector<std::uint8_t> LargeScanLine() {
  CScanChannelLine line;
  line.datasets.resize(1000);
  for (CScanChannel& c : line.datasets) {
    c.sampleCount = 999;
    for (int i = 0; i < 999; ++i) c.samples[i] = static_cast<std::int16_t>(i);
  }
  return Encode(line);
}

std::vector<std::uint8_t> LargeFatResult(int side) {
  return Encode(SampleResult<CFatAnalysisResult>(1, side, side));
}

void BM_Dataset(benchmark::State& state) { WalkFile(state, 0, DatasetOfTheBenchmark(), 20000); }
void BM_SampleRecord(benchmark::State& state) {
  const int op = static_cast<int>(state.range(0));
  WalkFile(state, op, SampleRecord(op), 1000);
}
void BM_LargeScanLine(benchmark::State& state) { WalkFile(state, 2, LargeScanLine(), 4); }
void BM_FatResult2048(benchmark::State& state) { WalkFile(state, 6, LargeFatResult(2048), 2); }

vigra::BasicImage<float> BenchImage(int side) {
  vigra::BasicImage<float> image(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image[y][x] = static_cast<float>(x ^ y);
  return image;
}

void BM_ImageConversion(benchmark::State& state) {
  const auto image = BenchImage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ArrayPtr m(MakeFloatImageMatrix(image));
    benchmark::DoNotOptimize(m.get());
  }
  state.SetBytesProcessed(state.iterations() * image.width() * image.height() *
                          static_cast<std::int64_t>(sizeof(float)));
}

// The floor of the conversion: the same pixels copied, not transposed or
// widened, into a buffer as large as the matrix.
void BM_PlainCopy(benchmark::State& state) {
  const auto image = BenchImage(static_cast<int>(state.range(0)));
  const std::size_t pixels = static_cast<std::size_t>(image.width()) * image.height();
  for (auto _ : state) {
    ArrayPtr m(mxCreateDoubleMatrix(image.height(), image.width(), mxREAL));
    std::memcpy(mxGetPr(m.get()), image.data(), pixels * sizeof(float));
    benchmark::DoNotOptimize(m.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pixels * sizeof(float)));
}

// A file of count copies of one record, read whole.
class RecordFile {
 public:
  RecordFile(const std::vector<std::uint8_t>& record, int count_) : count(count_) {
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < count; ++k) bytes.insert(bytes.end(), record.begin(), record.end());
    path = dir.Write("records.bin", bytes);
    size = static_cast<std::int64_t>(bytes.size());
  }
  int count;
  TempDir dir;
  std::string path;
  std::int64_t size = 0;
};

// 100000 datasets of the benchmark.
RecordFile DatasetFile() { return RecordFile(DatasetOfTheBenchmark(), 100000); }
// 64 fat results of 512 x 512 pixels: 1 MiB of pixels after each header.
RecordFile FatResultFile() { return RecordFile(LargeFatResult(512), 64); }

// One whole-file call through the test host, the way the entry points make it.
void ServeFile(benchmark::State& state, const RecordFile& file, int op, WholeFileReader reader,
               bool skim, bool native) {
  for (auto _ : state) {
    ArrayPtr arguments[] = {ArrayPtr(DoubleScalar(op)),
                            ArrayPtr(mxCreateString(file.path.c_str()))};
    const mxArray* prhs[] = {arguments[0].get(), arguments[1].get()};
    FileRequest request = CheckFileRequest("bench", kNoOptions, 2, prhs);
    request.native = native;
    mxArray* plhs[1] = {nullptr};
    ServeWholeFile("bench", request, reader, skim, 1, plhs);
    ArrayPtr result(plhs[0]);
    benchmark::DoNotOptimize(result.get());
  }
  state.SetBytesProcessed(state.iterations() * file.size);
  state.SetItemsProcessed(state.iterations() * file.count);
}

void BM_ColumnsDatasets(benchmark::State& state) {
  ServeFile(state, DatasetFile(), 0, ReadColumns, true, false);
}
void BM_ColumnsDatasetsNative(benchmark::State& state) {
  ServeFile(state, DatasetFile(), 0, ReadColumns, true, true);
}
// The same on at most range(0) threads, any file of 1 MiB a thread or more
// split (range(1): native).
void BM_ColumnsDatasetsThreads(benchmark::State& state) {
  const FillThreads before = FillThreadsNow();
  FillThreads threads = before;
  threads.most = static_cast<std::size_t>(state.range(0));
  threads.leastBytes = std::int64_t{1} << 20;
  SetFillThreads(threads);
  ServeFile(state, DatasetFile(), 0, ReadColumns, true, state.range(1) != 0);
  SetFillThreads(before);
}
void BM_IndexDatasets(benchmark::State& state) {
  ServeFile(state, DatasetFile(), 0, ReadIndex, true, false);
}
// The index skips the images without fetching them: it may pass the floor.
void BM_IndexFatResults(benchmark::State& state) {
  ServeFile(state, FatResultFile(), 6, ReadIndex, true, false);
}

// The floor of any reader: the same file's bytes in one read.
void PlainRead(benchmark::State& state, const RecordFile& file) {
  std::vector<char> buffer(static_cast<std::size_t>(file.size));
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(state.iterations() * file.size);
  state.SetItemsProcessed(state.iterations() * file.count);
}
void BM_PlainReadDatasets(benchmark::State& state) { PlainRead(state, DatasetFile()); }

// The floor of a columns read: the plain read, then columns of the same
// shapes made by the host and filled from bytes at fixed places (no
// decoding, no checks, one thread), as bench/octave/columns_floor_mex.cpp
// does in Octave. What any reader pays for fresh arrays of that size.
template <typename Sample>
void ColumnsFloor(benchmark::State& state, mxClassID sampleClass) {
  const RecordFile file = DatasetFile();
  const std::vector<std::uint8_t> record = DatasetOfTheBenchmark();
  const std::size_t bytesPerRecord = record.size();
  const std::size_t n = static_cast<std::size_t>(file.count);
  std::vector<unsigned char> buffer(static_cast<std::size_t>(file.size));
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    const mwSize dims[] = {static_cast<mwSize>(n), 96};
    ArrayPtr e(mxCreateUninitNumericArray(2, dims, sampleClass, mxREAL));
    ArrayPtr time(mxCreateUninitNumericArray(1, dims, mxDOUBLE_CLASS, mxREAL));
    ArrayPtr temperature(mxCreateUninitNumericArray(1, dims, mxDOUBLE_CLASS, mxREAL));
    Sample* out = static_cast<Sample*>(mxGetData(e.get()));
    double* times = mxGetPr(time.get());
    double* temperatures = mxGetPr(temperature.get());
    for (std::size_t k = 0; k < n && got == buffer.size(); ++k) {
      const unsigned char* r = buffer.data() + k * bytesPerRecord;
      for (std::size_t j = 0; j < 96; ++j) {
        std::int16_t v;
        std::memcpy(&v, r + 8 + 2 * j, 2);
        out[k + j * n] = static_cast<Sample>(v);
      }
      std::int16_t t;
      std::memcpy(&t, r + 8 + 192 + 2, 2);
      temperatures[k] = t * 0.01;
      std::int64_t s;
      std::memcpy(&s, r + 8 + 192 + 2 + 6, 8);
      times[k] = static_cast<double>(s);
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * file.size);
  state.SetItemsProcessed(state.iterations() * file.count);
}
void BM_ColumnsFloorDatasets(benchmark::State& state) {
  ColumnsFloor<double>(state, mxDOUBLE_CLASS);
}
void BM_ColumnsFloorDatasetsNative(benchmark::State& state) {
  ColumnsFloor<std::int16_t>(state, mxINT16_CLASS);
}
void BM_PlainReadFatResults(benchmark::State& state) { PlainRead(state, FatResultFile()); }

}  // namespace

// Wall time: the columns may be filled on several threads.
BENCHMARK(BM_ColumnsDatasets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnsDatasetsNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnsDatasetsThreads)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"threads", "native"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ColumnsFloorDatasets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnsFloorDatasetsNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexDatasets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadDatasets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexFatResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadFatResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleRecord)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeScanLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FatResult2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageConversion)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopy)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

// The host's uninitialised arrays as MATLAB's: not written before the module
// fills them.
int main(int argc, char** argv) {
  host::FillUninitialised(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
