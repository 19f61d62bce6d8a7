// LZSS expansion of pack-archive members beside zlib's inflate of the same payload, and the
// small-object pool beside glibc malloc on mixes of 16- to 60-byte allocations. After Google
// Benchmark's own table the program prints, for each pair, our figure, the comparator's and their
// ratio.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/lzss.h"
#include "foundation/memory_pool.h"

namespace {

// A script-like text of 1 MiB: repeated keywords and names with varying numbers, and some noise.
const std::string& Payload() {
  // A function-local static is built on the first call and shared by later ones, so both codecs
  // work on the same text and its making is done once per process.
  static const std::string payload = [] {
    // The fixed seed gives the same text on every run, which keeps the stored sizes and times
    // comparable between runs.
    std::mt19937 random(7);
    const char* words[] = {"CreateImage", "Move",   "Wait",          "Text",      "\"Title.png\"",
                           "x:",          "y:",     "OnButton_Down", "time:",     "{",
                           "}",           "PlaySE", "Voice",         "// comment"};
    std::string text;
    while (text.size() < (1u << 20)) {
      for (int i = 0; i < 6; ++i) {
        // The 14 must equal the number of entries in words; a larger divisor would read past the
        // array.
        text += words[random() % 14];
        text += ' ';
        text += std::to_string(random() % 800);
        text += ' ';
      }
      text += "\r\n";
    }
    // The loop stops only after a whole line, so the text can run past 1 MiB; this cuts it to
    // exactly 1,048,576 bytes.
    text.resize(1u << 20);
    return text;
  }();
  return payload;
}

const std::string& LzssPayload() {
  // Both benchmarks fetch their packed data ahead of the timed loop, so compression never counts
  // in the figures.
  static const std::string packed = LzssEncode(Payload().data(), Payload().size());
  return packed;
}

const std::vector<Bytef>& ZlibPayload() {
  static const std::vector<Bytef> packed = [] {
    // compressBound gives the worst-case size. compress2 takes size as the room in out and
    // overwrites it with the length written, to which out is then cut.
    uLongf size = compressBound(Payload().size());
    std::vector<Bytef> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(Payload().data()),
                  Payload().size(), Z_DEFAULT_COMPRESSION) != Z_OK)
      std::abort();
    out.resize(size);
    return out;
  }();
  return packed;
}

void LzssExpand(benchmark::State& state) {
  const std::string& packed = LzssPayload();
  std::vector<char> out(Payload().size());
  for (auto _ : state) {
    if (LzssDecode(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), out.data(),
                   out.size()) != kLzssDone)
      state.SkipWithError("expansion failed");
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts expanded bytes, not packed ones, so it compares fairly with zlib's although
  // the two packed sizes differ.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  state.counters["stored"] = double(packed.size());
}

void ZlibInflate(benchmark::State& state) {
  const std::vector<Bytef>& packed = ZlibPayload();
  std::vector<Bytef> out(Payload().size());
  for (auto _ : state) {
    // uncompress reads size as the room available and replaces it with the length produced, so it
    // is set again for each iteration.
    uLongf size = out.size();
    if (uncompress(out.data(), &size, packed.data(), packed.size()) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
  state.counters["stored"] = double(packed.size());
}

// One round: 512 objects of mixed small sizes, each touched, freed odd ones first, then even ones.
constexpr size_t kSizes[] = {16, 24, 60, 32, 20, 48, 40, 56};
// A multiple of the eight sizes: each occurs 64 times a round, 64 * 296 = 18,944 bytes requested
// in all.
constexpr int kRound = 512;

// The allocator's calls come in as template parameters, so the compiler can inline the lambdas and
// both sides run the same loop. Each benchmark thread has its own objects.
template <typename Allocate, typename Free>
void AllocationMix(benchmark::State& state, Allocate allocate, Free release) {
  std::vector<void*> objects(kRound);
  for (auto _ : state) {
    for (int i = 0; i < kRound; ++i) {
      objects[i] = allocate(kSizes[i % 8]);
      static_cast<char*>(objects[i])[0] = char(i);
    }
    // Odd indices hold the 24, 32, 48 and 56 byte objects; freeing them first leaves the 256
    // others live, so memory does not come back in plain allocation order.
    for (int i = 1; i < kRound; i += 2) release(objects[i]);
    for (int i = 0; i < kRound; i += 2) release(objects[i]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRound);
}

CSmallObjectPool& BenchPool() {
  // One node stays allocated so the block is not given back between rounds.
  static CSmallObjectPool pool;
  // Initialised once even when four threads arrive together, and after the pool it draws from.
  static void* keep = pool.Allocate(1);
  benchmark::DoNotOptimize(keep);
  return pool;
}

void PoolMix(benchmark::State& state) {
  // All threads of a run share this one pool, so the four-thread row includes what sharing costs.
  CSmallObjectPool& pool = BenchPool();
  AllocationMix(
      state, [&pool](size_t size) { return pool.Allocate(size); },
      [&pool](void* p) { pool.Free(p); });
}

void MallocMix(benchmark::State& state) {
  AllocationMix(
      state, [](size_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

BENCHMARK(LzssExpand);
BENCHMARK(ZlibInflate);
// Threads and UseRealTime add to the reported name, as in "PoolMix/real_time/threads:4"; the rows
// in main look results up by these exact names, so change both together.
BENCHMARK(PoolMix)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MallocMix)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nLZSS expansion beside zlib's inflate of the same payload:\n");
  // Times are kept in nanoseconds; 1e3 turns them into the microseconds named beside it, 250,000
  // ns becoming 250.
  PrintComparisonTable(reporter, {{"expand 1 MiB of script text", "LzssExpand", "ZlibInflate"}},
                       "zlib", 1e3, "microseconds");
  std::printf("\nThe small-object pool beside glibc malloc:\n");
  PrintComparisonTable(reporter,
                       {{"512 small objects, 1 thread", "PoolMix/real_time/threads:1",
                         "MallocMix/real_time/threads:1"},
                        {"512 small objects, 4 threads", "PoolMix/real_time/threads:4",
                         "MallocMix/real_time/threads:4"}},
                       "glibc", 1e3, "microseconds");
  benchmark::Shutdown();
  return 0;
}
