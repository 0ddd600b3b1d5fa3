// Writes the fuzzers' seed corpora: for each operation, its index byte and one
// or two valid records of that operation (the round trip's too); for
// VarneskMatlabReadAll also a start offset of 0 and no record limit. The
// argument fuzzer's seeds are bytes from a fixed seed: its input is a
// sequence of choices, not a file.
#include <cstdio>
#include <random>
#include <string>

#include "support/sample_records.h"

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
      const std::string path = std::string(argv[1]) + "/seed" + std::to_string(k);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr || std::fwrite(seed.data(), seed.size(), 1, f) != 1) return 1;
      std::fclose(f);
    }
    return 0;
  }
  const bool readAll = std::string(argv[2]) == "read_all";
  for (int op = 0; op < kOperationCount; ++op) {
    for (int copies = 1; copies <= 2; ++copies) {
      std::vector<std::uint8_t> seed = {static_cast<std::uint8_t>(op)};
      if (readAll) seed.insert(seed.end(), {0, 255});
      for (int c = 0; c < copies; ++c) {
        const std::vector<std::uint8_t> record = SampleRecord(op);
        seed.insert(seed.end(), record.begin(), record.end());
      }
      const std::string path =
          std::string(argv[1]) + "/op" + std::to_string(op) + "-x" + std::to_string(copies);
      std::FILE* f = std::fopen(path.c_str(), "wb");
      if (f == nullptr || std::fwrite(seed.data(), seed.size(), 1, f) != 1) return 1;
      std::fclose(f);
    }
  }
  return 0;
}
