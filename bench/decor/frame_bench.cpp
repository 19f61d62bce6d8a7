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
//
// Then decors that draw: 1,000, 10,000 and 100,000 pictures of 32 x 32 pixels (every other one
// with an alpha channel, the others opaque), 1% of them running a position action that glides
// them (or, the harder load, jumps them anywhere every frame), the frame drawing every picture
// the changed areas reach into the screen. The time spent inside the pictures' drawing is taken
// apart, so the frame's cost beyond drawing what changed shows; beside it pixman compositing the
// same pictures into the same dirty cells of a flat array.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_report.h"
#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "decor/core/frame_redraw.h"
#include "decor/core/node.h"
#include "decor/core/picture_decor.h"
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

// The 800 x 600 screen and its update region of 8 x 8 cells, redrawn whole once at the start.
struct CBenchScreen {
  explicit CBenchScreen(CDecor& root) {
    surface.Create(800, 600);
    region.Init(8, 8, 800, 600);
    region.SetAllDirty();
    Redraw(root);
  }
  void Redraw(CDecor& root) { RedrawChangedAreas(root, region, surface, nullptr); }

  CSurface surface;
  CUpdateRegion region;
};

// Starts and shows the root, then attaches groupCount groups of kLeavesPerGroup leaves under it,
// each leaf made by makeLeaf from its number and started and shown; answers the leaves in order.
template <class MakeLeaf>
std::vector<CDecor*> BuildGroups(CNode& root, int groupCount, MakeLeaf&& makeLeaf) {
  root.Start();
  root.Appear();
  std::vector<CDecor*> leaves;
  for (int g = 0; g < groupCount; ++g) {
    auto* group = new CNode(0, 0, g);
    root.AddChild("group" + std::to_string(g), group);
    group->Start();
    group->Appear();
    for (int i = 0; i < kLeavesPerGroup; ++i) {
      CDecor* leaf = makeLeaf(g * kLeavesPerGroup + i);
      group->AddChild("leaf" + std::to_string(i), leaf);
      leaf->Start();
      leaf->Appear();
      leaves.push_back(leaf);
    }
  }
  return leaves;
}

void OursFrame(benchmark::State& state) {
  const CScene scene(static_cast<int>(state.range(0)), static_cast<EMotion>(state.range(1)));
  CNode root(0, 0, 0);
  const std::vector<CDecor*> leaves = BuildGroups(root, scene.groupCount, [&](int index) {
    const CIntPoint& p = scene.positions[index];
    return new CSilentDecor(p.x, p.y);
  });
  CBenchScreen screen(root);
  size_t frame = 0;
  for (auto _ : state) {
    for (const SMove& move : scene.frames[frame++ % scene.frames.size()]) {
      leaves[move.leaf]->SetPosition(move.x, move.y);
    }
    root.Tick(kFrameMs);
    screen.Redraw(root);
  }
}

// The flat side of a frame: every moved item's old and new rectangle united into the 8 x 8 cells
// of 100 x 75 pixels, and the item rolled over.
template <class Item>
void UniteMovedIntoCells(std::vector<Item>& items, CIntRect (&cells)[64]) {
  for (CIntRect& cell : cells) cell = CIntRect();
  for (Item& item : items) {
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
    UniteMovedIntoCells(items, cells);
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

// ---- Decors that draw ----

constexpr int kPictureSize = 32;

// The time spent inside the pictures' drawing, since the last reset.
double g_drawSeconds = 0;

// A picture decor showing a picture it shares with the others, as an image decor shows one of
// the stage's pictures; the time of its drawing is added up.
class CBenchPicture : public CPictureDecor {
 public:
  CBenchPicture(int x, int y, CSurface* picture)
      : CPictureDecor(x, y, 0, 1, 0), m_picture(picture) {}
  CDecor* Clone() const override { return new CBenchPicture(*this); }
  int GetKind() const override { return kDecorImageBase; }
  CSurface* GetSurface() override { return m_picture; }
  const CIntRect* GetSourceRect() override { return nullptr; }
  // As a plain image: without a picture action only the action channels tick it.
  bool TicksOnlyThroughActions() override { return !HoldsPictureAction(); }
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override {
    const auto start = std::chrono::steady_clock::now();
    CPictureDecor::DrawSelf(target, transform, clip);
    g_drawSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  CSurface* m_picture;
};

// A position action that never ends: each step puts the decor at the next point of its path.
class CPathAction : public CAction {
 public:
  explicit CPathAction(const std::vector<CIntPoint>* path) : m_path(path) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CPathAction>(*this);
  }
  int GetCategory() const override { return kCategoryPosition; }
  int GetKind() const override { return 20000; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CPathAction>(*this);
  }
  bool Begin(CDecor&) override { return true; }
  void Step(CDecor& decor, unsigned) override {
    const CIntPoint& point = (*m_path)[m_step++ % m_path->size()];
    decor.SetPosition(point.x, point.y);
  }
  bool IsRunning() const override { return true; }
  unsigned GetRestTime() const override { return 0xFFFFFFFFu; }

 private:
  const std::vector<CIntPoint>* m_path;
  size_t m_step = 0;
};

// The pictures' places, groups of 99 under the root as in the frame rows, and the paths of the
// 1% that move: every hundredth picture, gliding 1 to 3 pixels a frame on each axis out and back,
// or jumping anywhere on the screen each frame.
struct CDrawingScene {
  CDrawingScene(int decors, EMotion motion) {
    groupCount = decors / (kLeavesPerGroup + 1);
    std::mt19937 random(4321);
    std::uniform_int_distribution<int> x(0, 800 - kPictureSize), y(0, 600 - kPictureSize);
    std::uniform_int_distribution<int> speed(-3, 3);
    for (int i = 0; i < groupCount * kLeavesPerGroup; ++i) positions.push_back({x(random), y(random)});
    for (int leaf = 0; leaf < static_cast<int>(positions.size()); leaf += 100) {
      std::vector<CIntPoint> path;
      const CIntPoint start = positions[leaf];
      int dx = speed(random), dy = speed(random);
      if (dx == 0 && dy == 0) dx = 1;
      const int reach = kFrames / 2;
      if (start.x + dx * reach < 0 || start.x + dx * reach > 800 - kPictureSize) dx = -dx;
      if (start.y + dy * reach < 0 || start.y + dy * reach > 600 - kPictureSize) dy = -dy;
      for (int frame = 0; frame < kFrames; ++frame) {
        const int step = frame < kFrames / 2 ? frame + 1 : kFrames - 1 - frame;
        path.push_back(motion == kJumping ? CIntPoint{x(random), y(random)}
                                          : CIntPoint{start.x + dx * step, start.y + dy * step});
      }
      movers.push_back(leaf);
      paths.push_back(std::move(path));
    }
    opaquePicture.CreateFilled(kPictureSize, kPictureSize, 0xFF3366AAu);
    alphaPicture.CreateFilled(kPictureSize, kPictureSize, 0x80442211u);
    alphaPicture.SetHasAlpha(true);
  }
  CSurface* PictureOf(int leaf) { return leaf % 2 == 0 ? &opaquePicture : &alphaPicture; }

  static constexpr int kFrames = 64;
  int groupCount = 0;
  std::vector<CIntPoint> positions;
  std::vector<int> movers;
  std::vector<std::vector<CIntPoint>> paths;
  CSurface opaquePicture, alphaPicture;
};

// Milliseconds per frame spent drawing the pictures, by count of decors and motion.
std::map<std::pair<int64_t, int64_t>, double> g_drawMs;

void OursDrawingFrame(benchmark::State& state) {
  CDrawingScene scene(static_cast<int>(state.range(0)), static_cast<EMotion>(state.range(1)));
  CNode root(0, 0, 0);
  const std::vector<CDecor*> leaves = BuildGroups(root, scene.groupCount, [&](int index) {
    const CIntPoint& p = scene.positions[index];
    return new CBenchPicture(p.x, p.y, scene.PictureOf(index));
  });
  for (size_t i = 0; i < scene.movers.size(); ++i) {
    CPathAction request(&scene.paths[i]);
    leaves[scene.movers[i]]->RunAction(request);
  }
  CBenchScreen screen(root);
  g_drawSeconds = 0;
  for (auto _ : state) {
    root.Tick(kFrameMs);
    screen.Redraw(root);
  }
  if (state.iterations() > 0) {
    const double drawMs = g_drawSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["draw_ms"] = drawMs;
    double& kept = g_drawMs[{state.range(0), state.range(1)}];
    if (kept == 0 || drawMs < kept) kept = drawMs;
  }
}

// The flat comparator: the same pictures in one array with their rectangles; a frame moves the
// 1%, unites each moved picture's old and new rectangle into the 8 x 8 cells as the flat frame
// rows do, and composites with pixman, back to front, every picture's part inside each dirty
// cell (SRC for the opaque pictures, OVER for those with alpha).
void FlatDrawingFrame(benchmark::State& state) {
  CDrawingScene scene(static_cast<int>(state.range(0)), static_cast<EMotion>(state.range(1)));
  struct SItem {
    CIntRect previous, current;
    bool dirty = false;
    bool opaque = false;
  };
  std::vector<SItem> items;
  for (size_t i = 0; i < scene.positions.size(); ++i) {
    const CIntPoint& p = scene.positions[i];
    const CIntRect r(p.x, p.y, p.x + kPictureSize, p.y + kPictureSize);
    items.push_back({r, r, false, i % 2 == 0});
  }
  std::vector<uint32_t> opaquePixels(kPictureSize * kPictureSize, 0xFF3366AAu);
  std::vector<uint32_t> alphaPixels(kPictureSize * kPictureSize, 0x80442211u);
  std::vector<uint32_t> screenPixels(800 * 600, 0);
  pixman_image_t* opaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, kPictureSize, kPictureSize,
                                                    opaquePixels.data(), kPictureSize * 4);
  pixman_image_t* alpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPictureSize, kPictureSize,
                                                   alphaPixels.data(), kPictureSize * 4);
  pixman_image_t* screen =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, screenPixels.data(), 800 * 4);
  CIntRect cells[64];
  size_t frame = 0;
  for (auto _ : state) {
    const size_t step = frame++ % CDrawingScene::kFrames;
    for (size_t i = 0; i < scene.movers.size(); ++i) {
      const CIntPoint& p = scene.paths[i][step];
      SItem& item = items[scene.movers[i]];
      item.current = CIntRect(p.x, p.y, p.x + kPictureSize, p.y + kPictureSize);
      item.dirty = true;
    }
    UniteMovedIntoCells(items, cells);
    for (const SItem& item : items) {
      for (const CIntRect& cell : cells) {
        CIntRect part;
        if (cell.IsEmpty() || !ClipRect(part, item.current, cell)) continue;
        pixman_image_composite32(item.opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER,
                                 item.opaque ? opaque : alpha, nullptr, screen,
                                 part.left - item.current.left, part.top - item.current.top, 0, 0,
                                 part.left, part.top, part.right - part.left,
                                 part.bottom - part.top);
      }
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(opaque);
  pixman_image_unref(alpha);
  pixman_image_unref(screen);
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
  // Our frame and the flat one of the same scene, in milliseconds.
  const auto registerFrames = [](const std::string& name, void (*ours)(benchmark::State&),
                                 void (*flat)(benchmark::State&), int decors, EMotion motion) {
    benchmark::RegisterBenchmark(("Ours/" + name).c_str(), ours)
        ->Args({decors, motion})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Flat/" + name).c_str(), flat)
        ->Args({decors, motion})
        ->Unit(benchmark::kMillisecond);
  };
  for (int decors : {100, 1000, 10000, 50000}) {
    for (const SMotionRow& motion : kMotions) {
      const std::string args = std::to_string(decors) + "/" + std::to_string(motion.motion);
      const std::string name = "Frame" + std::to_string(decors) + motion.name;
      registerFrames(name, OursFrame, FlatFrame, decors, motion.motion);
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
  const int kDrawingCounts[] = {1000, 10000, 100000};
  const SMotionRow kDrawingMotions[] = {
      {kStepping, "Gliding", "1% gliding"},
      {kJumping, "Jumping", "1% jumping anywhere"},
  };
  const auto drawingRow = [](int decors, const SMotionRow& motion) {
    return "DrawingFrame" + std::to_string(decors) + motion.name + "/" + std::to_string(decors) +
           "/" + std::to_string(motion.motion);
  };
  for (int decors : kDrawingCounts) {
    for (const SMotionRow& motion : kDrawingMotions) {
      registerFrames("DrawingFrame" + std::to_string(decors) + motion.name, OursDrawingFrame,
                     FlatDrawingFrame, decors, motion.motion);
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
  std::printf(
      "\nOne frame of pictures that draw, 1%% of them running a position action: the frame, the "
      "time inside the pictures' drawing, the rest (target at 10,000: 0.5 ms), and pixman "
      "compositing the same pictures into the same dirty cells of a flat array:\n");
  std::printf("%-34s %10s %10s %10s %10s %8s   (milliseconds)\n", "", "frame", "drawing",
              "the rest", "pixman", "ratio");
  for (const SMotionRow& motion : kDrawingMotions) {
    std::vector<double> rest;
    for (int decors : kDrawingCounts) {
      const double frame = reporter.Nanoseconds("Ours/" + drawingRow(decors, motion)) / 1e6;
      const double theirs = reporter.Nanoseconds("Flat/" + drawingRow(decors, motion)) / 1e6;
      const auto drawn = g_drawMs.find({decors, motion.motion});
      if (frame == 0 || theirs == 0 || drawn == g_drawMs.end()) continue;
      rest.push_back(frame - drawn->second);
      std::printf("%-34s %10.3f %10.3f %10.3f %10.3f %8.2f\n",
                  (std::to_string(decors) + " pictures, " + motion.what).c_str(), frame,
                  drawn->second, rest.back(), theirs, frame / theirs);
    }
    if (rest.size() == 3) {
      std::printf("the rest at 10000 / at 1000, %s: %.1fx; at 100000 / at 10000: %.1fx (linear: "
                  "10x)\n",
                  motion.what, rest[1] / rest[0], rest[2] / rest[1]);
    }
  }
  return 0;
}
