// Every screen transition over a sweep of progress values on an 800 x 600 picture, and the box,
// tent and quadratic blurs (horizontal then vertical pass) at radius 1, 4, 16 and 32 beside the
// blur a program writes for itself when its picture library has no fast one (pixman's only blur
// is its generic convolution filter, tens of milliseconds even at radius 1): two separable passes
// over the same pixels, rows into a middle picture and its columns into the target, with edges
// clamped; the box as a running sum, the tent and quadratic weights as a weighted sum of the
// 2r + 1 pixels of each window. Our own full-frame alpha blend (BlitNormalAlpha of an 800 x 600
// picture, its fastest of three places in the run) is the yardstick of both: after Google
// Benchmark's own table the program prints, per transition, its slowest progress of the sweep
// against the alpha blend (and the 4 ms frame budget); per blur, our figure, the two passes'
// and their ratio; and the blurs against the alpha blend. Every row is one thread's computing,
// so the figures are processor time (run it pinned to one core).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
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

// The blur a program writes for itself, on the pictures' bytes (four channels a pixel, each
// averaged alone): the window of 2r + 1 weights over each row and then over each column,
// positions beyond a line's ends reading its end pixels. The box keeps running sums; other weights
// are summed over the window. Both passes walk the rows in memory order: the vertical one keeps a
// sum for every byte of a row. The quotient is a multiplication by the total's 32-bit reciprocal.
class CSeparableBlur {
 public:
  CSeparableBlur(std::vector<std::uint32_t> weights, bool box)
      : m_weights(std::move(weights)),
        m_radius(static_cast<int>(m_weights.size() / 2)),
        m_box(box) {
    std::uint64_t total = 0;
    for (std::uint32_t w : m_weights) total += w;
    m_reciprocal = ((std::uint64_t{1} << 32) + total - 1) / total;
  }

  void Horizontal(const CSurface& from, CSurface& to) {
    const int width = from.GetWidth();
    const std::size_t bytes = 4 * static_cast<std::size_t>(width);
    m_line.resize(4 * static_cast<std::size_t>(width + 2 * m_radius));
    m_sums.resize(bytes);
    for (int y = 0; y < from.GetHeight(); ++y) {
      const std::uint32_t* in = from.GetRow(y);
      for (int i = 0; i < width + 2 * m_radius; ++i)
        std::memcpy(&m_line[4 * static_cast<std::size_t>(i)],
                    &in[std::clamp(i - m_radius, 0, width - 1)], 4);
      if (m_box) {
        std::uint32_t sum[4] = {};
        for (std::size_t b = 0; b < 4 * static_cast<std::size_t>(2 * m_radius); ++b)
          sum[b % 4] += m_line[b];
        for (std::size_t b = 0; b < bytes; ++b) {
          sum[b % 4] += m_line[b + 8 * static_cast<std::size_t>(m_radius)];
          m_sums[b] = sum[b % 4];
          sum[b % 4] -= m_line[b];
        }
      } else {
        std::fill(m_sums.begin(), m_sums.end(), 0u);
        for (std::size_t k = 0; k < m_weights.size(); ++k) {
          const std::uint8_t* window = &m_line[4 * k];
          const std::uint32_t w = m_weights[k];
          for (std::size_t b = 0; b < bytes; ++b) m_sums[b] += w * window[b];
        }
      }
      Store(reinterpret_cast<std::uint8_t*>(to.GetRow(y)));
    }
  }

  void Vertical(const CSurface& from, CSurface& to) {
    const int height = from.GetHeight();
    const std::size_t bytes = 4 * static_cast<std::size_t>(from.GetWidth());
    const auto row = [&](int y) {
      return reinterpret_cast<const std::uint8_t*>(from.GetRow(std::clamp(y, 0, height - 1)));
    };
    m_sums.resize(bytes);
    if (m_box) {
      m_running.assign(bytes, 0u);
      for (int y = -m_radius; y < m_radius; ++y) Accumulate(row(y), 1);
    }
    for (int y = 0; y < height; ++y) {
      if (m_box) {
        Accumulate(row(y + m_radius), 1);
        m_sums = m_running;
        Accumulate(row(y - m_radius), -1);
      } else {
        std::fill(m_sums.begin(), m_sums.end(), 0u);
        for (std::size_t k = 0; k < m_weights.size(); ++k) {
          const std::uint8_t* in = row(y - m_radius + static_cast<int>(k));
          const std::uint32_t w = m_weights[k];
          for (std::size_t b = 0; b < bytes; ++b) m_sums[b] += w * in[b];
        }
      }
      Store(reinterpret_cast<std::uint8_t*>(to.GetRow(y)));
    }
  }

 private:
  void Accumulate(const std::uint8_t* in, int sign) {
    for (std::size_t b = 0; b < m_running.size(); ++b)
      m_running[b] += static_cast<std::uint32_t>(sign) * in[b];
  }
  void Store(std::uint8_t* out) const {
    for (std::size_t b = 0; b < m_sums.size(); ++b)
      out[b] = static_cast<std::uint8_t>((m_sums[b] * m_reciprocal) >> 32);
  }

  std::vector<std::uint32_t> m_weights;
  int m_radius;
  bool m_box;
  std::uint64_t m_reciprocal = 0;
  std::vector<std::uint8_t> m_line;
  std::vector<std::uint32_t> m_sums;
  std::vector<std::uint32_t> m_running;
};

// The program's own two passes with the same 2r + 1 weights: rows into the middle picture, then
// its columns into the target.
void TwoPassBlur(benchmark::State& state, const SBlurKind* kind, int radius) {
  CSurface src, middle, dst;
  MakePicture(src, true);
  middle.CreateFilled(kWidth, kHeight, 0);
  dst.CreateFilled(kWidth, kHeight, 0);
  std::vector<std::uint32_t> weights;
  for (int k = -radius; k <= radius; ++k) {
    const auto linear = static_cast<std::uint32_t>(radius + 1 - std::abs(k));
    weights.push_back(kind->weightPower == 0 ? 1
                                             : (kind->weightPower == 1 ? linear : linear * linear));
  }
  CSeparableBlur blur(std::move(weights), kind->weightPower == 0);
  for (auto _ : state) {
    blur.Horizontal(src, middle);
    blur.Vertical(middle, dst);
    benchmark::DoNotOptimize(dst.GetPixels());
  }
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

// Our blurs beside the program's own two passes, per kind and radius.
void PrintBlurs(const CTimeKeepingReporter& reporter) {
  std::printf(
      "\nBlur, horizontal + vertical pass, 800 x 600, beside two plain separable passes:\n");
  std::vector<CComparisonRow> rows;
  for (const SBlurKind& kind : kBlurKinds)
    for (int radius : kRadii) {
      const std::string suffix = std::string(kind.name) + "/" + std::to_string(radius);
      rows.push_back({suffix, "Blur/" + suffix, "TwoPassBlur/" + suffix});
    }
  PrintComparisonTable(reporter, rows, "two passes", 1e6, "milliseconds");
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
      benchmark::RegisterBenchmark(("TwoPassBlur/" + suffix).c_str(), TwoPassBlur, &kind, radius)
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
