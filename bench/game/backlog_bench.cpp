// The message history over a log of 10,000 entries (titles, sentences, two speakers, borders),
// on the layout of its tests ("Log" a 690 x 400 window at (40, 100)).
//
// Opening: from the call of the history to its first frame drawn (the layout's start, the node
// with an item or two per entry, the first screen's items laid out, one 10 ms frame and the
// whole screen drawn). Beside it the same opening over the same log whose entries carry no
// rectangle, so that the node lays every item out as it is added: what the rectangles stored
// with the entries spare (the screen's design goal, not another library).
//
// Scroll frame: one 10 ms frame while the view moves with the slider's 100 ms move (a wheel
// notch every 10 frames, 20 up and then 20 down), the stage updated and what changed drawn.
// Beside it pixman drawing the same frame's log area as a user of it would: the backdrop copied
// into the window's rectangle, the dim panel over it, and the glyphs in view composited from
// pixman's glyph cache (a8 masks of the same glyph pictures) at the same places, one call per
// colour. The items' pictures (the titles' bars, the borders) are left out of pixman's frame.
//
// After Google Benchmark's own table the program prints milliseconds and the ratios.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/pixman_pictures.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/backlog/backlog_stage.h"
#include "game/data/log_layout.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "raster/surface.h"
#include "tests/game/backlog/backlog_scene.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/support/stage_runner.h"
#include "text/decors/static_text.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/text_style.h"

namespace {

constexpr int kEntries = 10000;
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr unsigned kFrameMs = 10;
// A notch every 100 ms, 20 up then 20 down: the positions repeat every 400 frames.
constexpr int kFramesPerNotch = 10;
constexpr int kNotchesEachWay = 20;
constexpr int kCycleFrames = kFramesPerNotch * kNotchesEachWay * 2;
// "Log" in the layout.
constexpr int kLogX = 40;
constexpr int kLogY = 100;
constexpr int kLogWidth = 690;
constexpr int kLogHeight = 400;

struct CWorld {
  game_test::CGameScreenRunner runner;
  CStage* caller = nullptr;
  // The log with the rectangles its entries were recorded with, and without any.
  CMessageLog stored;
  CMessageLog bare;
};
CWorld* g_world = nullptr;

// The log as a save holds it, every rectangle empty: each a point where an entry measured empty
// would stand (the previous one's bottom + 8), as the log's reader takes them.
CMessageLog WithoutRectangles(const CMessageLog& log) {
  CSerialStream out(true);
  int version = 100;
  int count = log.GetCount();
  out.Transfer(version).Transfer(count);
  int origin = 0;
  for (int i = 0; i < count; ++i) {
    CMessageLogEntry entry = log.GetEntry(i);
    int left = 0;
    int top = origin;
    out.Transfer(entry.kind).Transfer(left).Transfer(top).Transfer(left).Transfer(top);
    origin += 8;
    if (entry.kind == kLogVoiced) out.TransferString(entry.voiceId);
    if (entry.kind != kLogBorder) out.TransferString(entry.text);
    if (entry.kind == kLogVoiced) out.TransferString(entry.voiceFile);
  }
  CSerialStream in(false);
  in.LoadFromBytes(out.GetBytes().data(), out.GetBytes().size(), CFilePath("Play0001.dat"));
  CMessageLog bare;
  bare.Serialize(in);
  return bare;
}

// Calls the history over the live log; the screen.
CBackLogStage& OpenHistory() {
  auto stage = std::make_unique<CBackLogStage>(CFilePath(backlog_test::kLayoutPath),
                                               backlog_test::OldScreen(), backlog_test::Scene());
  CBackLogStage& opened = *stage;
  g_world->caller->CallStage(std::move(stage));
  return opened;
}

void CloseHistory(CBackLogStage& history) {
  history.ReturnStage(std::string());
  g_world->runner.RunFrame(kFrameMs);  // the retired history goes
}

void Open(benchmark::State& state, const CMessageLog& log) {
  PlayData().GetLog() = log;
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u) != 0) std::abort();
  for (auto _ : state) {
    CBackLogStage& history = OpenHistory();
    g_world->runner.RunFrame(kFrameMs);
    g_world->runner.DrawFrame(screen);
    benchmark::ClobberMemory();
    state.PauseTiming();
    CloseHistory(history);
    state.ResumeTiming();
  }
}

void OursOpen(benchmark::State& state) { Open(state, g_world->stored); }
void EveryItemLaidOut(benchmark::State& state) { Open(state, g_world->bare); }

// The wheel's turn before the frame, if one is due.
void TurnWheelIfDue(int frame) {
  const int step = frame % kCycleFrames;
  if (step % kFramesPerNotch != 0) return;
  g_world->runner.Wheel(step < kCycleFrames / 2 ? 120 : -120);
}

// The history open over the stored log, its "Enter" entry over.
CBackLogStage& OpenBrowsing(CSurface& screen) {
  PlayData().GetLog() = g_world->stored;
  CBackLogStage& history = OpenHistory();
  g_world->runner.RunFrames(kFrameMs, 40);
  g_world->runner.DrawFrame(screen);
  return history;
}

void OursScrollFrame(benchmark::State& state) {
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u) != 0) std::abort();
  CBackLogStage& history = OpenBrowsing(screen);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TurnWheelIfDue(frame++);
    state.ResumeTiming();
    g_world->runner.RunFrame(kFrameMs);
    g_world->runner.DrawFrame(screen);
    benchmark::ClobberMemory();
  }
  CloseHistory(history);
}

// ---- pixman's side ----

struct CGlyphLine {
  int top = 0;
  int bottom = 0;
  bool grey = false;                   // a sentence; the rest is white
  std::vector<pixman_glyph_t> glyphs;  // at their places in the node
};

struct CPixmanScroll {
  pixman_glyph_cache_t* cache = nullptr;
  std::vector<pixman_image_t*> masks;
  std::vector<CGlyphLine> lines;
  // The node's y in "Log" after each frame of a cycle.
  std::vector<double> positions;
};

// The a8 mask of a glyph picture.
pixman_image_t* GlyphMask(const CSurface& picture) {
  pixman_image_t* mask =
      pixman_image_create_bits(PIXMAN_a8, picture.GetWidth(), picture.GetHeight(), nullptr, 0);
  auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask));
  const int stride = pixman_image_get_stride(mask);
  for (int y = 0; y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x)
      bits[y * stride + x] = static_cast<uint8_t>(picture.GetPixel(x, y) >> 24);
  }
  return mask;
}

// One cycle of our scroll, run once: where the node stands after each frame, and the glyphs of
// every item it laid out to draw them.
CPixmanScroll& PixmanScroll() {
  static CPixmanScroll made = [] {
    CPixmanScroll scroll;
    CSurface screen;
    if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u) != 0) std::abort();
    CBackLogStage& history = OpenBrowsing(screen);
    auto& node = static_cast<CStaticText&>(*history.GetRootDecor()->FindByPath("Log/Node"));
    for (int frame = 0; frame < kCycleFrames; ++frame) {
      TurnWheelIfDue(frame);
      g_world->runner.RunFrame(kFrameMs);
      g_world->runner.DrawFrame(screen);
      double x = 0;
      double y = 0;
      node.GetPosition(x, y);
      scroll.positions.push_back(y);
    }
    scroll.cache = pixman_glyph_cache_create();
    pixman_glyph_cache_freeze(scroll.cache);
    std::map<std::pair<int, unsigned>, const void*> glyphs;
    for (const auto& [band, items] : node.GetBands()) {
      for (const auto& item : items) {
        if (!item->laidOut || item->GetKind() != kStaticItemText) continue;
        const auto& text = static_cast<const CStaticTextItem&>(*item);
        const CFontStyle& style = LogItemStyle(text.style);
        CGlyphLine line;
        line.top = text.rect.top;
        line.bottom = text.rect.bottom;
        line.grey = text.style == kLogItemSentence;
        for (const auto& piece : text.pieces) {
          if (piece->GetKind() != kStaticPieceCharacter) continue;
          const unsigned code = static_cast<const CStaticCharPiece&>(*piece).code;
          const auto key = std::make_pair(style.size, code);
          if (glyphs.find(key) == glyphs.end()) {
            const CSurface* picture =
                CGlyphCache::GetGlyphImage(style.face, style.size, style.color, code);
            if (picture == nullptr) continue;
            pixman_image_t* mask = GlyphMask(*picture);
            scroll.masks.push_back(mask);
            glyphs[key] = pixman_glyph_cache_insert(
                scroll.cache, reinterpret_cast<void*>(static_cast<uintptr_t>(style.size)),
                reinterpret_cast<void*>(static_cast<uintptr_t>(code)), 0, 0, mask);
          }
          line.glyphs.push_back({piece->rect.left, piece->rect.top, glyphs[key]});
        }
        scroll.lines.push_back(std::move(line));
      }
    }
    pixman_glyph_cache_thaw(scroll.cache);
    CloseHistory(history);
    return scroll;
  }();
  return made;
}

void PixmanScrollFrame(benchmark::State& state) {
  CPixmanScroll& scroll = PixmanScroll();
  if (std::set<double>(scroll.positions.begin(), scroll.positions.end()).size() < 2) {
    state.SkipWithError("the wheel did not move the view");
    return;
  }
  CSurface screen;
  if (screen.CreateFilled(kScreenWidth, kScreenHeight, 0xFF000000u) != 0) std::abort();
  std::unique_ptr<CSurface> scene = backlog_test::Scene();
  pixman_image_t* target = WrapForPixman(screen, PIXMAN_x8r8g8b8);
  pixman_image_t* backdrop = WrapForPixman(*scene, PIXMAN_x8r8g8b8);
  pixman_region32_t window;
  pixman_region32_init_rect(&window, kLogX, kLogY, kLogWidth, kLogHeight);
  pixman_image_set_clip_region32(target, &window);
  const pixman_color_t panel = {0, 0, 0, 0x8080};  // premultiplied black at 128
  const pixman_color_t grey = {0xAAAA, 0xAAAA, 0xAAAA, 0xFFFF};
  const pixman_color_t white = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* greySource = pixman_image_create_solid_fill(&grey);
  pixman_image_t* whiteSource = pixman_image_create_solid_fill(&white);
  const pixman_rectangle16_t area = {kLogX, kLogY, kLogWidth, kLogHeight};
  std::vector<pixman_glyph_t> greyGlyphs;
  std::vector<pixman_glyph_t> whiteGlyphs;
  int frame = 0;
  for (auto _ : state) {
    const auto nodeY = static_cast<int>(scroll.positions[static_cast<size_t>(frame)]);
    frame = (frame + 1) % kCycleFrames;
    pixman_image_composite32(PIXMAN_OP_SRC, backdrop, nullptr, target, kLogX, kLogY, 0, 0, kLogX,
                             kLogY, kLogWidth, kLogHeight);
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &panel, 1, &area);
    greyGlyphs.clear();
    whiteGlyphs.clear();
    // The lines in view, as the node finds them: by their place.
    for (const CGlyphLine& line : scroll.lines) {
      if (line.bottom + nodeY <= 0 || line.top + nodeY >= kLogHeight) continue;
      std::vector<pixman_glyph_t>& into = line.grey ? greyGlyphs : whiteGlyphs;
      for (pixman_glyph_t glyph : line.glyphs) {
        glyph.x += kLogX;
        glyph.y += kLogY + nodeY;
        into.push_back(glyph);
      }
    }
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, greySource, target, 0, 0, 0, 0, scroll.cache,
                                    static_cast<int>(greyGlyphs.size()), greyGlyphs.data());
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, whiteSource, target, 0, 0, 0, 0, scroll.cache,
                                    static_cast<int>(whiteGlyphs.size()), whiteGlyphs.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(greySource);
  pixman_image_unref(whiteSource);
  pixman_region32_fini(&window);
  pixman_image_unref(backdrop);
  pixman_image_unref(target);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CWorld world;
  g_world = &world;
  backlog_test::WriteSystemPack();
  backlog_test::WriteLayoutPack(true);
  world.caller = &world.runner.Start(velmora_test::ScriptStage<CGameStage>("motion Main() { }"));
  backlog_test::FillLog(PlayData().GetLog(), kEntries);
  world.stored = PlayData().GetLog();
  world.bare = WithoutRectangles(world.stored);

  benchmark::RegisterBenchmark("Ours/OpenHistory", OursOpen)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("EveryItemLaidOut/OpenHistory", EveryItemLaidOut)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Ours/ScrollFrame", OursScrollFrame)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Pixman/ScrollFrame", PixmanScrollFrame)
      ->Unit(benchmark::kMillisecond);
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nMessage history over %d entries:\n", kEntries);
  PrintComparisonTable(
      reporter,
      {{"opening, call to first frame", "Ours/OpenHistory", "EveryItemLaidOut/OpenHistory"}},
      "all laid", 1e6, "milliseconds");
  PrintComparisonTable(
      reporter, {{"scroll frame (pixman: no pictures)", "Ours/ScrollFrame", "Pixman/ScrollFrame"}},
      "pixman", 1e6, "milliseconds per frame");
  g_world = nullptr;
  return 0;
}
