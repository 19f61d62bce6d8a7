// Replays seed inputs through a fuzz target without libFuzzer, for the test builds: every file
// named on the command line, and every file below every folder named, goes once to
// LLVMFuzzerTestOneInput in name order, each in a buffer of its exact size so the sanitizers see
// any read past its end. A crash or a sanitizer report fails the test; the file being replayed
// is named first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The files named, and the files below the folders named; empty after reporting a missing one.
std::vector<fs::path> Seeds(int argc, char** argv) {
  std::vector<fs::path> seeds;
  for (int i = 1; i < argc; ++i) {
    const fs::path named = argv[i];
    if (fs::is_regular_file(named)) {
      seeds.push_back(named);
    } else if (fs::is_directory(named)) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(named)) {
        if (entry.is_regular_file()) seeds.push_back(entry.path());
      }
    } else {
      std::fprintf(stderr, "no seed file or folder %s\n", named.c_str());
      return {};
    }
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  const std::vector<fs::path> seeds = Seeds(argc, argv);
  if (seeds.empty()) {
    std::fprintf(stderr, "usage: %s SEED_FILE_OR_FOLDER... (at least one seed)\n", argv[0]);
    return 2;
  }
  for (const fs::path& seed : seeds) {
    std::ifstream file(seed, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", seed.c_str());
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replaying %s\n", seed.c_str());
    const auto input = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
  }
  std::printf("%zu seeds replayed\n", seeds.size());
  return 0;
}
