// The DynamicText decor on box-shaped raster fonts made here: wrapping, indents, alignment,
// vertical columns, ruby children and the element queries; the typing clock, click waits, the
// typing states, the reports, the soft shadow, hit tests and typing sounds; and, in a system
// face, the pictures of characters repeated in one addition.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/action.h"
#include "decor/core/decor_kind.h"
#include "foundation/math2d.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "raster/surface.h"
#include "script/values/variant.h"
#include "tests/support/golden_pictures.h"
#include "tests/text/text_decor_support.h"
#include "tests/text/text_fixture.h"
#include "text/decors/dynamic_text.h"
#include "text/fonts/font_registry.h"

namespace {

using text_fixture::Box;
using text_fixture::BoxFont;
using text_fixture::BoxSize;

std::string Sjis(const char* utf8) { return ShiftJisFromUtf8(utf8); }

// Every glyph of a size: the Latin letters and the kana and kanji the tests use, square and
// inked all over; "d" is inked in its left half.
std::map<unsigned, CRasterGlyphBitmap> SquareGlyphs(int size) {
  std::map<unsigned, CRasterGlyphBitmap> glyphs;
  for (unsigned code : {'a', 'b', 'c'}) glyphs[code] = Box(size, size, size);
  glyphs['d'] = Box(size, size, size / 2);
  const char* kana = "あいうえおかんじ漢字一行目二続き";
  const std::string text = Sjis(kana);
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned code =
        static_cast<unsigned char>(text[i]) * 256u + static_cast<unsigned char>(text[i + 1]);
    glyphs[code] = Box(size, size, size);
  }
  return glyphs;
}

class DynamicTextTest : public text_fixture::CTextTest {
 protected:
  void SetUp() override {
    CTextTest::SetUp();
    const std::string font = BoxFont({BoxSize(8, SquareGlyphs(8)), BoxSize(16, SquareGlyphs(16)),
                                      BoxSize(24, SquareGlyphs(24))});
    text_fixture::WriteSystemPack(
        {{"Font.def",
          "\"M\", \"Custom\", \"System\\\\m.fnt\"\r\n\"G\", \"Custom\", \"System\\\\m.fnt\"\r\n"},
         {"m.fnt", font}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    platform::SetSoundDeviceAvailable(true);
  }
  void TearDown() override {
    platform::SetSoundDeviceAvailable(false);
    CTextTest::TearDown();
  }

  // A decor set up as CreateDynamicText sets it up by default (size 16, interval 100, speed
  // 200, line_space 8), wrapping at a width or height that is not 0, started in the recording
  // context, hidden.
  std::unique_ptr<CDynamicText> Make(int width = 0, int height = 0, bool horizontal = true) {
    auto text = std::make_unique<CDynamicText>(0, 0, 0, width, height);
    text->SetDirection(horizontal);
    text->SetWrap(horizontal ? width != 0 : height != 0);
    text->SetLineSpace(8);
    text->SetBaseSize(16);
    text->SetBaseSpeed(200);
    text->SetBaseInterval(100);
    return text;
  }
  void Start(CDynamicText& text) {
    text.SetContext(&reports);
    text.Start();
  }
  // Shown and typing from 0.
  void Show(CDynamicText& text) {
    text.SetVisible(true, false);
    text.OnEnter(0);
  }

  // The nth character, picture or object.
  static const CTextBoxElement& Nth(const CDynamicText& text, int n) {
    int index = -1;
    for (int i = 0; i <= n; ++i) index = text.NextPositionedElement(index);
    EXPECT_GE(index, 0);
    return static_cast<const CTextBoxElement&>(*text.GetElements()[static_cast<size_t>(index)]);
  }

  text_fixture::CTextReports reports;
};

// Wrapping at size 24 and w = 100: the fifth character starts a line at indent_next, a break
// at indent_head; a character ending exactly at w stays; "Auto" never wraps; an element wider
// than w leaves its line empty and reaches past w on the next.
TEST_F(DynamicTextTest, LinesWrapAtTheWidth) {
  struct CCase {
    const char* markup;
    int width;
    int indentHead;
    int character;
    CIntRect cell;
  };
  const CCase cases[] = {
      {"aaaaa", 100, 0, 4, {7, 32, 31, 56}},      {"aaaaa", 100, 0, 3, {72, 0, 96, 24}},
      {"a<BR>a", 100, 5, 1, {5, 32, 29, 56}},     {"aaaa", 96, 0, 3, {72, 0, 96, 24}},
      {"aaaaaaaaaa", 0, 0, 9, {216, 0, 240, 24}}, {"a", 20, 0, 0, {7, 24, 31, 48}},
  };
  for (const CCase& c : cases) {
    std::unique_ptr<CDynamicText> text = Make(c.width);
    text->SetBaseSize(24);
    text->SetIndentHead(c.indentHead);
    text->SetIndentNext(7);
    Start(*text);
    text->AddText(c.markup, "");
    EXPECT_EQ(Nth(*text, c.character).cell, c.cell) << c.markup << " w=" << c.width;
  }
}

// "Center" moves a line ending at 120 right by 40 in a box 200 wide; the layout cells stay
// where the pen put them.
TEST_F(DynamicTextTest, CenterMovesPicturesNotCells) {
  std::unique_ptr<CDynamicText> text = Make(200);
  text->SetBaseSize(24);
  text->SetHAlign(2);
  Start(*text);
  text->AddText("aaaaa", "");
  EXPECT_EQ(Nth(*text, 0).pictureRect, CIntRect(40, 0, 64, 24));
  EXPECT_EQ(Nth(*text, 4).pictureRect, CIntRect(136, 0, 160, 24));
  CIntPoint cell;
  EXPECT_EQ(text->GetElementPosition(text->NextPositionedElement(-1), cell), 0);
  EXPECT_EQ(cell, CIntPoint(0, 0));
}

// "JustFit": one character goes to the middle of the free room, several spread from 0.
TEST_F(DynamicTextTest, JustFitSpreadsTheLine) {
  std::unique_ptr<CDynamicText> one = Make(100);
  one->SetHAlign(5);
  Start(*one);
  one->AddText("a", "");
  EXPECT_EQ(Nth(*one, 0).pictureRect, CIntRect(42, 0, 58, 16));

  std::unique_ptr<CDynamicText> three = Make(100);
  three->SetHAlign(5);
  three->SetIndentHead(4);
  Start(*three);
  three->AddText("aaa", "");
  EXPECT_EQ(Nth(*three, 0).pictureRect.left, 0);
  EXPECT_EQ(Nth(*three, 1).pictureRect.left, 16 + 24);
  EXPECT_EQ(Nth(*three, 2).pictureRect.left, 80);
}

// Vertical "あいうえお" at size 16, h = 48: two columns, the first at the right (x 24) after
// mirroring, the second at x 0.
TEST_F(DynamicTextTest, VerticalColumnsMirror) {
  std::unique_ptr<CDynamicText> text = Make(300, 48, false);
  Start(*text);
  text->AddText(Sjis("あいうえお"), "");
  EXPECT_EQ(Nth(*text, 0).pictureRect, CIntRect(24, 0, 40, 16));
  EXPECT_EQ(Nth(*text, 2).pictureRect, CIntRect(24, 32, 40, 48));
  EXPECT_EQ(Nth(*text, 3).pictureRect, CIntRect(0, 0, 16, 16));
  EXPECT_EQ(Nth(*text, 4).pictureRect, CIntRect(0, 16, 16, 32));
}

// "(漢字/かんじ)" with ruby_size 8: the hidden child RUBY000 at (4, -8), 24 wide, types its
// three characters 50 ms apart.
TEST_F(DynamicTextTest, RubyChildSpansItsBase) {
  std::unique_ptr<CDynamicText> text = Make();
  text->SetRubySize(8);
  Start(*text);
  text->AddText(Sjis("(漢字/かんじ)"), "");
  CDecor* child = text->GetChild("RUBY000");
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->GetKind(), kDecorDynamicText);
  auto& ruby = static_cast<CDynamicText&>(*child);
  double x, y;
  ruby.GetPosition(x, y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -8);
  int width, height;
  ruby.GetSize(width, height);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(ruby.GetBaseStyle().interval, 50u);
  EXPECT_EQ(ruby.GetBaseStyle().speed, 0u);
  EXPECT_EQ(ruby.GetBaseStyle().face, "G");
  EXPECT_FALSE(ruby.IsShown());

  // It shows when typing reaches the ruby.
  Show(*text);
  text->TickContent(0);
  EXPECT_TRUE(ruby.IsShown());
  EXPECT_EQ(ruby.GetTypingState(), kTypingRunning);
}

// A ruby in a ruby and ruby_size below 1 with ruby text are the "Internal Error" box.
TEST_F(DynamicTextTest, RubyFaultsAreInternalErrors) {
  std::unique_ptr<CDynamicText> nested = Make();
  Start(*nested);
  EXPECT_EQ(text_fixture::FatalCaptions(
                [&] { nested->AddText(Sjis("<RUBY text='x'>a<RUBY text='y'>b"), ""); }),
            std::vector<std::string>{"Internal Error"});
  std::unique_ptr<CDynamicText> small = Make();
  small->SetRubySize(0);
  Start(*small);
  EXPECT_EQ(text_fixture::FatalCaptions([&] { small->AddText(Sjis("(漢字/かんじ)"), ""); }),
            std::vector<std::string>{"Internal Error"});
}

// After "a" in an empty decor the list is start, style, character, end.
TEST_F(DynamicTextTest, ElementQueries) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("a", "");
  ASSERT_EQ(text->GetElements().size(), 4u);
  EXPECT_EQ(text->NextPositionedElement(-1), 2);
  EXPECT_EQ(text->NextPositionedElement(2), -1);
  EXPECT_EQ(text->PrevPositionedElement(2), -1);
  EXPECT_EQ(text->PrevPositionedElement(3), 2);
  EXPECT_EQ(text->PrevPositionedElement(100), 2);
  CIntPoint point;
  EXPECT_EQ(text->GetElementPosition(1, point), -1);
  EXPECT_EQ(text->GetElementPosition(-1, point), -1);
  EXPECT_EQ(text->GetElementPosition(4, point), -1);
  EXPECT_EQ(text->GetElementPosition(2, point), 0);
}

// "abc" at interval 100 and speed 200 ends at 400 for "Fade" and "Normal", at 300 with speed
// 50; "Bang" adds its 250 ms of shaking, less what the intervals after it already cover.
TEST_F(DynamicTextTest, TotalTimeCoversTheLastEffect) {
  struct CCase {
    const char* markup;
    int total;
  };
  const CCase cases[] = {
      {"abc", 400},
      {"<FONT effect=\"Fade\">abc", 400},
      {"<FONT speed=50>abc", 300},
      {"<FONT speed=0 effect=\"Fade\">abc", 300},
      {"<FONT effect=\"Bang\">abc", 650},
      {"<FONT effect=\"Bang\">a</FONT>bc", 450},
      {"a.b", 400},
  };
  for (const CCase& c : cases) {
    std::unique_ptr<CDynamicText> text = Make();
    Start(*text);
    text->AddText(c.markup, "");
    EXPECT_EQ(text->GetTotalTime(), c.total) << c.markup;
    EXPECT_EQ(text->GetTypedTime(), 300) << c.markup;
  }
}

// Markup times near the int limit add up to a time that an int holds at its limit, never to a
// sum that wraps negative.
TEST_F(DynamicTextTest, TimesNearTheIntLimitStopAtIt) {
  struct CCase {
    const char* markup;
    int total;
    int typed;
  };
  const CCase cases[] = {
      {"<WAIT time=2147483647>ab", INT_MAX, INT_MAX},
      {"<FONT interval=2147483647>abc", INT_MAX, INT_MAX},
      {"<FONT speed=2147483647>a", INT_MAX, 100},
      {"<FONT speed=2147483647 effect=\"Bang\">a", INT_MAX, 100},
      {"<FONT interval=2147483647 speed=2147483647>abc", INT_MAX, INT_MAX},
  };
  for (const CCase& c : cases) {
    std::unique_ptr<CDynamicText> text = Make();
    Start(*text);
    text->AddText(c.markup, "");
    EXPECT_EQ(text->GetTotalTime(), c.total) << c.markup;
    EXPECT_EQ(text->GetTypedTime(), c.typed) << c.markup;
  }
}

// The typing ends at the total time, not before: state 2 at 399 ms, 4 at 400 ms; each
// character starts at its interval.
TEST_F(DynamicTextTest, TypingEndsAtTheTotalTime) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("<FONT effect=\"Fade\">abc", "");
  EXPECT_EQ(text->GetTypingState(), kTypingErased);
  Show(*text);
  EXPECT_EQ(text->CountStartedElements(), 1);
  EXPECT_TRUE(text->IsActionRunning(kChannelAll));
  EXPECT_EQ(text->GetRestActionTime(kChannelEffect), 400u);
  text->TickContent(199);
  EXPECT_EQ(text->CountStartedElements(), 2);
  text->TickContent(1);
  EXPECT_EQ(text->CountStartedElements(), 3);
  text->TickContent(199);
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  text->TickContent(1);
  EXPECT_EQ(text->GetTypingState(), kTypingDone);
  EXPECT_FALSE(text->IsActionRunning(kChannelAll));
}

// Speed 0 shows a character plainly from its start, whatever the effect; a running "Fade" is
// half-transparent; "Bang" ends 250 ms after its speed.
TEST_F(DynamicTextTest, EffectsAtTheirTimes) {
  std::unique_ptr<CDynamicText> text = Make();
  const CTextStyle& style = text->GetBaseStyle();
  const CIntRect box(0, 0, 16, 16);
  for (int effect = 1; effect <= 13; ++effect) {
    CTransform2D plain;
    EXPECT_EQ(text->ApplyTypingEffect(effect, 0, 0, plain, box, style), 0) << effect;
    EXPECT_EQ(plain.alpha, 1.0) << effect;
    EXPECT_EQ(plain.matrix.m00, 1.0) << effect;
  }
  CTransform2D fade;
  EXPECT_EQ(text->ApplyTypingEffect(5, 200, 100, fade, box, style), 100);
  EXPECT_NEAR(fade.alpha, 1 - std::cos(3.14159265358979 / 4), 1e-9);
  CTransform2D bang;
  EXPECT_EQ(text->ApplyTypingEffect(3, 200, 449, bang, box, style), 1);
  EXPECT_EQ(text->ApplyTypingEffect(3, 200, 450, bang, box, style), 0);
  EXPECT_EQ(text->ApplyTypingEffect(5, 200, 200, fade, box, style), 0);
}

// "a<W>b": b waits for "Next", which passes the click wait with the time waited; a "Next"
// before the typing reaches the click wait runs through; two pass "a<W>b<W>c".
TEST_F(DynamicTextTest, ClickWaitsWaitForNext) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("<FONT speed=0>a<W>b", "");
  Show(*text);
  text->TickContent(100);
  EXPECT_EQ(text->GetTypingState(), kTypingClickWait);
  EXPECT_FALSE(text->IsActionRunning(kChannelAll));
  text->TickContent(500);
  EXPECT_EQ(text->CountStartedElements(), 1);
  text->ReceiveMessage(MakeStringVariant("Next"));
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  EXPECT_EQ(text->GetTotalTime(), 700);
  text->TickContent(0);
  EXPECT_EQ(text->CountStartedElements(), 2);
  text->TickContent(100);
  EXPECT_EQ(text->GetTypingState(), kTypingDone);

  std::unique_ptr<CDynamicText> early = Make();
  Start(*early);
  early->AddText("<FONT speed=0>a<W>b", "");
  Show(*early);
  early->ReceiveMessage(MakeStringVariant("Next"));
  early->TickContent(200);
  EXPECT_EQ(early->GetTypingState(), kTypingDone);

  std::unique_ptr<CDynamicText> two = Make();
  Start(*two);
  two->AddText("<FONT speed=0>a<W>b<W>c", "");
  Show(*two);
  two->TickContent(50);
  two->ReceiveMessage(MakeStringVariant("Next"));
  two->ReceiveMessage(MakeStringVariant("Next"));
  two->TickContent(50);
  EXPECT_EQ(two->GetTypingState(), kTypingRunning);
  two->TickContent(200);
  EXPECT_EQ(two->GetTypingState(), kTypingDone);
  EXPECT_EQ(two->CountStartedElements(), 3);
}

// "Erase" hides the text and stops the clock; "Typing" resumes from the time erased;
// "TypeOut" at a click wait shows everything and leaves the click wait unpassed.
TEST_F(DynamicTextTest, EraseTypingAndTypeOut) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("abc<W>d", "");
  Show(*text);
  text->TickContent(150);
  text->ReceiveMessage(MakeStringVariant("Erase"));
  EXPECT_EQ(text->GetTypingState(), kTypingErased);
  CIntRect bounds;
  text->GetDrawBounds(bounds);
  EXPECT_TRUE(bounds.IsEmpty());
  text->TickContent(1000);
  EXPECT_EQ(text->GetElapsed(), 150);
  text->ReceiveMessage(MakeStringVariant("Typing"));
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  text->TickContent(150);
  EXPECT_EQ(text->GetTypingState(), kTypingClickWait);
  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_EQ(text->GetTypingState(), kTypingDone);
  text->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 64, 16));
  const auto& wait = static_cast<const CTextClickWaitElement&>(*text->GetElements()[5]);
  ASSERT_EQ(wait.GetKind(), kTextElementClickWait);
  EXPECT_FALSE(wait.passed);
}

// With hit mode "Detail" the transparent half of a glyph is no hit, nor is an opaque pixel of
// a decor at opacity 0.2 (255 x 0.2 = 51, not above 64); "Rect" hits the whole picture.
TEST_F(DynamicTextTest, HitTests) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("ad", "");
  Show(*text);
  CTransform2D identity;
  EXPECT_EQ(text->HitTestElements(20, 4, identity, false), -1) << "d has not started";
  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_EQ(text->HitTestElements(4, 4, identity, false), 2);
  EXPECT_EQ(text->HitTestElements(20, 4, identity, false), 3);
  EXPECT_EQ(text->HitTestElements(28, 4, identity, false), -1);
  text->SetHitMode(kHitRect);
  EXPECT_EQ(text->HitTestElements(28, 4, identity, false), 3);
  text->SetHitMode(kHitDetail);
  CTransform2D faint;
  faint.alpha = 0.2;
  EXPECT_EQ(text->HitTestElements(4, 4, faint, false), -1);
  faint.alpha = 0.26;
  EXPECT_EQ(text->HitTestElements(4, 4, faint, false), 2);
  text->SetHitMode(kHitNone);
  EXPECT_FALSE(text->HitTestSelf(4, 4, identity, false));
}

// shadow_thick 8 makes shadow pictures 16 pixels larger than the glyph's, no more opaque than
// 192, and the content bounds reach the shadows.
TEST_F(DynamicTextTest, SoftShadow) {
  std::unique_ptr<CDynamicText> text = Make();
  text->SetShadowColor(0xFF000000u);
  text->SetShadowThick(8);
  Start(*text);
  text->AddText("a", "");
  const CTextBoxElement& box = Nth(*text, 0);
  ASSERT_NE(box.shadow, nullptr);
  EXPECT_EQ(box.shadow->GetWidth(), box.picture->GetWidth() + 16);
  EXPECT_EQ(box.shadow->GetHeight(), box.picture->GetHeight() + 16);
  uint32_t most = 0;
  for (int y = 0; y < box.shadow->GetHeight(); ++y) {
    for (int x = 0; x < box.shadow->GetWidth(); ++x)
      most = std::max(most, box.shadow->GetPixel(x, y) >> 24);
  }
  EXPECT_EQ(most, 192u);
  EXPECT_EQ(box.shadowRect, CIntRect(-8, -8, 24, 24));
  EXPECT_EQ(text->GetContentBounds(), CIntRect(-8, -8, 24, 24));
  EXPECT_EQ(text->GetTextBounds(), CIntRect(0, 0, 16, 16));
}

// Drawing: nothing while erased; a "Fade" character half way through its effect is drawn
// faint, typed out in full; the redraw area while typing is that of the animating character.
TEST_F(DynamicTextTest, DrawsAsTyped) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("<FONT effect=\"Fade\">ab", "");
  CSurface target;
  ASSERT_EQ(target.CreateFilled(48, 16, 0xFFFFFFFFu), CSurface::kOk);
  const CTransform2D identity;
  text->DrawSelf(target, identity, nullptr);
  EXPECT_EQ(target.GetPixel(4, 4), 0xFFFFFFFFu) << "erased";

  Show(*text);
  text->TickContent(50);
  text->EndFrame();
  std::vector<CIntRect> flushed;
  text->FlushDirtyRects(flushed, identity, nullptr);
  ASSERT_FALSE(flushed.empty());
  EXPECT_EQ(flushed.back(), CIntRect(0, 0, 16, 16)) << "only a has started";
  text->TickContent(49);
  text->DrawSelf(target, identity, nullptr);
  const uint32_t faint = target.GetPixel(4, 4) & 0xFF;
  EXPECT_GT(faint, 150u);
  EXPECT_LT(faint, 210u);
  EXPECT_EQ(target.GetPixel(20, 4), 0xFFFFFFFFu) << "b starts at 100";

  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  target.FillRect(0xFFFFFFFFu, nullptr);
  text->DrawSelf(target, identity, nullptr);
  EXPECT_EQ(target.GetPixel(4, 4), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(20, 4), 0xFF000000u);
}

// Typed out frame by frame, the text leaves whole: taken away (or moved with its parent), it hands
// on the area of every character it shows, not only that of the last one to settle.
TEST_F(DynamicTextTest, LeavingHandsOnAllItShows) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("abc", "");
  Show(*text);
  for (int frame = 0; frame < 10; ++frame) {
    text->TickContent(50);
    text->EndFrame();
  }
  std::vector<CIntRect> flushed;
  text->FlushDirtyRects(flushed, CTransform2D(), nullptr);
  CIntRect all;
  for (const CIntRect& rect : flushed) UnionRect(all, all, rect);
  EXPECT_EQ(all, CIntRect(0, 0, 48, 16));
}

// A picture that cannot be loaded is the "Internal Error" box.
TEST_F(DynamicTextTest, MissingPictureIsAnInternalError) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  EXPECT_EQ(text_fixture::FatalCaptions([&] { text->AddText("a<IMG src=\"missing.png\">", ""); }),
            std::vector<std::string>{"Internal Error"});
}

// A style sound plays on SE channel 0 for every character; without a sound device the
// characters type silently; "SOUND" plays once.
TEST_F(DynamicTextTest, TypingSounds) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("<FONT sound=\"t.wav\">aa<SOUND src=\"s.wav\">", "");
  Show(*text);
  text->TickContent(0);
  EXPECT_EQ(reports.sound.log.back(), "2/0 Play");
  reports.sound.log.clear();
  text->TickContent(100);
  EXPECT_EQ(reports.sound.log.back(), "2/0 Play");
  reports.sound.log.clear();
  text->TickContent(100);
  const std::vector<std::string> once = {"HasChannel 2 0", "LoadChannel 2 0 s.wav",
                                         "StopChannel 2 0",
                                         "Play 2 channel=0 loop=0 volume=1 pan=0 ratio=1"};
  EXPECT_EQ(reports.sound.log, once);

  reports.sound.log.clear();
  platform::SetSoundDeviceAvailable(false);
  std::unique_ptr<CDynamicText> quiet = Make();
  Start(*quiet);
  quiet->AddText("<FONT sound=\"t.wav\">aa", "");
  Show(*quiet);
  quiet->TickContent(300);
  EXPECT_EQ(quiet->GetTypingState(), kTypingDone);
  EXPECT_TRUE(reports.sound.log.empty());
}

// The reports: begin when typing reaches an addition, the log once its time has come (the
// same-key flag when the key repeats), the end with the end point and the characters added.
TEST_F(DynamicTextTest, ReportsFollowTheTyping) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  Show(*text);
  text->AddText("ab", "L1");
  text->TickContent(0);
  EXPECT_EQ(reports.log, (std::vector<std::string>{"begin"}));
  text->TickContent(299);
  EXPECT_EQ(reports.log.size(), 1u);
  text->TickContent(1);
  EXPECT_EQ(reports.log, (std::vector<std::string>{"begin", "logged L1 ab voice=", "end 32,8 2"}));
  text->AddText("c", "L1");
  text->TickContent(300);
  EXPECT_EQ(reports.log[4], "logged L1 c voice= same");
  text->Stop();
  EXPECT_EQ(reports.log.back(), "removed");
}

// Text added after the previous text was typed out starts at once: the wait put before it
// covers the time since.
TEST_F(DynamicTextTest, LaterAdditionStartsNow) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  text->AddText("a", "");
  Show(*text);
  text->TickContent(1000);
  EXPECT_EQ(text->GetTypingState(), kTypingDone);
  text->AddText("b", "");
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  EXPECT_EQ(text->CountStartedElements(), 2);
  EXPECT_EQ(text->GetTotalTime(), 1200);
}

// A hidden decor given text stays erased until it appears; a clear lays out the base text
// again (typing it at once when the decor is shown), whose open tags go on in later additions.
TEST_F(DynamicTextTest, HiddenDecorWaitsAndClearKeepsTheBase) {
  std::unique_ptr<CDynamicText> text = Make();
  text->SetBaseText("<FONT color=red>");
  Start(*text);
  text->AddText("a", "");
  EXPECT_EQ(text->GetTypingState(), kTypingErased);
  EXPECT_EQ(text->GetCurrentStyle().color, 0xFFFF0000u);
  text->Appear();
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
  text->Clear();
  EXPECT_EQ(text->GetTypingState(), kTypingRunning) << "shown: the base text types at once";
  text->AddText("b", "");
  EXPECT_EQ(text->GetCurrentStyle().color, 0xFFFF0000u);
  EXPECT_EQ(text->GetTypingState(), kTypingRunning);
}

// A skipped text catches up at "TypeOut": its log and end are reported in the same frame,
// without sounds, and its rubies show.
TEST_F(DynamicTextTest, TypeOutRunsSkippedEvents) {
  std::unique_ptr<CDynamicText> text = Make();
  Start(*text);
  Show(*text);
  text->AddText(Sjis("<FONT sound=\"t.wav\">(漢字/かんじ)b"), "L3");
  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_EQ(reports.log,
            (std::vector<std::string>{
                "begin", "logged L3 " + Sjis("<RUBY text='かんじ'>漢字</RUBY>b") + " voice=",
                "end 48,8 3"}));
  EXPECT_TRUE(reports.sound.log.empty());
  CDecor* ruby = text->GetChild("RUBY000");
  ASSERT_NE(ruby, nullptr);
  EXPECT_TRUE(ruby->IsShown());
  EXPECT_EQ(static_cast<CDynamicText*>(ruby)->GetTypingState(), kTypingDone);
  text->Clear();
  text->TickContent(100);
  EXPECT_EQ(reports.log.size(), 3u);
}

using DynamicTextSystemFaceTest = text_fixture::CTextTest;

// Characters repeated in one addition, in the system face at four times quality: each one's
// measures, glyph and soft shadow are those the character gets when it is added alone after
// the same tags. A repeat that took the pictures of another character, style or size would differ.
TEST_F(DynamicTextSystemFaceTest, RepeatedCharactersGetTheirOwnPictures) {
  const std::string markup =
      Sjis("あいあ<FONT color=red>あい</FONT>あ<B>あA</B>Aあ<FONT size=20>あ</FONT>い");
  // The markup in pieces: a character, or a tag that the characters after it carry.
  std::vector<std::string> pieces;
  for (size_t at = 0; at < markup.size();) {
    size_t length = IsSjisLeadByte(static_cast<unsigned char>(markup[at])) ? 2 : 1;
    if (markup[at] == '<') length = markup.find('>', at) + 1 - at;
    pieces.push_back(markup.substr(at, length));
    at += length;
  }
  auto make = [](const std::string& added) {
    auto text = std::make_unique<CDynamicText>(0, 0, 0, 0, 0);
    text->SetBaseSize(16);
    text->SetShadowColor(0xFF000000u);
    text->SetShadowThick(2);
    text->Start();
    text->AddText(added, "");
    return text;
  };
  const std::unique_ptr<CDynamicText> whole = make(markup);
  auto measures = [](const CTextBoxElement& box) {
    return std::vector<int>{box.pictureX,      box.pictureY,     box.advanceWidth,
                            box.advanceHeight, box.pictureWidth, box.pictureHeight,
                            box.ascent,        box.descent};
  };

  std::string tags;
  int character = -1;
  for (const std::string& piece : pieces) {
    if (piece[0] == '<') {
      tags += piece;
      continue;
    }
    ++character;
    int index = -1;
    for (int i = 0; i <= character; ++i) index = whole->NextPositionedElement(index);
    ASSERT_GE(index, 0);
    const auto& got =
        static_cast<const CTextBoxElement&>(*whole->GetElements()[static_cast<size_t>(index)]);
    const std::unique_ptr<CDynamicText> alone = make(tags + piece);
    const int first = alone->NextPositionedElement(-1);
    ASSERT_GE(first, 0);
    const auto& expected =
        static_cast<const CTextBoxElement&>(*alone->GetElements()[static_cast<size_t>(first)]);
    EXPECT_EQ(measures(got), measures(expected)) << character;
    ASSERT_TRUE(got.picture && got.shadow && expected.picture && expected.shadow) << character;
    EXPECT_EQ(velmora_test::PictureDifference(*got.picture, *expected.picture), "") << character;
    EXPECT_EQ(got.picture->HasAlpha(), expected.picture->HasAlpha()) << character;
    EXPECT_EQ(velmora_test::PictureDifference(*got.shadow, *expected.shadow), "") << character;
  }
  EXPECT_EQ(character, 11);
}

}  // namespace
