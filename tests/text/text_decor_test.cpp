// The Text decor: layout on box-shaped raster fonts made here, the typing states and their
// reports, the appearance times of characters and rubies, the "Bang" effect, typing sounds,
// the log markup and hit tests while typing and typed out.

#include <gtest/gtest.h>

#include <climits>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "foundation/file_path.h"
#include "platform/audio_device.h"
#include "script/values/variant.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/text/text_decor_support.h"
#include "tests/text/text_fixture.h"
#include "text/decors/text.h"
#include "text/fonts/font_registry.h"

namespace {

using text_fixture::Box;
using text_fixture::BoxFont;

class TextDecorTest : public text_fixture::CTextTest {
 protected:
  void SetUp() override {
    CTextTest::SetUp();
    // "M" at 16: A 30, B 25, C 20, K 16 wide, inked all over; D 16 wide, inked in its left
    // half; the blank 16 wide. "G" at 8: a, b, c 8 wide.
    text_fixture::WriteSystemPack(
        {{"Font.def",
          "\"M\", \"Custom\", \"System\\\\m.fnt\"\r\n\"G\", \"Custom\", \"System\\\\g.fnt\"\r\n"},
         {"m.fnt", BoxFont(16, {{'A', Box(30, 16, 30)},
                                {'B', Box(25, 16, 25)},
                                {'C', Box(20, 16, 20)},
                                {'K', Box(16, 16, 16)},
                                {'D', Box(16, 16, 8)},
                                {' ', Box(16, 16, 0)}})},
         {"g.fnt", BoxFont(8, {{'a', Box(8, 8, 8)}, {'b', Box(8, 8, 8)}, {'c', Box(8, 8, 8)}})}});
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    platform::SetSoundDeviceAvailable(true);
  }
  void TearDown() override {
    platform::SetSoundDeviceAvailable(false);
    CTextTest::TearDown();
  }

  // A started Text decor of size 16, speed 200, interval 100, in the recording context.
  std::unique_ptr<CText> Make(const std::string& markup, int width = 0, int height = 0) {
    auto text = std::make_unique<CText>(0, 0, 0, width, height, markup);
    text->SetBaseSize(16);
    text->SetBaseSpeed(200);
    text->SetBaseInterval(100);
    text->SetFixedWidth(width != 0 || height != 0);
    return text;
  }
  void Start(CText& text) {
    text.SetContext(&reports);
    text.Start();
    text.SetVisible(true, false);
  }

  static CIntRect RectOf(const CText& text, int character) {
    int seen = 0;
    for (const auto& item : text.GetItems()) {
      if (!IsPlacedTextItem(*item)) continue;
      if (seen++ == character) return static_cast<const CTextPlacedItem&>(*item).rect;
    }
    return CIntRect(-1, -1, -1, -1);
  }

  text_fixture::CTextReports reports;
};

// Wrapping at a fixed width 100: the fourth 30-wide character goes to the next line, four
// 25-wide ones fit, the fourth ending exactly at 100; a break starts at indent_head, a wrap at
// indent_next.
TEST_F(TextDecorTest, LinesWrapAtTheBox) {
  struct CCase {
    const char* markup;
    int indentHead, indentNext;
    CIntRect last;
  };
  const CCase cases[] = {
      {"AAAA", 0, 0, {0, 24, 30, 40}},
      {"BBBB", 0, 0, {75, 0, 100, 16}},
      {"K<BR>K", 5, 7, {5, 24, 21, 40}},
      {"AAAA", 5, 7, {7, 24, 37, 40}},
  };
  for (const CCase& c : cases) {
    std::unique_ptr<CText> text = Make(c.markup, 100);
    text->SetIndentHead(c.indentHead);
    text->SetIndentNext(c.indentNext);
    Start(*text);
    const int characters = static_cast<int>(
        std::string(c.markup).find('<') == std::string::npos ? std::string(c.markup).size() : 2);
    EXPECT_EQ(RectOf(*text, characters - 1), c.last) << c.markup;
  }
}

// A ruby over two 16-wide characters: the child is at least 24 wide, centred over the base,
// 8 above its line, named RUBY0000, and types its three characters 50 ms apart.
TEST_F(TextDecorTest, RubyChildSitsOverItsBase) {
  std::unique_ptr<CText> text = Make("K<RUBY text='abc'>KK</RUBY>");
  Start(*text);
  CDecor* child = text->GetChild("RUBY0000");
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->GetKind(), kDecorText);
  auto& ruby = static_cast<CText&>(*child);
  double x, y;
  ruby.GetPosition(x, y);
  int width, height;
  ruby.GetSize(width, height);
  EXPECT_GE(width, 24);
  EXPECT_EQ(x, 16 + (32 - width) / 2);
  EXPECT_EQ(y, -8);
  EXPECT_EQ(ruby.GetBaseStyle().interval, 50u);
  EXPECT_EQ(ruby.GetBaseStyle().size, 8);
  EXPECT_EQ(ruby.GetBaseStyle().face, "G");
  EXPECT_FALSE(ruby.IsShown());
}

TEST_F(TextDecorTest, JustFitMovesOneCharacterToTheMiddle) {
  std::unique_ptr<CText> text = Make("C", 100);
  text->SetHAlign(kTextAlignJustFit);
  Start(*text);
  EXPECT_EQ(RectOf(*text, 0), CIntRect(40, 0, 60, 16));
  int width, height;
  text->GetSize(width, height);
  EXPECT_EQ(width, 100);
}

// Vertical text wraps into columns at the height; the first column ends up on the right.
TEST_F(TextDecorTest, VerticalColumnsStartOnTheRight) {
  std::unique_ptr<CText> text = Make("KKK", 0, 40);
  text->SetHorizontal(false);
  Start(*text);
  EXPECT_EQ(RectOf(*text, 0), CIntRect(24, 0, 40, 16));
  EXPECT_EQ(RectOf(*text, 1), CIntRect(24, 16, 40, 32));
  EXPECT_EQ(RectOf(*text, 2), CIntRect(0, 0, 16, 16));
}

// The typing states: built erased and idle; entered, typing and running; at the end the whole
// text, the log once and the end report; "TypeOut" again changes nothing; "Erase" and "Typing"
// type again and log again.
TEST_F(TextDecorTest, TypingStatesAndReports) {
  std::unique_ptr<CText> text = Make("KK");
  text->SetVoice("L1", CFilePath(), kLogBracketKey, false, 1.0f, 0.0f, 1.0f);
  Start(*text);
  CIntRect bounds;
  EXPECT_EQ(text->GetTypingState(), kTextErased);
  text->GetDrawBounds(bounds);
  EXPECT_TRUE(bounds.IsEmpty());
  EXPECT_FALSE(text->IsActionRunning(kChannelAll));
  EXPECT_EQ(text->GetTotalTypingTime(), 300);

  text->OnEnter(0);
  EXPECT_EQ(text->GetTypingState(), kTextTyping);
  EXPECT_TRUE(text->IsActionRunning(kChannelAll));
  EXPECT_TRUE(text->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(text->IsActionRunning(kChannelMove));
  EXPECT_EQ(text->GetRestActionTime(kChannelAll), 300u);
  text->TickContent(299);
  EXPECT_EQ(text->GetTypingState(), kTextTyping);
  EXPECT_EQ(text->GetRestActionTime(kChannelEffect), 1u);
  text->TickContent(1);
  EXPECT_EQ(text->GetTypingState(), kTextTypedOut);
  EXPECT_FALSE(text->IsActionRunning(kChannelAll));
  text->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 32, 16));
  const std::vector<std::string> once = {"begin", "logged L1 \x81\x75KK\x81\x76 voice= bracketed",
                                         "end 32,8 2"};
  EXPECT_EQ(reports.log, once);

  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_EQ(reports.log, once);

  text->ReceiveMessage(MakeStringVariant("Erase"));
  EXPECT_EQ(text->GetTypingState(), kTextErased);
  text->ReceiveMessage(MakeStringVariant("Typing"));
  EXPECT_EQ(text->GetTypingState(), kTextTyping);
  text->TickContent(300);
  EXPECT_EQ(reports.log.size(), 5u);
  EXPECT_EQ(reports.log[3], once[1]);

  text->Stop();
  EXPECT_EQ(reports.log.back(), "removed");
}

// "TypeOut" while typing logs at once and shows every ruby, those typing had not reached too.
TEST_F(TextDecorTest, TypeOutShowsUnreachedRubies) {
  std::unique_ptr<CText> text = Make("KKKK<RUBY text='ab'>KK</RUBY>");
  text->SetVoice("id", CFilePath(), kLogBracketNone, false, 1.0f, 0.0f, 1.0f);
  Start(*text);
  text->OnEnter(0);
  text->TickContent(100);
  CDecor* ruby = text->GetChild("RUBY0000");
  ASSERT_NE(ruby, nullptr);
  EXPECT_FALSE(ruby->IsShown());
  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_TRUE(ruby->IsShown());
  EXPECT_EQ(static_cast<CText*>(ruby)->GetTypingState(), kTextTypedOut);
  EXPECT_EQ(reports.log[1], "logged id KKKK<RUBY text='ab'>KK</RUBY> voice=");
}

// A ruby child is shown and starts typing when the parent's typing reaches it, with the time
// already past; "Erase" and "Typing" hide its text and start it again.
TEST_F(TextDecorTest, RubyTypesWhenReached) {
  std::unique_ptr<CText> text = Make("K<RUBY text='abc'>KK</RUBY>");
  Start(*text);
  text->OnEnter(0);
  auto* ruby = static_cast<CText*>(text->GetChild("RUBY0000"));
  text->TickContent(90);
  EXPECT_FALSE(ruby->IsShown());
  text->TickContent(20);
  EXPECT_TRUE(ruby->IsShown());
  EXPECT_EQ(ruby->GetTypingState(), kTextTyping);
  EXPECT_EQ(ruby->GetElapsed(), 10);
  text->ReceiveMessage(MakeStringVariant("Erase"));
  EXPECT_EQ(ruby->GetTypingState(), kTextErased);
  text->ReceiveMessage(MakeStringVariant("Typing"));
  EXPECT_EQ(ruby->GetTypingState(), kTextErased);
  text->TickContent(130);
  EXPECT_EQ(ruby->GetTypingState(), kTextTyping);
  EXPECT_EQ(ruby->GetElapsed(), 30);
}

// Character k of a text with interval 100 is first drawn at k x 100 ms.
TEST_F(TextDecorTest, CharactersAppearAtTheirInterval) {
  std::unique_ptr<CText> text = Make("KKKK");
  Start(*text);
  text->OnEnter(0);
  std::vector<int> firstDrawn;
  int drawn = 0;
  for (int ms = 0; ms <= 500; ms += 10) {
    if (ms > 0) text->TickContent(10);
    if (text->GetTypingState() != kTextTyping) break;
    CIntRect bounds;
    text->GetDrawBounds(bounds);
    const int now = bounds.IsEmpty() ? 0 : bounds.right / 16;
    for (; drawn < now; ++drawn) firstDrawn.push_back(ms);
  }
  EXPECT_EQ(firstDrawn, (std::vector<int>{0, 100, 200, 300}));
}

// Typed out frame by frame, the text leaves whole even when its typing ends in the frame that
// takes it away (as an auto mode without a wait does): it hands on the area of every character it
// shows, not only the area it drew whole when the typing began.
TEST_F(TextDecorTest, LeavingHandsOnAllItShows) {
  std::unique_ptr<CText> text = Make("KKKK");
  Start(*text);
  text->OnEnter(0);
  text->EndFrame();
  while (text->GetTypingState() == kTextTyping) {
    text->TickContent(50);
    if (text->GetTypingState() == kTextTyping) text->EndFrame();
  }
  std::vector<CIntRect> flushed;
  text->FlushDirtyRects(flushed, CTransform2D(), nullptr);
  CIntRect all;
  for (const CIntRect& rect : flushed) UnionRect(all, all, rect);
  EXPECT_EQ(all, CIntRect(0, 0, 64, 16));
}

// Markup times near the int limit, on the plain text and inside a ruby's base, add up to a
// typing time that an int holds at its limit, never to a sum that wraps negative.
TEST_F(TextDecorTest, TimesNearTheIntLimitStopAtIt) {
  const char* const markups[] = {
      "<WAIT time=2147483647>KK",
      "<FONT interval=2147483647>KKK",
      "<FONT interval=2147483647 speed=2147483647>KKK",
      "<RUBY text=\"KK\"><FONT interval=2147483647>KKK</RUBY>",
      "<RUBY text=\"K\"><WAIT time=2147483647><WAIT time=2147483647>KK</RUBY>",
  };
  for (const char* markup : markups) {
    std::unique_ptr<CText> text = Make(markup);
    Start(*text);
    EXPECT_EQ(text->GetTotalTypingTime(), INT_MAX) << markup;
    text->OnEnter(0);
    text->TickContent(1000);
    EXPECT_EQ(text->GetTypingState(), kTextTyping) << markup;
  }
}

// "Bang" at speed 200, interval 100: one character takes 450 ms; it shrinks from twice its size
// (1.75 at 100 ms), then shakes by at most 2 pixels until 450 ms.
TEST_F(TextDecorTest, BangShrinksThenShakes) {
  std::unique_ptr<CText> text = Make("<FONT effect=\"Bang\">K");
  Start(*text);
  EXPECT_EQ(text->GetTotalTypingTime(), 450);
  const CTextStyle& style = text->GetBaseStyle();
  const CIntRect cell(0, 0, 16, 16);
  CTransform2D at0, at100;
  EXPECT_EQ(text->ApplyTypingEffect(3, 200, 0, at0, cell, style), 450);
  EXPECT_DOUBLE_EQ(at0.matrix.m00, 2.0);
  text->ApplyTypingEffect(3, 200, 100, at100, cell, style);
  EXPECT_DOUBLE_EQ(at100.matrix.m00, 1.75);
  for (int time = 200; time < 450; time += 10) {
    CTransform2D shake;
    EXPECT_EQ(text->ApplyTypingEffect(3, 200, time, shake, cell, style), 450 - time);
    EXPECT_DOUBLE_EQ(shake.matrix.m00, 1.0);
    EXPECT_LE(std::abs(shake.matrix.m20), 2.0) << time;
    EXPECT_LE(std::abs(shake.matrix.m21), 2.0) << time;
  }
  CTransform2D done;
  EXPECT_EQ(text->ApplyTypingEffect(3, 200, 450, done, cell, style), 0);
}

// A typing sound loads SE channel 0 only when it holds another file, then sets the volume,
// stops and plays; without a sound device nothing is asked.
TEST_F(TextDecorTest, TypingSoundsPlayOnChannelZero) {
  std::unique_ptr<CText> text = Make("<FONT sound=\"t.wav\">KK");
  Start(*text);
  text->OnEnter(0);
  const std::vector<std::string> first = {
      "HasChannel 2 0", "CreateChannel 2 0", "GetChannel 2 0", "LoadChannel 2 0 t.wav",
      "GetChannel 2 0", "2/0 SetVolume 1",   "2/0 Stop",       "2/0 Play"};
  EXPECT_EQ(reports.sound.log, first);
  reports.sound.log.clear();
  text->TickContent(100);
  const std::vector<std::string> second = {"HasChannel 2 0", "GetChannel 2 0", "2/0 SetVolume 1",
                                           "2/0 Stop", "2/0 Play"};
  EXPECT_EQ(reports.sound.log, second);

  reports.sound.log.clear();
  text->ReceiveMessage(MakeStringVariant("Typing"));
  text->TickContent(0);
  EXPECT_EQ(reports.sound.log, second) << "typing again sounds again";

  reports.sound.log.clear();
  platform::SetSoundDeviceAvailable(false);
  text->ReceiveMessage(MakeStringVariant("Typing"));
  text->TickContent(200);
  EXPECT_TRUE(reports.sound.log.empty());
}

// The log leaves blanks and breaks out, keeps escapes and pictures, and wraps the text in its
// bracket.
TEST_F(TextDecorTest, LogMarkupAndBrackets) {
  struct CCase {
    const char* markup;
    int bracket;
    const char* log;
  };
  const CCase cases[] = {
      {"K K<BR>K", kLogBracketKey, "\x81\x75KKK\x81\x76"},
      {"K&<K", kLogBracketNone, "K&<K"},
      {"KKK", 7, " &'KKK&'"},
      {"KKK", 8, " &\"KKK&\""},
      {"K", 2, "\x81\x40K"},
      {"<B>K</B>,<WAIT time=5>K", kLogBracketNone, "KK"},
  };
  for (const CCase& c : cases) {
    std::unique_ptr<CText> text = Make(c.markup);
    text->SetVoice("k", CFilePath(), c.bracket, false, 1.0f, 0.0f, 1.0f);
    text->ParseMarkup(true);
    EXPECT_EQ(text->BuildLogMarkup(), c.log) << c.markup;
  }
}

// While typing a character not yet reached is never hit, whatever the hit mode; typed out, the
// "Detail" test hits inked pixels only.
TEST_F(TextDecorTest, HitTestsFollowTyping) {
  std::unique_ptr<CText> text = Make("KD");
  Start(*text);
  const CTransform2D identity;
  text->SetHitMode(kHitRect);
  EXPECT_FALSE(text->HitTestSelf(4, 4, identity, false)) << "erased";
  text->OnEnter(0);
  text->TickContent(50);
  EXPECT_TRUE(text->HitTestSelf(4, 4, identity, false));
  EXPECT_FALSE(text->HitTestSelf(20, 4, identity, false));
  text->ReceiveMessage(MakeStringVariant("TypeOut"));
  EXPECT_TRUE(text->HitTestSelf(28, 4, identity, false));

  text->SetHitMode(kHitDetail);
  CSurface target;
  target.CreateFilled(64, 32, 0);
  text->DrawSelf(target, identity, nullptr);
  EXPECT_TRUE(text->HitTestSelf(18, 4, identity, false));
  EXPECT_FALSE(text->HitTestSelf(28, 4, identity, false));
  text->SetHitMode(kHitNone);
  EXPECT_FALSE(text->HitTestSelf(4, 4, identity, false));
}

// A picture effect shows the whole text and runs while the effect runs; once it has ended the
// whole text stays.
TEST_F(TextDecorTest, PictureEffectShowsTheWholeText) {
  std::unique_ptr<CText> text = Make("KK");
  Start(*text);
  text->OnEnter(0);
  decor_test::CallLog log;
  decor_test::CFakePictureEffect effect(log, "fx", 100);
  text->RunAction(effect);
  EXPECT_EQ(text->GetTypingState(), kTextPictureEffect);
  EXPECT_TRUE(text->IsActionRunning(kChannelAll));
  CIntRect bounds;
  text->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 32, 16));
  text->TickContent(100);
  EXPECT_FALSE(text->IsActionRunning(kChannelAll));
  EXPECT_EQ(text->GetTypingState(), kTextPictureEffect);
  text->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 32, 16));
  EXPECT_EQ(log, (decor_test::CallLog{"fx begin", "fx end"}));
}

// A clone copies the settings but none of the built state.
TEST_F(TextDecorTest, CloneStartsUnbuilt) {
  std::unique_ptr<CText> text = Make("KK");
  text->SetVoice("id", CFilePath("v.ogg"), 4, true, 0.5f, -0.25f, 0.75f);
  Start(*text);
  std::unique_ptr<CDecor> copy(text->Clone());
  auto& clone = static_cast<CText&>(*copy);
  EXPECT_FALSE(clone.IsPrepared());
  EXPECT_TRUE(clone.GetItems().empty());
  EXPECT_EQ(clone.GetTotalTypingTime(), -1);
  EXPECT_EQ(clone.GetTypingState(), kTextTyping);
  EXPECT_EQ(clone.GetMarkup(), "KK");
  EXPECT_EQ(clone.GetId(), "id");
  EXPECT_EQ(clone.GetLogBracket(), 4);
  EXPECT_TRUE(clone.IsVoiceRepeat());
  EXPECT_EQ(clone.GetVoicePan(), -0.25f);
  EXPECT_EQ(clone.GetBaseStyle().interval, 100u);
}

}  // namespace

// What a Text decor holds counts in the bytes decors hold as it is made and built: the decor, its
// markup, the items it is laid out in and its text picture at least; a clone counts its own
// markup, and deleting both gives every byte back.
TEST_F(TextDecorTest, CountsWhatItHoldsInTheDecorsBytes) {
  const size_t start = DecorBytes().GetHeld();
  {
    const std::string markup(2000, 'K');
    std::unique_ptr<CText> text = Make(markup, 160);
    Start(*text);
    ASSERT_TRUE(text->IsPrepared());
    const CSurface& picture = text->GetTextPicture();
    ASSERT_TRUE(picture.IsAllocated());
    EXPECT_GE(DecorBytes().GetHeld() - start,
              sizeof(CText) + markup.size() + 2000 * sizeof(CTextCharItem) +
                  size_t(picture.GetWidth()) * picture.GetHeight() * 4);
    const size_t built = DecorBytes().GetHeld();
    std::unique_ptr<CDecor> clone(text->Clone());
    EXPECT_GE(DecorBytes().GetHeld() - built, sizeof(CText) + markup.size());
  }
  EXPECT_EQ(DecorBytes().GetHeld(), start);
}
