// One frame of a stage's decor tree, from the tick to the end of the frame, with 1% of the
// decors moving each frame and a DrawSelf that draws nothing: what the tree itself costs per
// frame. Beside it a flat array of the same rectangles doing the same work by hand: every
// moved rectangle's old and new area united into the 8 x 8 cells, then the rows and columns
// of cell rectangles merged.
//
// Trees of 1,000 and 10,000 decors: a root, 10 or 100 groups, 99 leaves of 24 x 24 pixels
// under each group, scattered over the 800 x 600 screen.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_report.h"
#include "decor/core/frame_redraw.h"
#include "decor/core/node.h"
#include "decor/core/rect_list.h"
#include "decor/core/update_region.h"
#include "raster/surface.h"

namespace {

constexpr int kLeafSize = 24;
constexpr int kLeavesPerGroup = 99;
constexpr unsigned kFrameMs = 16;

// A decor that occupies its 24 x 24 rectangle and draws nothing.
class CSilentDecor : public CNode {
 public:
  CSilentDecor(int x, int y) : CNode(x, y, 0) {}
  void GetSize(int& width, int& height) override { width = height = kLeafSize; }
  void GetDrawBounds(CIntRect& out) override { GetLocalRect(out); }
  bool HasContent(const CTransform2D&) override { return IsEffectivelyVisible(); }
  void UpdateDirtyArea(const CTransform2D&, const CIntRect*) override {
    if (!IsEffectivelyVisible()) return;
    CIntRect area;
    GetLocalRect(area);
    CTransform2D content;
    GetContentTransform(content);
    content.MapRectBounds(area);
    AddDirtyRect(area);
  }
};

// The moves of every frame, the same for both sides: which leaf, and where to.
struct SMove {
  int leaf;
  int x, y;
};

struct CScene {
  explicit CScene(int decors) {
    const int groups = decors / (kLeavesPerGroup + 1);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> x(0, 800 - kLeafSize), y(0, 600 - kLeafSize);
    for (int i = 0; i < groups * kLeavesPerGroup; ++i) positions.push_back({x(random), y(random)});
    const int moving = decors / 100;
    for (int frame = 0; frame < kFrames; ++frame) {
      std::vector<SMove> moves;
      for (int i = 0; i < moving; ++i) {
        moves.push_back({static_cast<int>(random() % positions.size()), x(random), y(random)});
      }
      frames.push_back(moves);
    }
    groupCount = groups;
  }
  static constexpr int kFrames = 64;
  std::vector<CIntPoint> positions;
  std::vector<std::vector<SMove>> frames;
  int groupCount = 0;
};

void OursFrame(benchmark::State& state) {
  const CScene scene(static_cast<int>(state.range(0)));
  CNode root(0, 0, 0);
  root.Start();
  root.Appear();
  std::vector<CDecor*> leaves;
  for (int g = 0; g < scene.groupCount; ++g) {
    auto* group = new CNode(0, 0, g);
    const std::string groupName = "group" + std::to_string(g);
    root.AddChild(groupName, group);
    group->Start();
    group->Appear();
    for (int i = 0; i < kLeavesPerGroup; ++i) {
      const CIntPoint& p = scene.positions[g * kLeavesPerGroup + i];
      auto* leaf = new CSilentDecor(p.x, p.y);
      group->AddChild("leaf" + std::to_string(i), leaf);
      leaf->Start();
      leaf->Appear();
      leaves.push_back(leaf);
    }
  }
  CSurface screen;
  screen.Create(800, 600);
  CUpdateRegion region;
  region.Init(8, 8, 800, 600);
  region.SetAllDirty();
  RedrawChangedAreas(root, region, screen, nullptr);
  size_t frame = 0;
  for (auto _ : state) {
    for (const SMove& move : scene.frames[frame++ % scene.frames.size()]) {
      leaves[move.leaf]->SetPosition(move.x, move.y);
    }
    root.Tick(kFrameMs);
    RedrawChangedAreas(root, region, screen, nullptr);
  }
}

// The flat comparator: the rectangles in one array with a dirty flag each; a frame walks the
// array, unites each moved rectangle's old and new area into the cells, merges the cells as
// the update region does, and rolls the rectangles over.
void FlatFrame(benchmark::State& state) {
  const CScene scene(static_cast<int>(state.range(0)));
  struct SItem {
    CIntRect previous, current;
    bool dirty = false;
  };
  std::vector<SItem> items;
  for (const CIntPoint& p : scene.positions) {
    const CIntRect r(p.x, p.y, p.x + kLeafSize, p.y + kLeafSize);
    items.push_back({r, r, false});
  }
  CIntRect cells[64];
  size_t frame = 0;
  for (auto _ : state) {
    for (const SMove& move : scene.frames[frame++ % scene.frames.size()]) {
      items[move.leaf].current = CIntRect(move.x, move.y, move.x + kLeafSize, move.y + kLeafSize);
      items[move.leaf].dirty = true;
    }
    for (CIntRect& cell : cells) cell = CIntRect();
    for (SItem& item : items) {
      if (!item.dirty) continue;
      for (const CIntRect& r : {item.previous, item.current}) {
        for (int row = r.top / 75; row <= (r.bottom - 1) / 75; ++row) {
          for (int column = r.left / 100; column <= (r.right - 1) / 100; ++column) {
            CIntRect piece;
            ClipRect(piece, r, CIntRect(column * 100, row * 75, column * 100 + 100, row * 75 + 75));
            UnionRect(cells[row * 8 + column], cells[row * 8 + column], piece);
          }
        }
      }
      item.previous = item.current;
      item.dirty = false;
    }
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column + 1 < 8; ++column) {
        CIntRect& left = cells[row * 8 + column];
        CIntRect& right = cells[row * 8 + column + 1];
        if (right.left == left.right && right.top == left.top && right.bottom == left.bottom) {
          right.left = left.left;
          left = CIntRect();
        }
      }
    }
    benchmark::DoNotOptimize(cells);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<CComparisonRow> rows;
  for (int decors : {1000, 10000}) {
    const std::string size = std::to_string(decors);
    benchmark::RegisterBenchmark(("Ours/Frame" + size).c_str(), OursFrame)
        ->Arg(decors)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Flat/Frame" + size).c_str(), FlatFrame)
        ->Arg(decors)
        ->Unit(benchmark::kMillisecond);
    rows.push_back({size + " decors, 1% moving", "Ours/Frame" + size + "/" + size,
                    "Flat/Frame" + size + "/" + size});
  }
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne frame, tick to end of frame:\n");
  PrintComparisonTable(reporter, rows, "flat array", 1e6, "milliseconds");
  return 0;
}
