// What a frame of a busy screen costs the action channels: 5,000 decors each running a Move, a
// Zoom and an Opaque tween of 10 s (one easing), ticked for 1,000 frames of 10 ms. Ours: the
// parent's CDecor::Tick, which steps every child's slots. Struct of arrays: the same eased
// positions, scales and opacities computed into plain arrays by one loop a frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "actions/move_action.h"
#include "actions/tween_actions.h"
#include "bench/bench_report.h"
#include "decor/library/color.h"
#include "decor/library/opaque_action.h"
#include "foundation/easing.h"

namespace {

constexpr int kDecors = 5000;
constexpr int kFrames = 1000;
constexpr unsigned kFrameMs = 10;
constexpr unsigned kTweenMs = kFrames * kFrameMs;
constexpr int kSize = 10;
constexpr int kTargetX = 700;
constexpr int kTargetY = 500;
constexpr int kTargetSize = 20;
constexpr double kTargetAlpha = 0.5;
const EaseFunction kEase = easing::AccDec2;

// The parent with its children, all at rest until the run begins.
struct CScene {
  CColor parent{0, 0, 0, 800, 600, 0xFFFFFFFFu, 1};
  std::vector<CDecor*> children;
  CScene() {
    parent.Start();
    for (int i = 0; i < kDecors; ++i) {
      auto* child = new CColor(i % 700, i % 500, 0, kSize, kSize, 0xFF000000u, 1);
      parent.AddChild("d" + std::to_string(i), child);
      child->Start();
      children.push_back(child);
    }
  }
  // Puts every child back in place and starts its three tweens.
  void Restart() {
    CMoveAction move(kTweenMs, MakeIntVariant(kTargetX), MakeIntVariant(kTargetY), false, false,
                     1, false, kEase);
    CZoomAction zoom(kTweenMs, MakeIntVariant(kTargetSize), MakeIntVariant(kTargetSize), false,
                     false, kEase);
    COpaqueAction fade(kTweenMs, kTargetAlpha, false, kEase);
    for (size_t i = 0; i < children.size(); ++i) {
      CDecor& child = *children[i];
      child.SetPosition(static_cast<double>(i % 700), static_cast<double>(i % 500));
      child.SetScale(1.0, 1.0);
      child.SetOpacity(1.0);
      child.RunAction(move);
      child.RunAction(zoom);
      child.RunAction(fade);
    }
  }
};

void OursFrames(benchmark::State& state) {
  CScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Restart();
    state.ResumeTiming();
    for (int frame = 0; frame < kFrames; ++frame) scene.parent.Tick(kFrameMs);
  }
  benchmark::DoNotOptimize(scene.children.front()->GetOpacity());
}

// Each tween's start and end values, its elapsed time and its current value, by field.
struct CTweenArrays {
  std::vector<double> startX, startY, x, y, scale, alpha;
  std::vector<unsigned> elapsed;
  CTweenArrays() {
    for (int i = 0; i < kDecors; ++i) {
      startX.push_back(i % 700);
      startY.push_back(i % 500);
    }
    x = startX;
    y = startY;
    scale.assign(kDecors, 1.0);
    alpha.assign(kDecors, 1.0);
    elapsed.assign(kDecors, 0);
  }
  void Frame(unsigned ms) {
    const double targetScale = static_cast<double>(kTargetSize) / kSize;
    for (size_t i = 0; i < elapsed.size(); ++i) {
      elapsed[i] = std::min(elapsed[i] + ms, kTweenMs);
      const double p = kEase(static_cast<double>(elapsed[i]) / kTweenMs);
      x[i] = startX[i] + (kTargetX - startX[i]) * p;
      y[i] = startY[i] + (kTargetY - startY[i]) * p;
      scale[i] = 1.0 + (targetScale - 1.0) * p;
      alpha[i] = 1.0 + (kTargetAlpha - 1.0) * p;
    }
  }
};

void ArraysFrames(benchmark::State& state) {
  CTweenArrays arrays;
  for (auto _ : state) {
    std::fill(arrays.elapsed.begin(), arrays.elapsed.end(), 0u);
    for (int frame = 0; frame < kFrames; ++frame) arrays.Frame(kFrameMs);
    benchmark::DoNotOptimize(arrays.alpha.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/TweenFrames", OursFrames)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("Arrays/TweenFrames", ArraysFrames)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n5,000 decors, each with a Move, a Zoom and an Opaque tween, per frame:\n");
  // An iteration is 1,000 frames: nanoseconds per iteration / 1e9 = milliseconds per frame.
  PrintComparisonTable(reporter,
                       {{"three tweens a decor", "Ours/TweenFrames/iterations:3",
                         "Arrays/TweenFrames/iterations:3"}},
                       "arrays", 1e9, "milliseconds");
  return 0;
}
