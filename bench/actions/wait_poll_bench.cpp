// What a WaitDecor's poll asks of the tree: the longest rest time of the actions of every child
// whose name matches "Btn*", among 1,000 children of which every tenth runs a Move. Ours:
// CDecor::GetRestActionTimeOf on the parent. fnmatch: fnmatch(3) over the same names and a
// plain maximum of the rest times kept in an array.

#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/move_action.h"
#include "bench/bench_report.h"
#include "decor/library/color.h"

namespace {

constexpr int kChildren = 1000;
constexpr unsigned kMoveMs = 1000000;

std::string ChildName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "Btn%04d", index);
  return name;
}

// The parent with its children, every tenth moving.
struct CScene {
  CColor parent{0, 0, 0, 800, 600, 0xFFFFFFFFu, 1};
  CScene() {
    parent.Start();
    CVariant intact;
    intact.SetString("Intact");
    CMoveAction move(kMoveMs, MakeIntVariant(700), intact, false, false, 1, false, nullptr);
    for (int i = 0; i < kChildren; ++i) {
      auto* child = new CColor(i % 700, 0, 0, 10, 10, 0xFF000000u, 1);
      parent.AddChild(ChildName(i), child);
      child->Start();
      if (i % 10 == 0) child->RunAction(move);
    }
  }
};

void OursRestTime(benchmark::State& state) {
  CScene scene;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.parent.GetRestActionTimeOf("Btn*", kChannelAll));
  }
}

void FnmatchRestTime(benchmark::State& state) {
  std::vector<std::string> names;
  std::vector<unsigned> rests;
  for (int i = 0; i < kChildren; ++i) {
    names.push_back(ChildName(i));
    rests.push_back(i % 10 == 0 ? kMoveMs : 0);
  }
  for (auto _ : state) {
    unsigned longest = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      if (fnmatch("Btn*", names[i].c_str(), 0) == 0) longest = std::max(longest, rests[i]);
    }
    benchmark::DoNotOptimize(longest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/RestTime1000", OursRestTime)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Fnmatch/RestTime1000", FnmatchRestTime)
      ->Unit(benchmark::kMicrosecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n\"Btn*\" over 1,000 children, 10 %% moving, per poll:\n");
  PrintComparisonTable(reporter,
                       {{"longest rest time", "Ours/RestTime1000", "Fnmatch/RestTime1000"}},
                       "fnmatch", 1e3, "microseconds");
  return 0;
}
