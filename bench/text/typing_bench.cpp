// The Text decor beside the libraries a user would otherwise lay out and show typed text with:
// a 2000-character text of kana and kanji built (parsed, measured, wrapped at 600 pixels) beside
// Pango laying out the same text in the same face, size and width; and the frames of 600
// characters typing in with "Fade" (mean and 99th percentile over 10 s of 16 ms frames) beside
// pixman compositing the same cells from the same text picture at the same opacities.

#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "text/decors/text.h"

namespace {

constexpr int kSize = 24;
constexpr int kWidth = 600;
constexpr int kLayoutCharacters = 2000;
constexpr int kTypingCharacters = 600;
constexpr int kFrameMs = 16;
constexpr int kFrames = 10000 / kFrameMs;
constexpr int kFadeSpeed = 400;
constexpr int kInterval = 10;

// Kana and kanji in turn, count characters, in Shift-JIS.
std::string SampleText(int count) {
  const std::string kana = ShiftJisFromUtf8("あいうえおかきくけこさしすせそたちつてとなにぬねの");
  const std::string kanji = ShiftJisFromUtf8("日本語文字表示速度試験漢字平仮名片仮名");
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += i % 3 == 0 ? kanji.substr(static_cast<size_t>(i % 19) * 2, 2)
                       : kana.substr(static_cast<size_t>(i % 25) * 2, 2);
  }
  return text;
}

// A started Text decor of the gothic face at 24 pixels, wrapped at 600.
std::unique_ptr<CText> MakeText(const std::string& markup, int effect, int speed, int interval) {
  auto text = std::make_unique<CText>(0, 0, 0, kWidth, 0, markup);
  text->SetFixedWidth(true);
  text->SetBaseSize(kSize);
  text->SetBaseSpeed(speed);
  text->SetBaseInterval(interval);
  text->SetStyleEffect(effect);
  text->SetStyleFace("G");
  text->SetVisible(true, false);
  return text;
}

void OursBuild(benchmark::State& state) {
  std::unique_ptr<CText> text = MakeText(SampleText(kLayoutCharacters), 1, 0, 0);
  for (auto _ : state) {
    text->Prepare();
    benchmark::DoNotOptimize(text->GetEndPoint());
  }
}

void PangoBuild(benchmark::State& state) {
  PangoFontMap* map = pango_ft2_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* font = pango_font_description_from_string("IPAGothic");
  pango_font_description_set_absolute_size(font, kSize * PANGO_SCALE);
  const std::string utf8 = Utf8FromShiftJis(SampleText(kLayoutCharacters));
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    benchmark::DoNotOptimize(logical);
    g_object_unref(layout);
  }
  pango_font_description_free(font);
  g_object_unref(context);
  g_object_unref(map);
}

BENCHMARK(OursBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(PangoBuild)->Unit(benchmark::kMillisecond);

struct CFrameTimes {
  double mean = 0;
  double p99 = 0;
};

CFrameTimes Summarise(std::vector<double> times) {
  CFrameTimes summary;
  for (double t : times) summary.mean += t;
  summary.mean /= static_cast<double>(times.size());
  std::sort(times.begin(), times.end());
  summary.p99 = times[static_cast<size_t>(static_cast<double>(times.size() - 1) * 0.99)];
  return summary;
}

using CClock = std::chrono::steady_clock;

double Microseconds(CClock::time_point from, CClock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Our frames: the decor steps its typing and draws the reached characters into the screen.
CFrameTimes OursTyping(CText& text, CSurface& screen) {
  text.OnEnter(0);
  std::vector<double> times;
  const CTransform2D identity;
  for (int frame = 0; frame < kFrames; ++frame) {
    screen.FillRect(0xFFFFFFFFu, nullptr);
    const CClock::time_point start = CClock::now();
    text.TickContent(kFrameMs);
    text.DrawSelf(screen, identity, nullptr);
    times.push_back(Microseconds(start, CClock::now()));
  }
  return Summarise(times);
}

// pixman's frames: the same reached cells, from the same text picture, over the screen at the
// "Fade" opacity of their time.
CFrameTimes PixmanTyping(CText& text, CSurface& screen) {
  CSurface& picture = const_cast<CSurface&>(text.GetTextPicture());
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.GetWidth(), picture.GetHeight(),
                               picture.GetPixels(), picture.GetPitch());
  pixman_image_t* target =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, screen.GetWidth(), screen.GetHeight(),
                               screen.GetPixels(), screen.GetPitch());
  std::vector<CIntRect> cells;
  for (const auto& item : text.GetItems()) {
    if (IsPlacedTextItem(*item)) cells.push_back(static_cast<const CTextPlacedItem&>(*item).rect);
  }
  std::vector<double> times;
  for (int frame = 0; frame < kFrames; ++frame) {
    screen.FillRect(0xFFFFFFFFu, nullptr);
    const int elapsed = (frame + 1) * kFrameMs;
    const CClock::time_point start = CClock::now();
    for (size_t i = 0; i < cells.size(); ++i) {
      const int time = elapsed - static_cast<int>(i) * kInterval;
      if (time < 0) break;
      const double p = std::min(1.0, static_cast<double>(time) / kFadeSpeed);
      const double opacity = 1 - std::cos(p * std::numbers::pi / 2);
      const pixman_color_t alpha = {0, 0, 0, static_cast<uint16_t>(opacity * 0xFFFF)};
      pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
      const CIntRect& cell = cells[i];
      pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target, cell.left, cell.top, 0, 0,
                               cell.left, cell.top, cell.Width(), cell.Height());
      pixman_image_unref(mask);
    }
    times.push_back(Microseconds(start, CClock::now()));
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
  return Summarise(times);
}

void CompareTyping() {
  std::unique_ptr<CText> text = MakeText(SampleText(kTypingCharacters), 5, kFadeSpeed, kInterval);
  text->Prepare();
  CSurface screen;
  if (screen.CreateFilled(800, 600, 0xFFFFFFFFu) != CSurface::kOk) return;
  const CFrameTimes ours = OursTyping(*text, screen);
  // The text picture now holds every character, as the comparator needs it.
  const CFrameTimes theirs = PixmanTyping(*text, screen);
  std::printf("\n%d \"Fade\" characters, %d ms frames over 10 s (microseconds a frame)\n",
              kTypingCharacters, kFrameMs);
  std::printf("%-10s %12s %12s %8s\n", "", "ours", "pixman", "ratio");
  std::printf("%-10s %12.1f %12.1f %8.2f\n", "mean", ours.mean, theirs.mean,
              ours.mean / theirs.mean);
  std::printf("%-10s %12.1f %12.1f %8.2f\n", "p99", ours.p99, theirs.p99, ours.p99 / theirs.p99);
  std::printf("target: ratio at most 1 (no slower than pixman)\n");
}

const std::vector<CComparisonRow> kRows = {
    {"2000 characters built, 600 wide", "OursBuild", "PangoBuild"},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  CTimeKeepingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nIPAGothic at %d pixels; target: ratio below 1 (faster than Pango)\n", kSize);
  PrintComparisonTable(reporter, kRows, "Pango", 1e6, "milliseconds");
  CompareTyping();
  return 0;
}
