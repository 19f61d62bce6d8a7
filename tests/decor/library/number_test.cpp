// The number decor: where each digit of the strip is drawn for every alignment, fill and
// offset, that its bounds and hits are exactly the drawn digits, and its "SetValue" message.

#include <gtest/gtest.h>

#include "decor/library/number.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "tests/decor/core/decor_test_support.h"
#include "tests/fatal_reports.h"
#include "tests/raster/picture_fixtures.h"
#include "tests/support/stage_runner.h"

namespace {

constexpr std::uint32_t kBackground = 0xFFFFFFFFu;

// Digit d of the strip is filled with this colour, but for its first two columns, which are
// transparent.
constexpr std::uint32_t DigitColour(int digit) {
  return 0xFF000000u | static_cast<std::uint32_t>(digit * 0x10 + 1);
}

// A 200 x 24 strip of ten 20 x 24 digit cells.
picture_fixtures::Bytes MakeStrip() {
  CSurface strip;
  strip.CreateFilled(200, 24, 0);
  strip.SetHasAlpha(true);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (x % 20 >= 2) strip.GetRow(y)[x] = DigitColour(x / 20);
    }
  }
  std::vector<unsigned char> bytes;
  EncodePng(strip, bytes);
  return bytes;
}

// A digit expected at a position of the decor's space.
struct SDigitAt {
  int x;
  int digit;
};

struct SLayoutCase {
  const char* name;
  int value;
  int digit;
  bool fill;
  int align;
  int offset;
  std::vector<SDigitAt> drawn;
  int width;  // of GetSize
};

// A number at (x, y) on the strip "digits.png" of the folder, "w" and "h" "Auto".
CNumber* MakeNumber(const std::string& pictures, int x, int y, int value, int digit, bool fill,
                    int align, int offset) {
  return new CNumber(x, y, 0, 1, 0, CFilePath(pictures + "/digits.png"), MakeStringVariant("Auto"),
                     MakeStringVariant("Auto"), value, digit, fill, align, offset);
}

std::string WriteStrip(const test_support::CTemporaryFolder& folder) {
  return picture_fixtures::WritePictureArchive(folder, "Pictures", {{"digits.png", MakeStrip()}});
}

class NumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    GetImageCache().Clear();
    m_pictures = WriteStrip(m_folder);
  }
  void TearDown() override { GetImageCache().Clear(); }

  std::unique_ptr<CNumber> Started(int value, int digit, bool fill, int align, int offset) {
    std::unique_ptr<CNumber> number(
        MakeNumber(m_pictures, 0, 0, value, digit, fill, align, offset));
    number->Start();
    number->Appear();
    return number;
  }

 private:
  test_support::CTemporaryFolder m_folder;
  std::string m_pictures;
};

// Checks that exactly the digits are drawn at their places (drawn 40 pixels to the right, so
// that digits left of the decor's origin show too) and that the bounds are their cells.
void ExpectDrawn(CNumber& number, const SLayoutCase& c) {
  CSurface target;
  target.CreateFilled(300, 24, kBackground);
  CTransform2D shift;
  shift.matrix.m20 = 40;
  number.Draw(target, shift, nullptr);
  int expectedColumns = 0;
  CIntRect expectedBounds;
  for (const SDigitAt& at : c.drawn) {
    EXPECT_EQ(target.GetPixel(40 + at.x + 10, 12), DigitColour(at.digit))
        << c.name << ": digit " << at.digit << " at " << at.x;
    expectedColumns += 18;
    UnionRect(expectedBounds, expectedBounds, CIntRect(at.x, 0, at.x + 20, 24));
  }
  int paintedColumns = 0;
  for (int x = 0; x < 300; ++x) paintedColumns += target.GetPixel(x, 12) != kBackground;
  // Overlapping digits paint fewer columns.
  if (c.offset >= 0) {
    EXPECT_EQ(paintedColumns, expectedColumns) << c.name;
  }
  CIntRect bounds;
  number.GetDrawBounds(bounds);
  EXPECT_EQ(bounds, expectedBounds) << c.name;
  int width = 0, height = 0;
  number.GetSize(width, height);
  EXPECT_EQ(width, c.width) << c.name;
  EXPECT_EQ(height, 24) << c.name;
}

}  // namespace

// "Auto" cuts the 200 x 24 strip into 20 x 24 cells; each case shows which digits stand where.
// Left and centred numbers wider than their positions are bounded by what they draw.
TEST_F(NumberTest, DigitsStandWhereTheAlignmentPutsThem) {
  const SLayoutCase kCases[] = {
      {"7 right", 7, 3, false, CNumber::kAlignRight, 0, {{40, 7}}, 60},
      {"7 filled", 7, 3, true, CNumber::kAlignLeft, 0, {{40, 7}, {20, 0}, {0, 0}}, 60},
      {"7 left", 7, 3, false, CNumber::kAlignLeft, 0, {{0, 7}}, 60},
      {"7 centred", 7, 3, false, CNumber::kAlignCenter, 0, {{20, 7}}, 60},
      {"0", 0, 1, false, CNumber::kAlignRight, 0, {{0, 0}}, 20},
      {"12345 right",
       12345,
       3,
       false,
       CNumber::kAlignRight,
       0,
       {{80, 5}, {60, 4}, {40, 3}, {20, 2}, {0, 1}},
       100},
      {"12345 left",
       12345,
       3,
       false,
       CNumber::kAlignLeft,
       0,
       {{80, 5}, {60, 4}, {40, 3}, {20, 2}, {0, 1}},
       100},
      {"12345 centred",
       12345,
       3,
       false,
       CNumber::kAlignCenter,
       0,
       {{60, 5}, {40, 4}, {20, 3}, {0, 2}, {-20, 1}},
       100},
      {"12 offset -2", 12, 1, false, CNumber::kAlignRight, -2, {{18, 2}, {0, 1}}, 38},
      {"-42", -42, 1, false, CNumber::kAlignRight, 0, {{20, 2}, {0, 4}}, 40},
      {"-42 filled", -42, 3, true, CNumber::kAlignRight, 0, {{40, 2}, {20, 4}, {0, 0}}, 60},
  };
  for (const SLayoutCase& c : kCases) {
    auto number = Started(c.value, c.digit, c.fill, c.align, c.offset);
    ExpectDrawn(*number, c);
  }
}

// "SetValue" replaces the value and redraws; without "value" it shows 0. Other messages are
// ignored.
TEST_F(NumberTest, SetValueMessage) {
  auto number = Started(7, 1, false, CNumber::kAlignRight, 0);
  CCommandValue other("SetColor");
  other.AddIntParam("value", 3);
  CVariant message;
  message.SetCommand(other);
  number->ReceiveMessage(message);
  EXPECT_EQ(number->GetValue(), 7);

  CCommandValue withValue("SetValue");
  withValue.AddIntParam("value", 42);
  message.SetCommand(withValue);
  number->EndFrame();
  number->ReceiveMessage(message);
  EXPECT_EQ(number->GetValue(), 42);
  EXPECT_TRUE(number->IsDirty());

  message.SetCommand(CCommandValue("SetValue"));
  number->ReceiveMessage(message);
  ExpectDrawn(*number, {"SetValue without value", 0, 1, false, 3, 0, {{0, 0}}, 20});
}

// A "Detail" hit needs an opaque pixel of a drawn digit: the transparent first columns of the
// "7" and the empty positions before it miss. "Rect" takes a drawn digit's whole cell; digits a
// centred number draws left of its origin are hit too.
TEST_F(NumberTest, HitsFollowTheDrawnDigits) {
  auto seven = Started(7, 3, false, CNumber::kAlignRight, 0);
  const CTransform2D identity;
  struct SProbe {
    double x;
    bool detail;
    bool rect;
  };
  constexpr SProbe kProbes[] = {
      {40.5, false, true},  {45.0, true, true},  {59.9, true, true},
      {60.0, false, false}, {5.0, false, false}, {25.0, false, false},
  };
  for (const SProbe& probe : kProbes) {
    seven->SetHitMode(kHitDetail);
    EXPECT_EQ(seven->HitTestSelf(probe.x, 5.0, identity, false), probe.detail) << probe.x;
    seven->SetHitMode(kHitRect);
    EXPECT_EQ(seven->HitTestSelf(probe.x, 5.0, identity, false), probe.rect) << probe.x;
  }
  auto centred = Started(12345, 3, false, CNumber::kAlignCenter, 0);
  EXPECT_TRUE(centred->HitTestSelf(-15.0, 5.0, identity, false));
  EXPECT_FALSE(centred->HitTestSelf(85.0, 5.0, identity, false));
}

// A number without a strip path is an internal error.
TEST_F(NumberTest, MissingPathIsAnInternalError) {
  CNumber number(0, 0, 0, 1, 0, CFilePath(), MakeStringVariant("Auto"), MakeStringVariant("Auto"),
                 0, 1, false, CNumber::kAlignRight, 0);
  EXPECT_EQ(velmora_test::FatalReports([&] { number.Start(); }),
            std::vector<std::string>{"Internal Error 20306-52"});
}

// On a stage, a left-aligned 12345 on three positions that becomes 7 leaves no digit of the old
// value on screen: the repaint covers every digit the old value drew.
TEST(NumberStageTest, ChangedValueLeavesNoGhosts) {
  velmora_test::CStageRunner runner;
  GetImageCache().Clear();
  test_support::CTemporaryFolder folder;
  const std::string pictures = WriteStrip(folder);
  CStage& stage = runner.Start(velmora_test::EmptyStage());
  stage.AddDecor("score", MakeNumber(pictures, 8, 8, 12345, 3, false, CNumber::kAlignLeft, 0));
  CSurface screen;
  ASSERT_EQ(screen.CreateFilled(800, 600, 0), CSurface::kOk);
  runner.RunFrame(16);
  runner.DrawFrame(screen);
  for (int digit = 1; digit <= 5; ++digit)
    ASSERT_EQ(screen.GetPixel(8 + 20 * (digit - 1) + 10, 20), DigitColour(digit));

  CCommandValue setValue("SetValue");
  setValue.AddIntParam("value", 7);
  CVariant message;
  message.SetCommand(setValue);
  stage.GetRootDecor()->SendMessageTo("score", message);
  runner.RunFrame(16);
  runner.DrawFrame(screen);
  EXPECT_EQ(screen.GetPixel(18, 20), DigitColour(7));
  for (int x = 28; x < 120; ++x) ASSERT_EQ(screen.GetPixel(x, 20), 0xFFFFFFFFu) << x;
  runner.manager.Shutdown();
  GetImageCache().Clear();
}
