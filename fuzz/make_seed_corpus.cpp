// Writes the fuzzers' seed corpora: for each operation, its index byte and one
// or two valid records of that operation (the round trip's too); for
// VarneskMatlabReadAll also a start offset of 0 and no record limit. With
// each of the small fills, two records whole and cut where a window ends,
// inside the last value and inside the last record. The argument fuzzer's
// seeds are bytes from a fixed seed: its input is a sequence of choices, not
// a file.
#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "fuzz/fuzz_fills.h"
#include "support/sample_records.h"

namespace {

// Where the first few windows of fills end, counted from the start of the
// file, before size.
std::set<std::size_t> WindowEnds(const FuzzFills& fills, std::size_t size) {
  std::set<std::size_t> ends;
  std::size_t fill = fills.first;
  for (std::size_t end = fill; end < size && ends.size() < 8; end += fill) {
    ends.insert(end);
    fill = std::min(2 * fill, fills.largest);
  }
  return ends;
}

bool WriteSeed(const std::string& path, const std::vector<std::uint8_t>& seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f != nullptr && std::fwrite(seed.data(), seed.size(), 1, f) == 1;
  return f != nullptr && std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string target = argc == 3 ? argv[2] : "";
  if (target != "gateway" && target != "read_all" && target != "round_trip" &&
      target != "arguments") {
    std::fprintf(stderr, "usage: %s FOLDER gateway|read_all|round_trip|arguments\n", argv[0]);
    return 2;
  }
  if (target == "arguments") {
    std::mt19937 random(22);
    for (int k = 0; k < 64; ++k) {
      std::vector<std::uint8_t> seed(64 + 16 * (k % 8));
      for (std::uint8_t& byte : seed) byte = static_cast<std::uint8_t>(random());
      if (!WriteSeed(std::string(argv[1]) + "/seed" + std::to_string(k), seed)) return 1;
    }
    return 0;
  }
  const bool readAll = std::string(argv[2]) == "read_all";
  for (int op = 0; op < kOperationCount; ++op) {
    for (std::size_t fill = 0; fill < kFuzzFillCount; ++fill) {
      std::vector<std::uint8_t> records;
      std::set<std::size_t> cuts;
      for (int copies = 1; copies <= 2; ++copies) {
        const std::vector<std::uint8_t> record = SampleRecord(op, copies - 1);
        records.insert(records.end(), record.begin(), record.end());
        if (fill == 0) cuts.insert(records.size());
      }
      if (fill > 0) {
        const std::size_t size = records.size();
        cuts = WindowEnds(kFuzzFills[fill], size);
        cuts.insert({size, size - 1, size - 3, size / 2 + 1});
      }
      for (std::size_t cut : cuts) {
        std::vector<std::uint8_t> seed = {FuzzSelector(op, fill)};
        if (readAll) seed.insert(seed.end(), {0, 255});
        seed.insert(seed.end(), records.begin(), records.begin() + cut);
        const std::string path = std::string(argv[1]) + "/op" + std::to_string(op) + "-fill" +
                                 std::to_string(fill) + "-" + std::to_string(cut);
        if (!WriteSeed(path, seed)) return 1;
      }
    }
  }
  return 0;
}
