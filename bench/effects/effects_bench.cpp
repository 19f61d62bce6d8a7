// Every screen transition over a sweep of progress values on an 800 x 600 picture, and the box,
// tent and quadratic blurs (horizontal then vertical pass) at radius 1, 4, 16 and 32 beside
// pixman's separable convolution with the same weights. Our own full-frame alpha blend
// (BlitNormalAlpha of an 800 x 600 picture, its fastest of three places in the run) is the
// yardstick of both: after Google Benchmark's own table the program prints, per transition, its
// slowest progress of the sweep against the alpha blend (and the 4 ms frame budget); per blur,
// our figure, pixman's and their ratio; and the blurs against the alpha blend. Every row is one
// thread's computing, so the figures are processor time (run it pinned to one core).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/math2d.h"
#include "raster/blit_kernels.h"
#include "raster/blur.h"
#include "raster/draw_image.h"
#include "raster/surface.h"
#include "raster/transition_renderer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kFrameBudgetNs = 4.0e6;

void MakePicture(CSurface& surface, bool alpha) {
  surface.Create(kWidth, kHeight);
  std::mt19937 random(11);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t c = 0xFF000000u | static_cast<std::uint32_t>((x * 3) & 0xFF) << 16 |
                        static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 | (random() & 0xFF);
      if (alpha) c = (c & 0xFFFFFF) | (random() % 4 == 0 ? 0u : 0xFF000000u);
      surface.GetRow(y)[x] = c;
    }
  surface.SetHasAlpha(alpha);
}

// The progress values every transition is timed at: both ends' neighbourhoods and the middle.
constexpr double kProgressSweep[] = {0.02, 0.1, 0.25, 0.5, 0.75, 0.9, 0.98};
// Each point of the sweep runs for this long (seconds); the run's name carries it.
constexpr double kSweepMinTime = 0.05;

void Transition(benchmark::State& state, const CTransitionEntry* entry, double progress) {
  CSurface src;
  CSurface dst;
  MakePicture(src, false);
  dst.CreateFilled(kWidth, kHeight, 0xFF000000u);
  CTransform2D transform;
  CTransitionRenderer renderer(1234);
  for (auto _ : state) {
    (renderer.*entry->function)(dst, transform, &src, nullptr, nullptr, progress, 1, false, kNoTint,
                                255);
    benchmark::DoNotOptimize(dst.GetPixels());
  }
}

// The registered name of one point of the sweep, and (with the minimum time Google Benchmark
// appends) the name its runs are reported under.
std::string TransitionRun(const CTransitionEntry& entry, double progress, bool reported) {
  char name[128];
  std::snprintf(name, sizeof name, "Transition/%s/%.2f", entry.name, progress);
  std::string run = name;
  if (reported) {
    std::snprintf(name, sizeof name, "/min_time:%0.3f", kSweepMinTime);
    run += name;
  }
  return run;
}

// The yardstick: a picture with alpha (a quarter of its pixels transparent) alpha-blended over
// the whole frame.
void AlphaBlend(benchmark::State& state) {
  CSurface src;
  CSurface dst;
  MakePicture(src, true);
  dst.CreateFilled(kWidth, kHeight, 0xFF000000u);
  for (auto _ : state) {
    BlitNormalAlpha(dst, 0, 0, src, nullptr, nullptr);
    benchmark::DoNotOptimize(dst.GetPixels());
  }
}
constexpr const char* kAlphaBlendRun = "AlphaBlend/800x600";

using BlurFunction = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*, int, bool);

struct SBlurKind {
  const char* name;
  BlurFunction horizontal;
  BlurFunction vertical;
  int weightPower;  // 0 box, 1 tent, 2 quadratic
};

const SBlurKind kBlurKinds[] = {{"Box", &BlurBoxH, &BlurBoxV, 0},
                                {"Tent", &BlurTentH, &BlurTentV, 1},
                                {"Quadratic", &BlurQuadraticH, &BlurQuadraticV, 2}};

void Blur(benchmark::State& state, const SBlurKind* kind, int radius) {
  CSurface src, middle, dst;
  MakePicture(src, true);
  middle.CreateFilled(kWidth, kHeight, 0);
  middle.SetHasAlpha(true);
  dst.CreateFilled(kWidth, kHeight, 0);
  for (auto _ : state) {
    kind->horizontal(middle, 0, 0, src, nullptr, radius, false);
    kind->vertical(dst, 0, 0, middle, nullptr, radius, false);
    benchmark::DoNotOptimize(dst.GetPixels());
  }
}

// pixman's separable convolution of the same 2r + 1 weights on both axes, edges padded.
void PixmanBlur(benchmark::State& state, const SBlurKind* kind, int radius) {
  CSurface src, dst;
  MakePicture(src, true);
  dst.CreateFilled(kWidth, kHeight, 0);
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, src.GetPixels(), src.GetPitch());
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.GetPixels(), dst.GetPitch());
  const int taps = 2 * radius + 1;
  std::vector<double> weights;
  double total = 0;
  for (int k = -radius; k <= radius; ++k) {
    const double linear = radius + 1 - std::abs(k);
    weights.push_back(kind->weightPower == 0 ? 1.0
                                             : (kind->weightPower == 1 ? linear : linear * linear));
    total += weights.back();
  }
  std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(taps), pixman_int_to_fixed(taps),
                                        pixman_int_to_fixed(0), pixman_int_to_fixed(0)};
  for (int axis = 0; axis < 2; ++axis)
    for (double w : weights) params.push_back(pixman_double_to_fixed(w / total));
  pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(),
                          static_cast<int>(params.size()));
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth,
                             kHeight);
    benchmark::DoNotOptimize(dst.GetPixels());
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
}

constexpr int kRadii[] = {1, 4, 16, 32};

// Every transition's slowest progress of the sweep against the full-frame alpha blend, and the
// frame budget.
void PrintTransitions(const CTimeKeepingReporter& reporter) {
  std::printf(
      "\nTransitions, slowest progress of the sweep, 800 x 600, against our full-frame "
      "alpha blend:\n");
  std::vector<CComparisonRow> rows;
  double worst = 0;
  std::string worstName;
  int overBudget = 0;
  for (const CTransitionEntry& e : GetTransitionTable()) {
    double slowestProgress = 0;
    double slowestNs = 0;
    for (double progress : kProgressSweep) {
      const double ns = reporter.Nanoseconds(TransitionRun(e, progress, true));
      if (ns > slowestNs) slowestNs = ns, slowestProgress = progress;
    }
    if (slowestNs == 0) continue;
    char label[64];
    std::snprintf(label, sizeof label, "%s at %.2f", e.name, slowestProgress);
    rows.push_back({label, TransitionRun(e, slowestProgress, true), kAlphaBlendRun});
    overBudget += slowestNs >= kFrameBudgetNs;
    if (slowestNs > worst) worst = slowestNs, worstName = label;
  }
  PrintComparisonTable(reporter, rows, "alpha blend", 1e6, "milliseconds");
  if (!worstName.empty()) {
    std::printf("slowest: %s %.3f ms; %d transitions over the 4 ms frame budget\n",
                worstName.c_str(), worst / 1e6, overBudget);
  }
}

// Our blurs beside pixman's, both passes, per kind and radius.
void PrintBlurs(const CTimeKeepingReporter& reporter) {
  std::printf("\nBlur, horizontal + vertical pass, 800 x 600:\n");
  std::vector<CComparisonRow> rows;
  for (const SBlurKind& kind : kBlurKinds)
    for (int radius : kRadii) {
      const std::string suffix = std::string(kind.name) + "/" + std::to_string(radius);
      rows.push_back({suffix, "Blur/" + suffix, "PixmanBlur/" + suffix});
    }
  PrintComparisonTable(reporter, rows, "pixman", 1e6, "milliseconds");
  std::printf(
      "\nBlur, horizontal + vertical pass, 800 x 600, against our full-frame alpha blend:\n");
  for (CComparisonRow& row : rows) row.theirs = kAlphaBlendRun;
  PrintComparisonTable(reporter, rows, "alpha blend", 1e6, "milliseconds");
}

}  // namespace

int main(int argc, char** argv) {
  // The yardstick runs before the transitions, before the blurs and at the end, under one name:
  // its fastest run stands, so a busy moment of the machine cannot flatter the ratios.
  const auto yardstick = [] {
    benchmark::RegisterBenchmark(kAlphaBlendRun, AlphaBlend)->Unit(benchmark::kMillisecond);
  };
  yardstick();
  // Short runs: the sweep registers seven runs per transition.
  for (const CTransitionEntry& e : GetTransitionTable())
    for (double progress : kProgressSweep)
      benchmark::RegisterBenchmark(TransitionRun(e, progress, false).c_str(), Transition, &e,
                                   progress)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(kSweepMinTime);
  yardstick();
  for (const SBlurKind& kind : kBlurKinds)
    for (int radius : kRadii) {
      const std::string suffix = std::string(kind.name) + "/" + std::to_string(radius);
      benchmark::RegisterBenchmark(("Blur/" + suffix).c_str(), Blur, &kind, radius)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("PixmanBlur/" + suffix).c_str(), PixmanBlur, &kind, radius)
          ->Unit(benchmark::kMillisecond);
    }
  yardstick();
  benchmark::Initialize(&argc, argv);
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTransitions(reporter);
  PrintBlurs(reporter);
  benchmark::Shutdown();
  return 0;
}
