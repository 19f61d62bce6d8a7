// The share-out of the redraw region among 200 overlapping opaque decors: the region starts as
// the 64 cell rectangles of the 800 x 600 screen, and each decor, topmost first, takes the part
// of the region inside its rectangle and cuts that part out of what the decors below it see.
// Ours: one CRectList per decor (AddVisiblePart: intersections, cut-out, merge). pixman: the
// same with region32 intersect, union into the decor's region and subtract from the rest.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_report.h"
#include "decor/core/rect_list.h"

namespace {

constexpr int kDecors = 200;

std::vector<CIntRect> Cells() {
  std::vector<CIntRect> cells;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      cells.emplace_back(column * 100, row * 75, column * 100 + 100, row * 75 + 75);
    }
  }
  return cells;
}

// Decors from 16 to 200 pixels a side anywhere on the screen, so that they overlap often.
std::vector<CIntRect> Decors() {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> side(16, 200), x(-50, 800), y(-50, 600);
  std::vector<CIntRect> decors;
  for (int i = 0; i < kDecors; ++i) {
    const int left = x(random), top = y(random);
    decors.emplace_back(left, top, left + side(random), top + side(random));
  }
  return decors;
}

void OursShareOut(benchmark::State& state) {
  const std::vector<CIntRect> cells = Cells();
  const std::vector<CIntRect> decors = Decors();
  std::vector<CRectList> lists(decors.size());
  CDrawRegion remaining;
  size_t pieces = 0;
  for (auto _ : state) {
    remaining = CDrawRegion(cells);
    for (size_t i = 0; i < decors.size(); ++i) {
      lists[i].Clear();
      lists[i].AddVisiblePart(true, remaining, decors[i], nullptr);
    }
    pieces = static_cast<size_t>(std::count_if(remaining.GetRects().begin(),
                                               remaining.GetRects().end(),
                                               [](const CIntRect& g) { return !g.IsEmpty(); }));
    benchmark::DoNotOptimize(lists.data());
  }
  state.counters["pieces left"] = static_cast<double>(pieces);
}

void PixmanShareOut(benchmark::State& state) {
  const std::vector<CIntRect> cells = Cells();
  const std::vector<CIntRect> decors = Decors();
  std::vector<pixman_box32_t> boxes;
  for (const CIntRect& c : cells) boxes.push_back({c.left, c.top, c.right, c.bottom});
  std::vector<pixman_region32_t> lists(decors.size());
  for (pixman_region32_t& list : lists) pixman_region32_init(&list);
  pixman_region32_t remaining, piece;
  pixman_region32_init(&piece);
  for (auto _ : state) {
    pixman_region32_init_rects(&remaining, boxes.data(), static_cast<int>(boxes.size()));
    for (size_t i = 0; i < decors.size(); ++i) {
      const CIntRect& d = decors[i];
      pixman_region32_clear(&lists[i]);
      pixman_region32_intersect_rect(&piece, &remaining, d.left, d.top, d.Width(), d.Height());
      pixman_region32_union(&lists[i], &lists[i], &piece);
      pixman_region32_t cut;
      pixman_region32_init_rect(&cut, d.left, d.top, d.Width(), d.Height());
      pixman_region32_subtract(&remaining, &remaining, &cut);
      pixman_region32_fini(&cut);
    }
    benchmark::DoNotOptimize(lists.data());
    pixman_region32_fini(&remaining);
  }
  for (pixman_region32_t& list : lists) pixman_region32_fini(&list);
  pixman_region32_fini(&piece);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("Ours/ShareOut200", OursShareOut)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Pixman/ShareOut200", PixmanShareOut)->Unit(benchmark::kMicrosecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n200 opaque decors over the 64 cells, per share-out:\n");
  PrintComparisonTable(reporter,
                       {{"cut, intersect and merge", "Ours/ShareOut200", "Pixman/ShareOut200"}},
                       "pixman", 1e3, "microseconds");
  return 0;
}
