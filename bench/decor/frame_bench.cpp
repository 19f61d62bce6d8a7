// One frame of a stage's decor tree, from the tick to the end of the frame, with 1% of the
// decors moving each frame or all of them still, and a DrawSelf that draws nothing: what the
// tree itself costs per frame. Two kinds of motion: stepping, as an animation moves a decor (the
// same 1% of the decors glide a few pixels a frame, back and forth), and jumping, where each
// frame picks 1% of the decors anew and puts each anywhere on the screen (a harder load: every
// jump dirties two places far apart). Beside it a flat array of the same rectangles doing the same
// work by hand: every moved rectangle's old and new area united into the 8 x 8 cells, then the rows
// and columns of cell rectangles merged.
//
// Trees of 100, 1,000, 10,000 and 50,000 decors: a root, 1 to 500 groups, 99 leaves of 24 x 24
// pixels under each group, scattered over the 800 x 600 screen.
//
// Then creating decors: 1,000, 10,000 and 100,000 leaves made one after the other under one
// parent as a Create command makes them (cloned from a prototype, attached under their own name,
// started and shown), and the tree deleted; beside a flat array of the same rectangles kept in a
// map by the same names. The cost per decor should not grow with the count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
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
  CDecor* Clone() const override { return new CSilentDecor(*this); }
  void GetSize(int& width, int& height) override { width = height = kLeafSize; }
  void GetDrawBounds(CIntRect& out) override { GetLocalRect(out); }
  bool HasContent(const CTransform2D&) override { return IsEffectivelyVisible(); }
  // Its Tick is the plain node's: without actions it is left out of the frame's tick.
  bool TicksOnlyThroughActions() override { return true; }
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

enum EMotion { kStill, kStepping, kJumping };

struct CScene {
  CScene(int decors, EMotion motion) {
    const int groups = decors / (kLeavesPerGroup + 1);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> x(0, 800 - kLeafSize), y(0, 600 - kLeafSize);
    for (int i = 0; i < groups * kLeavesPerGroup; ++i) positions.push_back({x(random), y(random)});
    const int moves = motion == kStill ? 0 : decors / 100;
    // Stepping: the movers are fixed, each with its own speed of 1 to 3 pixels a frame on each
    // axis; they glide out for half the frames and back for the other half, so the frames loop
    // without a jump.
    struct SMover {
      int leaf, dx, dy;
    };
    std::vector<SMover> movers;
    std::uniform_int_distribution<int> speed(-3, 3);
    for (int i = 0; i < moves && motion == kStepping; ++i) {
      const int leaf = static_cast<int>(i * positions.size() / moves);
      int dx = speed(random), dy = speed(random);
      if (dx == 0 && dy == 0) dx = 1;
      // Each glides the way that keeps it on the screen.
      const CIntPoint& start = positions[leaf];
      const int reach = kFrames / 2;
      if (start.x + dx * reach < 0 || start.x + dx * reach > 800 - kLeafSize) dx = -dx;
      if (start.y + dy * reach < 0 || start.y + dy * reach > 600 - kLeafSize) dy = -dy;
      movers.push_back({leaf, dx, dy});
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      std::vector<SMove> frameMoves;
      const int step = frame < kFrames / 2 ? frame + 1 : kFrames - 1 - frame;
      for (const SMover& mover : movers) {
        const CIntPoint& start = positions[mover.leaf];
        frameMoves.push_back({mover.leaf, start.x + mover.dx * step, start.y + mover.dy * step});
      }
      for (int i = 0; i < moves && motion == kJumping; ++i) {
        frameMoves.push_back({static_cast<int>(random() % positions.size()), x(random), y(random)});
      }
      frames.push_back(frameMoves);
    }
    groupCount = groups;
  }
  static constexpr int kFrames = 64;
  std::vector<CIntPoint> positions;
  std::vector<std::vector<SMove>> frames;
  int groupCount = 0;
};

void OursFrame(benchmark::State& state) {
  const CScene scene(static_cast<int>(state.range(0)), static_cast<EMotion>(state.range(1)));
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
  const CScene scene(static_cast<int>(state.range(0)), static_cast<EMotion>(state.range(1)));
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

std::vector<std::string> LeafNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("leaf" + std::to_string(i));
  return names;
}

// Creating range(0) leaves under one parent, as a Create command does each, then deleting the
// tree; with range(1) set, the leaves are first removed one by one, in the order they were made,
// as a Delete command per decor does.
void OursCreate(benchmark::State& state) {
  const std::vector<std::string> names = LeafNames(static_cast<int>(state.range(0)));
  const bool oneByOne = state.range(1) != 0;
  const CSilentDecor prototype(10, 10);
  std::vector<CDecor*> leaves;
  for (auto _ : state) {
    auto root = std::make_unique<CNode>(0, 0, 0);
    root->Start();
    root->Appear();
    leaves.clear();
    for (const std::string& name : names) {
      CDecor* leaf = prototype.Clone();
      root->AddChild(name, leaf);
      leaf->Start();
      leaf->Appear();
      leaves.push_back(leaf);
    }
    if (oneByOne) {
      for (CDecor* leaf : leaves) root->RemoveChild(leaf);
    }
    root.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The flat comparator: the rectangles made one by one and kept in a map by the same names, and
// erased by name one by one when range(1) is set.
void FlatCreate(benchmark::State& state) {
  const std::vector<std::string> names = LeafNames(static_cast<int>(state.range(0)));
  const bool oneByOne = state.range(1) != 0;
  for (auto _ : state) {
    std::map<std::string, std::unique_ptr<CIntRect>> items;
    for (const std::string& name : names)
      items.emplace(name, std::make_unique<CIntRect>(10, 10, 10 + kLeafSize, 10 + kLeafSize));
    if (oneByOne) {
      for (const std::string& name : names) items.erase(name);
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<CComparisonRow> rows;
  struct SMotionRow {
    EMotion motion;
    const char* name;
    const char* what;
  };
  const SMotionRow kMotions[] = {
      {kStepping, "Stepping", "1% stepping"},
      {kJumping, "Jumping", "1% jumping anywhere"},
      {kStill, "Still", "still"},
  };
  for (int decors : {100, 1000, 10000, 50000}) {
    for (const SMotionRow& motion : kMotions) {
      const std::string args = std::to_string(decors) + "/" + std::to_string(motion.motion);
      const std::string name = "Frame" + std::to_string(decors) + motion.name;
      benchmark::RegisterBenchmark(("Ours/" + name).c_str(), OursFrame)
          ->Args({decors, motion.motion})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Flat/" + name).c_str(), FlatFrame)
          ->Args({decors, motion.motion})
          ->Unit(benchmark::kMillisecond);
      rows.push_back({std::to_string(decors) + " decors, " + motion.what,
                      "Ours/" + name + "/" + args, "Flat/" + name + "/" + args});
    }
  }
  const int kCreateCounts[] = {1000, 10000, 100000};
  // The creation rows, then the same with removal one by one.
  const char* const kCreateForms[] = {"Create", "CreateRemove"};
  for (int form = 0; form < 2; ++form) {
    for (int count : kCreateCounts) {
      const std::string name = kCreateForms[form] + std::to_string(count);
      // Three repetitions, the fastest standing: the first one of a size pays for memory the
      // process touches for the first time.
      benchmark::RegisterBenchmark(("Ours/" + name).c_str(), OursCreate)
          ->Args({count, form})
          ->Repetitions(3)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Flat/" + name).c_str(), FlatCreate)
          ->Args({count, form})
          ->Repetitions(3)
          ->Unit(benchmark::kMillisecond);
    }
  }
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne frame, tick to end of frame:\n");
  PrintComparisonTable(reporter, rows, "flat array", 1e6, "milliseconds");
  // Linear growth is 10x: the frame should cost in step with the decors.
  for (const SMotionRow& motion : kMotions) {
    const auto frameTime = [&](int decors) {
      const std::string name = "Frame" + std::to_string(decors) + motion.name;
      return reporter.Nanoseconds("Ours/" + name + "/" + std::to_string(decors) + "/" +
                                  std::to_string(motion.motion));
    };
    const double small = frameTime(1000), large = frameTime(10000);
    if (small > 0 && large > 0) {
      std::printf("ours at 10000 / at 1000 decors, %s: %.1fx (linear: 10x)\n", motion.what,
                  large / small);
    }
  }
  std::printf("\nCreating decors under one parent and deleting them, per decor:\n");
  std::printf("%-34s %12s %12s %8s   (microseconds per decor, lower is better)\n", "", "ours",
              "flat array", "ratio");
  const char* const kCreateWhat[] = {"", ", removed one by one"};
  for (int form = 0; form < 2; ++form) {
    std::vector<std::pair<std::string, double>> perDecor;
    for (int count : kCreateCounts) {
      const std::string size = std::to_string(count);
      const std::string row =
          kCreateForms[form] + size + "/" + size + "/" + std::to_string(form) + "/repeats:3";
      const double ours = reporter.Nanoseconds("Ours/" + row) / count;
      const double theirs = reporter.Nanoseconds("Flat/" + row) / count;
      if (ours == 0 || theirs == 0) continue;
      std::printf("%-34s %12.3f %12.3f %8.2f\n",
                  ("create " + size + " decors" + kCreateWhat[form]).c_str(), ours * 1e-3,
                  theirs * 1e-3, ours / theirs);
      perDecor.push_back({size, ours});
    }
    if (perDecor.size() == 3) {
      std::printf("ours per decor at %s / at %s%s: %.2f (flat within 1.5)\n",
                  perDecor.back().first.c_str(), perDecor.front().first.c_str(), kCreateWhat[form],
                  perDecor.back().second / perDecor.front().second);
    }
  }
  return 0;
}
