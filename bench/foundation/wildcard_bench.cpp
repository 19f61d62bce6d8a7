// Names matched against patterns with "*". Ours: MatchWildcard. fnmatch: fnmatch(3) over the same
// texts (none of them holds the other characters it treats as wild).
//
// First the patterns scripts write, with "*" inside or in front (those that only close a pattern
// never reach MatchWildcard), each over a screen's 1,000 names. Then a name of 2n letters "a"
// against "*", n of them and "b", which no name matches: where the answer needs the whole
// pattern tried at every place of the name, as a walk character by character does, the time
// grows with the product of the lengths. Ours alone also at the size of a script doubling a
// string 17 times (n = 131,072), far past where fnmatch takes seconds.

#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/wildcard.h"

namespace {

constexpr const char* kScreenPatterns[] = {"*Icon", "Btn*On", "*_0*", "Menu*Item*9"};
constexpr int kScreenNames = 1000;
constexpr int kLongSizes[] = {512, 2048, 8192};
constexpr int kIssueSize = 131072;

// A screen's names: buttons in two states, menu items, icons.
std::vector<std::string> ScreenNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kScreenNames; ++i) {
    const std::string number = std::to_string(i);
    switch (i % 4) {
      case 0: names.push_back("Btn_" + number + "On"); break;
      case 1: names.push_back("Btn_" + number + "Off"); break;
      case 2: names.push_back("MenuItem_" + number); break;
      default: names.push_back("Icon_" + number); break;
    }
  }
  return names;
}

// Ours as a decor's walk matches a level's children: the pattern analysed once for all names.
void OursScreen(benchmark::State& state) {
  const std::vector<std::string> names = ScreenNames();
  const std::string pattern = kScreenPatterns[state.range(0)];
  for (auto _ : state) {
    const CWildcardPattern matcher(pattern);
    int matched = 0;
    for (const std::string& name : names) matched += matcher.Matches(name);
    benchmark::DoNotOptimize(matched);
  }
}

void FnmatchScreen(benchmark::State& state) {
  const std::vector<std::string> names = ScreenNames();
  const std::string pattern = kScreenPatterns[state.range(0)];
  for (auto _ : state) {
    int matched = 0;
    for (const std::string& name : names) matched += fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
    benchmark::DoNotOptimize(matched);
  }
}

template <class Match>
void LongMatch(benchmark::State& state, Match match) {
  const std::string letters(static_cast<size_t>(state.range(0)), 'a');
  const std::string name = letters + letters;
  const std::string pattern = "*" + letters + "b";
  for (auto _ : state) benchmark::DoNotOptimize(match(pattern, name));
}

bool Ours(const std::string& pattern, const std::string& name) {
  return MatchWildcard(pattern, name);
}

bool Fnmatch(const std::string& pattern, const std::string& name) {
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<CComparisonRow> screenRows, longRows;
  for (int i = 0; i < static_cast<int>(std::size(kScreenPatterns)); ++i) {
    const std::string args = "/" + std::to_string(i);
    benchmark::RegisterBenchmark("Ours/Screen", OursScreen)->Arg(i)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Fnmatch/Screen", FnmatchScreen)
        ->Arg(i)
        ->Unit(benchmark::kMicrosecond);
    screenRows.push_back({std::string("1,000 names ~ ") + kScreenPatterns[i], "Ours/Screen" + args,
                          "Fnmatch/Screen" + args});
  }
  for (int size : kLongSizes) {
    const std::string args = "/" + std::to_string(size);
    benchmark::RegisterBenchmark("Ours/Long", [](benchmark::State& s) { LongMatch(s, Ours); })
        ->Arg(size)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Fnmatch/Long", [](benchmark::State& s) { LongMatch(s, Fnmatch); })
        ->Arg(size)
        ->Unit(benchmark::kMicrosecond);
    longRows.push_back({std::to_string(2 * size) + " a ~ * " + std::to_string(size) + " a b",
                        "Ours/Long" + args, "Fnmatch/Long" + args});
  }
  benchmark::RegisterBenchmark("Ours/Long", [](benchmark::State& s) { LongMatch(s, Ours); })
      ->Arg(kIssueSize)
      ->Unit(benchmark::kMicrosecond);
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThe patterns scripts write, over a screen's 1,000 names:\n");
  PrintComparisonTable(reporter, screenRows, "fnmatch", 1e3, "microseconds");
  std::printf("\nA long name against a long pattern that it does not match:\n");
  PrintComparisonTable(reporter, longRows, "fnmatch", 1e3, "microseconds");
  // Linear growth keeps the time per byte: 1x.
  const auto perByte = [&](int size) {
    return reporter.Nanoseconds("Ours/Long/" + std::to_string(size)) / (3.0 * size);
  };
  if (perByte(kLongSizes[0]) > 0 && perByte(kIssueSize) > 0) {
    std::printf("ours per byte at n = %d / at n = %d: %.2fx (linear: 1x); at n = %d: %.3f ms\n",
                kIssueSize, kLongSizes[0], perByte(kIssueSize) / perByte(kLongSizes[0]), kIssueSize,
                reporter.Nanoseconds("Ours/Long/" + std::to_string(kIssueSize)) / 1e6);
  }
  benchmark::Shutdown();
  return 0;
}
