// The Text and DynamicText decors beside the libraries a user would otherwise lay out and show
// typed text with: a 2000-character text of kana and kanji built (parsed, measured, wrapped at
// 600 pixels) beside Pango laying out the same text in the same face, size and width; the same
// text, 2000 distinct kanji (with the glyphs either side keeps, and at first sight) and the
// demo's lines as one message added to a DynamicText (parsed, measured, flowed, aligned and its
// glyph pictures made) beside Pango laying it out in IPAMincho and rendering it; and the frames
// of 600 characters typing in with "Fade" (mean, 99th percentile and slowest over 10 s of 16 ms
// frames) in either decor beside pixman compositing the same cells from the same pictures at the
// same opacities. The rows are processor time (run it pinned to one core); the frames are
// measured on the steady clock.

#include <benchmark/benchmark.h>
#include <pango/pangoft2.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/text/kanji_sample.h"
#include "foundation/text_encoding.h"
#include "platform/headless/headless_platform.h"
#include "raster/surface.h"
#include "text/decors/dynamic_text.h"
#include "text/decors/text.h"
#include "text/fonts/glyph_cell_cache.h"

namespace {

constexpr int kSize = 24;
constexpr int kWidth = 600;
constexpr int kLayoutCharacters = 2000;
constexpr int kTypingCharacters = 600;
constexpr int kFrameMs = 16;
constexpr int kFrames = 10000 / kFrameMs;
constexpr int kFadeSpeed = 400;
constexpr int kInterval = 10;

// Kana and kanji in turn, count characters, in Shift-JIS: 19 kanji and 25 kana repeated, so
// after the first few dozen characters every glyph is one drawn before.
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

// Distinct kanji of the first level: every character a glyph not drawn before.
std::string DistinctKanji(int count = kLayoutCharacters) {
  std::string text;
  for (const std::string& kanji : FirstLevelKanji(static_cast<size_t>(count))) text += kanji;
  return text;
}

// A line of the message window: as many characters as fit in its 600 pixels.
constexpr int kLineCharacters = kWidth / kSize;

// A realistic message: the lines of the demo's title scene and its short scene, one after the
// other as the message window receives them, the markup of ruby, colour and breaks included.
std::string DemoMessage() {
  return ShiftJisFromUtf8(
      "<RUBY text='ゆうぐれ'>夕暮</RUBY>の<RUBY text='まち'>町</RUBY>に、<RUBY "
      "text='かね'>鐘</RUBY>の<RUBY text='ね'>音</RUBY>がひびく。<BR>"
      "「おかえりなさい、ミナト。待っていたよ」<BR>ねえ、いっしょに歩こう？<BR>"
      "「ありがとう。じゃあ、行こうか」<BR>「そっか……。雨も降ってきたね」<BR>"
      "ようこそ、ヴェルモラへ。<BR>二行目は<FONT color=#FF0000>TextAdd</FONT>で届きます。");
}

// The demo message as Pango reads it: the same characters, the ruby as its own text after the
// base, without the markup.
std::string DemoMessagePlain() {
  return ShiftJisFromUtf8(
      "夕暮ゆうぐれの町まちに、鐘かねの音ねがひびく。\n「おかえりなさい、ミナト。待っていたよ」\n"
      "ねえ、いっしょに歩こう？\n「ありがとう。じゃあ、行こうか」\n「そっか……。雨も降ってきたね」"
      "\nようこそ、ヴェルモラへ。\n二行目はTextAddで届きます。");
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

// Pango's side: a font map, a context and a face at our size, and a Shift-JIS text as UTF-8,
// laid out at our width with wrapping at any character.
class CPangoText {
 public:
  CPangoText(const char* face, const std::string& text)
      : m_map(pango_ft2_font_map_new()),
        m_context(pango_font_map_create_context(m_map)),
        m_font(pango_font_description_from_string(face)),
        m_utf8(Utf8FromShiftJis(text)) {
    pango_font_description_set_absolute_size(m_font, kSize * PANGO_SCALE);
  }
  ~CPangoText() {
    pango_font_description_free(m_font);
    g_object_unref(m_context);
    g_object_unref(m_map);
  }
  CPangoText(const CPangoText&) = delete;
  CPangoText& operator=(const CPangoText&) = delete;

  void SetText(const std::string& text) { m_utf8 = Utf8FromShiftJis(text); }

  // A new layout of the text, laid out; its logical extents in pixels go to `logical`.
  PangoLayout* Layout(PangoRectangle& logical) const {
    PangoLayout* layout = pango_layout_new(m_context);
    pango_layout_set_font_description(layout, m_font);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
    pango_layout_set_text(layout, m_utf8.c_str(), static_cast<int>(m_utf8.size()));
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return layout;
  }

 private:
  PangoFontMap* m_map;
  PangoContext* m_context;
  PangoFontDescription* m_font;
  std::string m_utf8;
};

void PangoBuild(benchmark::State& state) {
  const CPangoText pango("IPAGothic", SampleText(kLayoutCharacters));
  for (auto _ : state) {
    PangoRectangle logical;
    PangoLayout* layout = pango.Layout(logical);
    benchmark::DoNotOptimize(logical);
    g_object_unref(layout);
  }
}

// A started DynamicText of the mincho face at 24 pixels, wrapped at 600, shown.
std::unique_ptr<CDynamicText> MakeDynamicText(int effect, int speed, int interval) {
  auto text = std::make_unique<CDynamicText>(0, 0, 0, kWidth, 0);
  text->SetWrap(true);
  text->SetBaseSize(kSize);
  text->SetBaseSpeed(speed);
  text->SetBaseInterval(interval);
  text->SetStyleEffect(effect);
  text->Start();
  text->SetVisible(true, false);
  return text;
}

// The texts of the DynamicText rows, ours in markup and Pango's as the same characters.
enum class EAddedText { Repeating, DistinctKanji, DemoMessage, KanjiLine };

std::string AddedMarkup(EAddedText which) {
  switch (which) {
    case EAddedText::Repeating: return SampleText(kLayoutCharacters);
    case EAddedText::DistinctKanji: return DistinctKanji();
    case EAddedText::DemoMessage: return DemoMessage();
    case EAddedText::KanjiLine: return DistinctKanji(kLineCharacters);
  }
  return {};
}

std::string AddedPlainText(EAddedText which) {
  return which == EAddedText::DemoMessage ? DemoMessagePlain() : AddedMarkup(which);
}

// Each iteration adds the text to an emptied decor. A program lays out and renders its text
// anew each time too; what either side keeps between runs (our glyph cells, Pango's rendered
// glyphs) it keeps. The "first sight" rows keep nothing: our cell cache is emptied and Pango gets
// a new font map (its face opened by an untimed layout) before every run, so every glyph is
// drawn for the first time on both sides.
void OursDynamicAdd(benchmark::State& state, EAddedText which, bool firstSight) {
  std::unique_ptr<CDynamicText> text = MakeDynamicText(1, 0, 0);
  const std::string markup = AddedMarkup(which);
  for (auto _ : state) {
    state.PauseTiming();
    text->Clear();
    if (firstSight) CGlyphCellCache::Clear();
    state.ResumeTiming();
    text->AddText(markup, "");
    benchmark::DoNotOptimize(text->GetTextBounds());
  }
}

void PangoMinchoRender(benchmark::State& state, EAddedText which, bool firstSight) {
  const std::string text = AddedPlainText(which);
  auto pango = std::make_unique<CPangoText>("IPAMincho", text);
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    if (firstSight) {
      state.PauseTiming();
      pango = std::make_unique<CPangoText>("IPAMincho", ShiftJisFromUtf8("あ"));
      PangoRectangle opened;
      g_object_unref(pango->Layout(opened));
      pango->SetText(text);
      state.ResumeTiming();
    }
    PangoRectangle logical;
    PangoLayout* layout = pango->Layout(logical);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(logical.height);
    bitmap.width = static_cast<unsigned>(logical.width);
    bitmap.pitch = logical.width;
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    pixels.assign(static_cast<size_t>(logical.width) * static_cast<size_t>(logical.height), 0);
    bitmap.buffer = pixels.data();
    pango_ft2_render_layout(&bitmap, layout, 0, 0);
    benchmark::DoNotOptimize(pixels.data());
    g_object_unref(layout);
  }
}

BENCHMARK(OursBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(PangoBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDynamicAdd, repeating, EAddedText::Repeating, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PangoMinchoRender, repeating, EAddedText::Repeating, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDynamicAdd, kanji, EAddedText::DistinctKanji, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PangoMinchoRender, kanji, EAddedText::DistinctKanji, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDynamicAdd, kanji_first_sight, EAddedText::DistinctKanji, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PangoMinchoRender, kanji_first_sight, EAddedText::DistinctKanji, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDynamicAdd, demo, EAddedText::DemoMessage, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PangoMinchoRender, demo, EAddedText::DemoMessage, false)
    ->Unit(benchmark::kMillisecond);
// The frame that meets new glyphs: a DynamicText makes a message's glyph pictures when the
// message is added, so the addition of a message never seen before is that frame's work.
BENCHMARK_CAPTURE(OursDynamicAdd, demo_first_sight, EAddedText::DemoMessage, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursDynamicAdd, line_first_sight, EAddedText::KanjiLine, true)
    ->Unit(benchmark::kMillisecond);

struct CFrameTimes {
  double mean = 0;
  double p99 = 0;
  double max = 0;
};

CFrameTimes Summarise(std::vector<double> times) {
  CFrameTimes summary;
  for (double t : times) summary.mean += t;
  summary.mean /= static_cast<double>(times.size());
  std::sort(times.begin(), times.end());
  summary.p99 = times[static_cast<size_t>(static_cast<double>(times.size() - 1) * 0.99)];
  summary.max = times.back();
  return summary;
}

using CClock = std::chrono::steady_clock;

double Microseconds(CClock::time_point from, CClock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Our frames: the decor steps its typing and draws the reached characters into the screen.
template <class Decor>
CFrameTimes OursTyping(Decor& text, CSurface& screen) {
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

// One typed cell for pixman: where its pixels lie in a source picture, and where they go.
struct CPixmanCell {
  pixman_image_t* source;
  int sourceX;
  int sourceY;
  CIntRect target;
};

pixman_image_t* PixmanImage(CSurface& picture) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, picture.GetWidth(), picture.GetHeight(),
                                  picture.GetPixels(), picture.GetPitch());
}

// pixman's frames: the same reached cells, from the same pictures, over the screen at the
// "Fade" opacity of their time.
CFrameTimes PixmanTyping(const std::vector<CPixmanCell>& cells, CSurface& screen) {
  pixman_image_t* target = PixmanImage(screen);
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
      const CPixmanCell& cell = cells[i];
      pixman_image_composite32(PIXMAN_OP_OVER, cell.source, mask, target, cell.sourceX,
                               cell.sourceY, 0, 0, cell.target.left, cell.target.top,
                               cell.target.Width(), cell.target.Height());
      pixman_image_unref(mask);
    }
    times.push_back(Microseconds(start, CClock::now()));
  }
  pixman_image_unref(target);
  return Summarise(times);
}

void PrintTyping(const char* decor, const CFrameTimes& ours, const CFrameTimes& theirs) {
  std::printf("\n%s: %d \"Fade\" characters, %d ms frames over 10 s (microseconds a frame)\n",
              decor, kTypingCharacters, kFrameMs);
  std::printf("%-10s %12s %12s %8s\n", "", "ours", "pixman", "ratio");
  std::printf("%-10s %12.1f %12.1f %8.2f\n", "mean", ours.mean, theirs.mean,
              ours.mean / theirs.mean);
  std::printf("%-10s %12.1f %12.1f %8.2f\n", "p99", ours.p99, theirs.p99, ours.p99 / theirs.p99);
  std::printf("%-10s %12.1f %12.1f %8.2f\n", "max", ours.max, theirs.max, ours.max / theirs.max);
  std::printf("target: ratio at most 1 (no slower than pixman)\n");
}

void CompareTyping() {
  std::unique_ptr<CText> text = MakeText(SampleText(kTypingCharacters), 5, kFadeSpeed, kInterval);
  text->Prepare();
  CSurface screen;
  if (screen.CreateFilled(800, 600, 0xFFFFFFFFu) != CSurface::kOk) return;
  const CFrameTimes ours = OursTyping(*text, screen);
  // The text picture now holds every character, as the comparator needs it.
  pixman_image_t* picture = PixmanImage(const_cast<CSurface&>(text->GetTextPicture()));
  std::vector<CPixmanCell> cells;
  for (const auto& item : text->GetItems()) {
    if (!IsPlacedTextItem(*item)) continue;
    const CIntRect& rect = static_cast<const CTextPlacedItem&>(*item).rect;
    cells.push_back({picture, rect.left, rect.top, rect});
  }
  const CFrameTimes theirs = PixmanTyping(cells, screen);
  pixman_image_unref(picture);
  PrintTyping("Text", ours, theirs);
}

void CompareDynamicTyping() {
  std::unique_ptr<CDynamicText> text = MakeDynamicText(5, kFadeSpeed, kInterval);
  text->AddText(SampleText(kTypingCharacters), "");
  CSurface screen;
  if (screen.CreateFilled(800, 600, 0xFFFFFFFFu) != CSurface::kOk) return;
  const CFrameTimes ours = OursTyping(*text, screen);
  // Every character has its own picture, made when the text was added.
  std::vector<CPixmanCell> cells;
  for (const auto& element : text->GetElements()) {
    if (element->GetKind() != kTextElementCharacter) continue;
    auto& box = static_cast<CTextBoxElement&>(*element);
    if (!box.picture) continue;
    cells.push_back({PixmanImage(*box.picture), 0, 0, box.pictureRect});
  }
  const CFrameTimes theirs = PixmanTyping(cells, screen);
  for (const CPixmanCell& cell : cells) pixman_image_unref(cell.source);
  PrintTyping("DynamicText", ours, theirs);
}

const std::vector<CComparisonRow> kRows = {
    {"2000 characters built, 600 wide", "OursBuild", "PangoBuild"},
};
const std::vector<CComparisonRow> kDynamicRows = {
    {"2000 repeating kana, kanji (easy)", "OursDynamicAdd/repeating",
     "PangoMinchoRender/repeating"},
    {"2000 distinct kanji", "OursDynamicAdd/kanji", "PangoMinchoRender/kanji"},
    {"2000 distinct kanji, first sight", "OursDynamicAdd/kanji_first_sight",
     "PangoMinchoRender/kanji_first_sight"},
    {"demo scene's lines, one message", "OursDynamicAdd/demo", "PangoMinchoRender/demo"},
};

constexpr double kFrameBudgetMs = 4;
struct CFirstSightRow {
  const char* what;
  const char* run;
};
const CFirstSightRow kFirstSightRows[] = {
    {"demo scene's lines, one message", "OursDynamicAdd/demo_first_sight"},
    {"a line of 25 distinct kanji", "OursDynamicAdd/line_first_sight"},
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::headless::InstallHeadless();
  CTimeKeepingReporter reporter(CTimeKeepingReporter::EClock::Processor);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nIPAGothic at %d pixels; target: ratio below 1 (faster than Pango)\n", kSize);
  PrintComparisonTable(reporter, kRows, "Pango", 1e6, "milliseconds");
  std::printf(
      "\nDynamicText, IPAMincho at %d pixels, 600 wide: the addition parsed, laid out and\n"
      "its glyph pictures made, beside Pango's layout rendered; targets: the repeating sample\n"
      "below 1, the distinct kanji at most 3\n",
      kSize);
  PrintComparisonTable(reporter, kDynamicRows, "Pango", 1e6, "milliseconds");
  std::printf(
      "\nThe frame that adds a message whose glyphs are all new (first sight), beside the\n"
      "4 ms a frame may spend on them:\n");
  std::printf("%-34s %12s %12s %8s   (milliseconds, lower is better)\n", "", "ours", "budget",
              "ratio");
  for (const CFirstSightRow& row : kFirstSightRows) {
    const double ours = reporter.Nanoseconds(row.run) / 1e6;
    if (ours == 0) continue;
    std::printf("%-34s %12.3f %12.3f %8.2f\n", row.what, ours, kFrameBudgetMs,
                ours / kFrameBudgetMs);
  }
  std::printf("target: ratio below 1\n");
  CompareTyping();
  CompareDynamicTyping();
  return 0;
}
