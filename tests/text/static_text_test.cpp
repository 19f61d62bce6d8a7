// The StaticText decor: the bands it looks at, its item markup and layout (wrapping, indents,
// the hanging character, ruby children), lazy layout and its errors, drawing through the glyph
// cache, and the pointer event on a running stage.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "script/values/variant.h"
#include "tests/support/stage_runner.h"
#include "tests/text/text_decor_support.h"
#include "tests/text/text_fixture.h"
#include "text/decors/static_text.h"
#include "text/decors/text.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/glyph_cache.h"

namespace {

using text_fixture::Box;
using text_fixture::BoxFont;

constexpr int kStyle = 1;
constexpr int kSystemFaceStyle = 2;
// The ideographic full stop, a double-byte character: its code and its text.
constexpr unsigned kFullStop = 0x8142;
constexpr const char* kFullStopText = "\x81\x42";

// The item's pieces' rectangles, in order.
std::vector<CIntRect> PieceRects(const CStaticTextItem& item) {
  std::vector<CIntRect> rects;
  for (const auto& piece : item.pieces) rects.push_back(piece->rect);
  return rects;
}

CIntPoint PositionOf(const CDecor& decor) {
  double x = 0;
  double y = 0;
  decor.GetPosition(x, y);
  return CIntPoint(static_cast<int>(x), static_cast<int>(y));
}

const CStaticTextItem& OnlyTextItem(const CStaticText& text) {
  return static_cast<const CStaticTextItem&>(*text.GetBands().begin()->second.front());
}

class StaticTextTest : public text_fixture::CTextTest {
 protected:
  void SetUp() override {
    CTextTest::SetUp();
    // "M" at 16: K 16 wide, D and the full stop 16 wide inked in their left half. "G" at 8: a,
    // b, c 8 wide. "S" a system face.
    text_fixture::WriteSystemPack(
        {{"Font.def",
          "\"M\", \"Custom\", \"System\\\\m.fnt\"\r\n\"G\", \"Custom\", \"System\\\\g.fnt\"\r\n"
          "\"S\", \"System\", \"M\"\r\n"},
         {"m.fnt",
          BoxFont(16,
                  {{'K', Box(16, 16, 16)}, {'D', Box(16, 16, 8)}, {kFullStop, Box(16, 16, 8)}})},
         {"g.fnt", BoxFont(8, {{'a', Box(8, 8, 8)}, {'b', Box(8, 8, 8)}, {'c', Box(8, 8, 8)}})}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
  }

  // A StaticText at (x, y) wrapping at the width, with style 1 "M" 16 in white and style 2 on
  // the system face.
  static std::unique_ptr<CStaticText> Make(int wrapWidth = 1000, int x = 0, int y = 0) {
    auto text = std::make_unique<CStaticText>(x, y, 0, wrapWidth);
    CFontStyle style;
    style.face = "M";
    style.color = 0xFFFFFFFFu;
    text->SetStyle(kStyle, style);
    style.face = "S";
    text->SetStyle(kSystemFaceStyle, style);
    return text;
  }
};

// The view's band is -(origin y) / 1024 truncated toward zero; its neighbours are visited too.
TEST_F(StaticTextTest, ViewBandsFollowTheOrigin) {
  struct CCase {
    double originY;
    int firstBand;
  };
  constexpr CCase kCases[] = {{0, -1},    {-1023, -1}, {-1024, 0}, {-3000, 1},
                              {1023, -1}, {1024, -2},  {-4095, 2}, {-4096, 3}};
  for (const CCase& c : kCases) {
    CTransform2D transform;
    transform.matrix.m21 = c.originY;
    EXPECT_EQ(CStaticText::ViewBands(transform),
              (std::vector<int>{c.firstBand, c.firstBand + 1, c.firstBand + 2}))
        << c.originY;
  }
}

// Moved up 3000 pixels, drawing lays out the items of bands 1 to 3 only (tops 1024 to 4095).
TEST_F(StaticTextTest, DrawingVisitsTheBandsAroundTheView) {
  auto text = Make(1000, 0, -3000);
  constexpr int kTops[] = {1023, 1024, 2100, 4095, 4096};
  for (const int top : kTops) {
    const CIntRect rect(0, top, 16, top + 16);
    text->AddTextItem(0, top, "K", &rect, kStyle, top);
  }
  text->SetVisible(true, false);
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(100, 100, 0xFF000000u), CSurface::kOk);
  text->DrawSelf(screen, CTransform2D(), nullptr);
  std::vector<int> laidOut;
  for (const auto& [band, items] : text->GetBands()) {
    for (const auto& item : items) {
      if (item->laidOut) laidOut.push_back(static_cast<CStaticTextItem&>(*item).data);
    }
  }
  EXPECT_EQ(laidOut, (std::vector<int>{1024, 2100, 4095}));
}

// The bands a history spreads over count in the bytes decors hold, as its items do: each item
// added a band below the last adds its band's entry and its place in the band's list. Deleting
// the decor gives every byte back.
TEST_F(StaticTextTest, BandsCountInTheDecorsBytes) {
  const size_t start = DecorBytes().GetHeld();
  constexpr size_t kItems = 100;
  {
    auto text = Make();
    const size_t made = DecorBytes().GetHeld();
    for (size_t i = 0; i < kItems; ++i) {
      const int top = static_cast<int>(i) * kStaticTextBandHeight;
      const CIntRect rect(0, top, 16, top + 16);
      text->AddImageItem(0, top, CFilePath("None.png"), &rect);
    }
    ASSERT_EQ(text->GetBands().size(), kItems);
    using CBandEntry = std::pair<const int, std::vector<std::unique_ptr<CStaticItem>>>;
    EXPECT_GE(DecorBytes().GetHeld() - made,
              kItems * (sizeof(CStaticImageItem) + sizeof(CBandEntry) +
                        sizeof(std::unique_ptr<CStaticItem>)));
  }
  EXPECT_EQ(DecorBytes().GetHeld(), start);
}

// Wrap width 100, 16-pixel cells: six fit (96), the seventh wraps to the wrap indent, one line
// height (16) and the line gap (8) lower.
TEST_F(StaticTextTest, TheSeventhCharacterWrapsToTheWrapIndent) {
  auto text = Make(100);
  text->SetWrapIndent(18);
  text->SetFirstIndent(4);
  text->AddTextItem(0, 0, "KKKKKKKK", nullptr, kStyle, 0);
  const std::vector<CIntRect> rects = PieceRects(OnlyTextItem(*text));
  ASSERT_EQ(rects.size(), 8u);
  EXPECT_EQ(rects[0], CIntRect(4, 0, 20, 16));
  EXPECT_EQ(rects[5], CIntRect(84, 0, 100, 16));
  EXPECT_EQ(rects[6], CIntRect(18, 24, 34, 40));
  EXPECT_EQ(rects[7], CIntRect(34, 24, 50, 40));
  EXPECT_EQ(OnlyTextItem(*text).rect, CIntRect(0, 0, 100, 40));
  int width = 0;
  int height = 0;
  text->GetSize(width, height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 40);
}

// A line after "BR" starts at the first-line indent, or at the wrap indent up to version 400.
TEST_F(StaticTextTest, BreakIndentByScriptVersion) {
  struct CCase {
    int version;
    int left;
  };
  constexpr CCase kCases[] = {{500, 4}, {401, 4}, {400, 18}, {200, 18}};
  for (const CCase& c : kCases) {
    auto text = Make();
    text->SetSpaceKind(c.version);
    text->SetWrapIndent(18);
    text->SetFirstIndent(4);
    text->AddTextItem(0, 0, "K<BR>K", nullptr, kStyle, 0);
    const std::vector<CIntRect> rects = PieceRects(OnlyTextItem(*text));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].left, 4) << c.version;
    EXPECT_EQ(rects[2], CIntRect(c.left, 24, c.left + 16, 40)) << c.version;
  }
}

// One character of the no-break set may hang past the wrap width and a letter after it wraps;
// where more of them would reach past the edge, the letter before them goes on to the next line
// with them, so that none opens a line (a line's only letter stays, as nothing is gained).
TEST_F(StaticTextTest, NoBreakCharactersHangOrTakeTheLetterBeforeThemAlong) {
  const std::string stops = std::string("KKKKKK") + kFullStopText + kFullStopText + "K";
  const struct {
    std::string markup;
    int wrapped;  // the first piece on the second line
    int x;        // the right edge of the first line's last piece
    std::set<std::string> noBreak = {"D"};
    size_t pieces = markup.size();
  } kCases[] = {
      {"KKKKKKDK", 7, 112},   // the D hangs, the K after it wraps
      {"KKKKKKDDK", 5, 80},   // the sixth K goes on with both Ds
      {"KKKKKDDDK", 4, 64},   // the fifth K fits, but two of its Ds would not
      {"KKKKKDKDDK", 6, 96},  // a K past the edge wraps as before, its Ds after it
      {"KKKKKKDD", 5, 80},    // at the end of the text as well
      // A double-byte character of the set, among others (a lone lead byte and two characters
      // match nothing): as the Ds.
      {stops, 5, 80, {"K\x81", "\x81", kFullStopText, "a"}, 9},
      // A string of two characters is no character of the set: the Ds wrap as letters do.
      {"KKKKKKDDK", 6, 96, {"DD", "DK"}},
  };
  for (const auto& test : kCases) {
    auto text = Make(100);
    text->SetNoBreakCharacters(test.noBreak);
    text->SetNoBreakEnabled(true);
    text->AddTextItem(0, 0, test.markup, nullptr, kStyle, 0);
    const std::vector<CIntRect> rects = PieceRects(OnlyTextItem(*text));
    ASSERT_EQ(rects.size(), test.pieces) << test.markup;
    EXPECT_EQ(rects[static_cast<size_t>(test.wrapped) - 1].right, test.x) << test.markup;
    EXPECT_EQ(rects[static_cast<size_t>(test.wrapped)], CIntRect(0, 24, 16, 40)) << test.markup;
    for (size_t i = static_cast<size_t>(test.wrapped) + 1; i < rects.size(); ++i)
      EXPECT_EQ(rects[i].top, 24) << test.markup << " piece " << i;
  }
  // Without no-break the set changes nothing: the Ds wrap as letters do.
  auto plain = Make(100);
  plain->SetNoBreakCharacters({"D"});
  plain->AddTextItem(0, 0, "KKKKKKDDK", nullptr, kStyle, 0);
  EXPECT_EQ(PieceRects(OnlyTextItem(*plain))[6], CIntRect(0, 24, 16, 40));
  // A copy of the text keeps the set.
  auto original = Make(100);
  original->SetNoBreakCharacters({"D"});
  original->SetNoBreakEnabled(true);
  std::unique_ptr<CDecor> copy(original->Clone());
  auto& copied = static_cast<CStaticText&>(*copy);
  copied.AddTextItem(0, 0, "KKKKKKDDK", nullptr, kStyle, 0);
  EXPECT_EQ(PieceRects(OnlyTextItem(copied))[5], CIntRect(0, 24, 16, 40));
  // A letter alone on its line stays there: the second D opens the next line.
  auto narrow = Make(20);
  narrow->SetNoBreakCharacters({"D"});
  narrow->SetNoBreakEnabled(true);
  narrow->AddTextItem(0, 0, "KDD", nullptr, kStyle, 0);
  const std::vector<CIntRect> rects = PieceRects(OnlyTextItem(*narrow));
  EXPECT_EQ(rects[1], CIntRect(16, 0, 32, 16));
  EXPECT_EQ(rects[2], CIntRect(0, 24, 16, 40));
}

// A ruby of three 8-pixel characters over two 16-pixel base characters: span 32, box
// max(24, 32 - 16 + 8) = 24, centred over the span, the ruby size above the line.
TEST_F(StaticTextTest, RubyChildOverItsBase) {
  auto text = Make();
  text->AddTextItem(0, 0, "<RUBY text='abc'>KK</RUBY><RUBY text=''>K</RUBY>", nullptr, kStyle, 0);
  auto* ruby = dynamic_cast<CText*>(text->FindDescendant("RUBY0000"));
  ASSERT_NE(ruby, nullptr);
  EXPECT_EQ(PositionOf(*ruby), CIntPoint(4, -8));
  EXPECT_EQ(ruby->GetMarkup(), "abc");
  EXPECT_EQ(ruby->GetBaseStyle().size, 8);
  EXPECT_EQ(ruby->GetBaseStyle().face, "G");
  EXPECT_TRUE(ruby->IsShown());
  int width = 0;
  int height = 0;
  ruby->GetSize(width, height);
  EXPECT_EQ(width, 24);
  // The empty ruby makes no child but uses up its number: the next item's ruby is RUBY0002.
  EXPECT_EQ(text->FindDescendant("RUBY0001"), nullptr);
  text->AddTextItem(0, 100, "<RUBY text='a'>K</RUBY>", nullptr, kStyle, 0);
  EXPECT_NE(text->FindDescendant("RUBY0002"), nullptr);
}

// A ruby whose base is broken by a wrap covers only its first line.
TEST_F(StaticTextTest, WrappedRubyCoversItsFirstLine) {
  auto text = Make(40);
  text->AddTextItem(0, 0, "K<RUBY text='ab'>KKK</RUBY>", nullptr, kStyle, 0);
  CDecor* ruby = text->FindDescendant("RUBY0000");
  ASSERT_NE(ruby, nullptr);
  // Base: one character at 16..32 (span 16, k 16); box max(16, 16 - 16 + 8) = 16.
  EXPECT_EQ(PositionOf(*ruby), CIntPoint(16, -8));
}

// The measure ignores ruby tags and lays their base out as plain text; empty markup gives
// (x, y, 0, 0).
TEST_F(StaticTextTest, MeasureIgnoresRuby) {
  CFontStyle style;
  style.face = "M";
  CIntRect rect;
  MeasureStaticText(rect, 0, 0, "<RUBY text='abc'>KK</RUBY>K", 40, style, 8, 0, 18, nullptr);
  EXPECT_EQ(rect, CIntRect(0, 0, 34, 40));
  MeasureStaticText(rect, 5, 7, "", 40, style, 8, 0, 18, nullptr);
  EXPECT_EQ(rect, CIntRect(5, 7, 0, 0));
}

// An item added with a rectangle is parsed only when drawn: its markup error comes then;
// added without one, at once.
TEST_F(StaticTextTest, MarkupErrorsOfLazyItemsComeWhenDrawn) {
  auto text = Make();
  const CIntRect rect(0, 0, 16, 16);
  constexpr const char* kBadMarkup[] = {"<FOO>",         "K<BR",          "<RUBY text=1>",
                                        "<IMG alt='x'>", "</RUBY a='b'>", "<RUBY src='x'>"};
  for (const char* markup : kBadMarkup) {
    auto lazy = Make();
    lazy->AddTextItem(0, 0, markup, &rect, kStyle, 0);
    lazy->SetVisible(true, false);
    CSurface screen;
    ASSERT_EQ(screen.CreateFilled(32, 32, 0), CSurface::kOk);
    EXPECT_EQ(text_fixture::FatalCaptions([&] { lazy->DrawSelf(screen, CTransform2D(), nullptr); }),
              std::vector<std::string>{"Sintax Error"})
        << markup;
    EXPECT_EQ(
        text_fixture::FatalCaptions([&] { text->AddTextItem(0, 0, markup, nullptr, kStyle, 0); }),
        std::vector<std::string>{"Sintax Error"})
        << markup;
  }
}

// Broken items are the "Internal Error" box: an undefined style, characters without a style, a
// face that is not a raster font (when drawn).
TEST_F(StaticTextTest, BrokenItemsAreInternalErrors) {
  auto text = Make();
  EXPECT_EQ(text_fixture::FatalCaptions([&] { text->AddTextItem(0, 0, "K", nullptr, 7, 0); }),
            std::vector<std::string>{"Internal Error"});
  EXPECT_EQ(text_fixture::FatalCaptions([&] { text->AddTextItem(0, 0, "K", nullptr, -1, 0); }),
            std::vector<std::string>{"Internal Error"});
  // A style of -1 is fine without characters.
  text->AddTextItem(0, 0, "<BR>", nullptr, -1, 0);
  auto system = Make();
  system->AddTextItem(0, 0, "K", nullptr, kSystemFaceStyle, 0);
  system->SetVisible(true, false);
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(32, 32, 0), CSurface::kOk);
  EXPECT_EQ(text_fixture::FatalCaptions([&] { system->DrawSelf(screen, CTransform2D(), nullptr); }),
            std::vector<std::string>{"Internal Error"});
}

// Characters are drawn from the glyph cache at their cells; a clone starts without items.
TEST_F(StaticTextTest, DrawsGlyphsFromTheCacheAndClonesEmpty) {
  auto text = Make(1000, 2, 1);
  text->AddTextItem(0, 0, "DK", nullptr, kStyle, 0);
  text->SetVisible(true, false);
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(40, 20, 0xFF000000u), CSurface::kOk);
  text->DrawSelf(screen, CTransform2D(), nullptr);
  EXPECT_EQ(CGlyphCache::GetCount(), 2u);
  // D is inked in its left half only; K all over.
  EXPECT_EQ(screen.GetPixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(screen.GetPixel(9, 16), 0xFFFFFFFFu);
  EXPECT_EQ(screen.GetPixel(10, 1), 0xFF000000u);
  EXPECT_EQ(screen.GetPixel(18, 1), 0xFFFFFFFFu);
  EXPECT_EQ(screen.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(screen.GetPixel(2, 17), 0xFF000000u);
  std::unique_ptr<CDecor> clone(text->Clone());
  EXPECT_EQ(clone->GetKind(), kDecorStaticText);
  EXPECT_TRUE(static_cast<CStaticText&>(*clone).GetBands().empty());
}

// What the message-history screen hears of the pointer.
class CHistoryStage : public CStage {
 public:
  using CStage::CStage;
  void RaiseEvent(const CCommandValue& event) override { events.push_back(event.ToString()); }
  std::vector<std::string> events;
};

class StaticTextStageTest : public StaticTextTest {
 protected:
  void SetUp() override {
    StaticTextTest::SetUp();
    m_stage = &runner.Start(std::make_unique<CHistoryStage>(CFilePath(), CCommandValue()));
    runner.RunFrame(16);
    auto made = Make();
    m_text = made.get();
    m_stage->GetRootDecor()->AddChild("history", made.release());
    m_text->Start();
    m_text->SetVisible(true, false);
    m_text->AddTextItem(10, 10, "KK", nullptr, kStyle, 42);
    runner.RunFrame(16);
    ASSERT_EQ(m_screen.CreateFilled(800, 600, 0), CSurface::kOk);
    runner.DrawFrame(m_screen);
  }
  int MoveTo(int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    return runner.SendMessage(platform::WM_MOUSEMOVE, 0, 0);
  }

  // Moves the decor, draws the frame that sees it and runs the next.
  void Scroll(int y) {
    m_text->SetPosition(0, y);
    runner.DrawFrame(m_screen);
    runner.RunFrame(16);
  }

  velmora_test::CStageRunner runner;
  CSurface m_screen;
  CHistoryStage* m_stage = nullptr;
  CStaticText* m_text = nullptr;
};

// Every mouse move over a text item raises the event with its data and ends the chain; a move
// beside it raises nothing.
TEST_F(StaticTextStageTest, EveryMoveOverAnItemRaisesTheEvent) {
  EXPECT_EQ(MoveTo(12, 12), 1);
  EXPECT_EQ(MoveTo(41, 25), 1);
  EXPECT_EQ(MoveTo(42, 12), 0);
  EXPECT_EQ(MoveTo(12, 26), 0);
  EXPECT_EQ(m_stage->events, (std::vector<std::string>{"@OnStaticText_FocusText(data=42)",
                                                       "@OnStaticText_FocusText(data=42)"}));
}

// Activation and scrolling test the pointer at the next tick, unless the keyboard is in use.
TEST_F(StaticTextStageTest, DeferredTestWaitsWhileTheKeyboardIsUsed) {
  runner.shell.cursorX = 12;
  runner.shell.cursorY = 12;
  runner.shell.keyOperation = true;
  runner.SendMessage(platform::WM_ACTIVATE, 1, 0);
  runner.RunFrame(16);
  // The move is seen when the frame is drawn; the test runs at the tick after.
  Scroll(-1);
  EXPECT_TRUE(m_stage->events.empty());

  runner.shell.keyOperation = false;
  runner.SendMessage(platform::WM_ACTIVATEAPP, 1, 0);
  runner.RunFrame(16);
  EXPECT_EQ(m_stage->events.size(), 1u);
  Scroll(-2);
  EXPECT_EQ(m_stage->events.size(), 2u);
}

}  // namespace
