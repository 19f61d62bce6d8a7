// The colour decor: what it draws, when it hides what lies below, where it is hit, and its
// colour action.

#include <gtest/gtest.h>

#include "decor/library/color.h"
#include "foundation/math2d.h"
#include "raster/surface.h"
#include "tests/decor/core/decor_test_support.h"

namespace {

std::unique_ptr<CColor> Shown(int width, int height, uint32_t colour, int blend) {
  auto decor = std::make_unique<CColor>(0, 0, 0, width, height, colour, blend);
  decor->Start();
  decor->Appear();
  return decor;
}

}  // namespace

// Only a large enough, unrotated, fully opaque rectangle drawn with Normal (or Add and Sub with
// white) hides what lies below.
TEST(ColorTest, Opacity) {
  struct CCase {
    int width, height;
    uint32_t colour;
    int blend;
    bool opaque;
  };
  const CCase kCases[] = {
      {31, 31, 0xFF000000u, 1, false},  {32, 1, 0xFF000000u, 1, true},
      {1, 32, 0xFF336699u, 1, true},    {100, 100, 0x80FFFFFFu, 1, false},
      {100, 100, 0xFFFFFFFFu, 2, true}, {100, 100, 0xFFFFFF00u, 2, false},
      {100, 100, 0xFFFFFFFFu, 3, true}, {100, 100, 0xFFFFFFFFu, 4, false},
  };
  const CTransform2D identity;
  for (const CCase& c : kCases) {
    auto decor = Shown(c.width, c.height, c.colour, c.blend);
    EXPECT_EQ(decor->IsOpaque(identity), c.opaque)
        << c.width << "x" << c.height << " " << std::hex << c.colour;
  }
  auto turned = Shown(100, 100, 0xFF000000u, 1);
  turned->SetAngle(30.0);
  EXPECT_FALSE(turned->IsOpaque(identity));
}

// The rectangle is drawn in its colour at its alpha; a transparent colour draws nothing and is
// never hit; the hit modes test the rectangle or its ellipse, and "None" only a forced test.
TEST(ColorTest, DrawingAndHits) {
  CSurface target;
  target.CreateFilled(8, 8, 0xFFFFFFFFu);
  const CTransform2D identity;
  Shown(4, 4, 0xFF000000u, 1)->Draw(target, identity, nullptr);
  EXPECT_EQ(target.GetPixel(3, 3), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(4, 4), 0xFFFFFFFFu);
  auto clear = Shown(8, 8, 0x00000000u, 1);
  clear->Draw(target, identity, nullptr);
  EXPECT_EQ(target.GetPixel(6, 6), 0xFFFFFFFFu);
  EXPECT_FALSE(clear->HitTestSelf(1, 1, identity, true));

  auto box = Shown(10, 10, 0xFF000000u, 1);
  EXPECT_TRUE(box->HitTestSelf(0.5, 0.5, identity, false));
  box->SetHitMode(kHitEllipse);
  EXPECT_FALSE(box->HitTestSelf(0.5, 0.5, identity, false));
  EXPECT_TRUE(box->HitTestSelf(5, 5, identity, false));
  box->SetHitMode(kHitNone);
  EXPECT_FALSE(box->HitTestSelf(5, 5, identity, false));
  EXPECT_TRUE(box->HitTestSelf(0.5, 0.5, identity, true));
}

// A colour action takes its first step as it arrives (one of 0 ms is gone within the command),
// counts in the Effect channel and in the All channel, and redraws the decor.
TEST(ColorTest, ColourActions) {
  decor_test::CallLog log;
  auto decor = Shown(10, 10, 0xFF000000u, 1);
  decor_test::CFakeAction instant(log, "now", kCategoryColor, 0);
  decor->RunAction(instant);
  EXPECT_EQ(log, (decor_test::CallLog{"now begin", "now step 0", "now end", "now delete"}));
  EXPECT_FALSE(decor->IsActionRunning(kChannelEffect));

  decor_test::CFakeAction slow(log, "slow", kCategoryColor, 100);
  decor->RunAction(slow);
  EXPECT_TRUE(decor->IsActionRunning(kChannelEffect));
  EXPECT_FALSE(decor->IsActionRunning(kChannelMove));
  EXPECT_EQ(decor->GetRestActionTime(kChannelAll), 100u);
  decor->Tick(100);
  EXPECT_FALSE(decor->IsActionRunning(kChannelAll));
  EXPECT_TRUE(decor->IsDirty());
}

// A colour without actions is left out of the frames once a tick finds nothing to step; a
// colour action or a picture effect brings it back until it ends.
TEST(ColorTest, FramesTickItOnlyWhileItHasSomethingToStep) {
  decor_test::CallLog log;
  auto decor = Shown(10, 10, 0xFF000000u, 1);
  decor->Tick(16);
  EXPECT_FALSE(decor->NeedsTicking());

  decor_test::CFakeAction fade(log, "fade", kCategoryColor, 40);
  decor->RunAction(fade);
  EXPECT_TRUE(decor->NeedsTicking());
  decor->Tick(16);
  EXPECT_TRUE(decor->NeedsTicking());
  decor->Tick(32);
  EXPECT_FALSE(decor->IsActionRunning(kChannelAll));
  decor->Tick(16);
  EXPECT_FALSE(decor->NeedsTicking());

  decor_test::CFakePictureEffect effect(log, "fx", 30);
  decor->RunAction(effect);
  EXPECT_TRUE(decor->NeedsTicking());
  decor->Tick(16);
  EXPECT_TRUE(decor->NeedsTicking());
  decor->Tick(16);
  decor->Tick(16);
  EXPECT_FALSE(decor->NeedsTicking());
  EXPECT_EQ(log.back(), "fx end");
}

// A picture effect draws the fill in place of the decor (with the colour, the size, the blend
// mode and the transform's opacity), gives the draw bounds, counts in the Effect and All
// channels only, and goes when it stops running.
TEST(ColorTest, PictureEffectDrawsTheFill) {
  decor_test::CallLog log;
  auto decor = Shown(40, 30, 0x80336699u, 2);
  decor->SetOpacity(0.5);
  decor_test::CFakePictureEffect effect(log, "fx", 100);
  effect.boundsMargin = 3;
  decor->RunAction(effect);
  EXPECT_EQ(log, decor_test::CallLog{"fx begin"});

  CSurface target;
  target.CreateFilled(50, 50, 0xFFFFFFFFu);
  const CTransform2D identity;
  decor->Draw(target, identity, nullptr);
  EXPECT_EQ(log.back(), "fx fill 80336699 40x30 blend 2 alpha 0.50");
  EXPECT_EQ(target.GetPixel(5, 5), 0xFFFFFFFFu);
  CIntRect bounds;
  decor->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(-3, -3, 43, 33));

  EXPECT_TRUE(decor->IsActionRunning(kChannelEffect));
  EXPECT_TRUE(decor->IsActionRunning(kChannelAll));
  EXPECT_FALSE(decor->IsActionRunning(kChannelMove));
  EXPECT_EQ(decor->GetRestActionTime(kChannelEffect), 100u);
  EXPECT_EQ(decor->GetRestActionTime(kChannelMove), 0u);

  decor->TickContent(100);
  EXPECT_EQ(log.back(), "fx end");
  EXPECT_FALSE(decor->IsActionRunning(kChannelEffect));
  decor->GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 40, 30));
}

// An effect that refuses the transform takes the content and the hits away; one that does not
// agree to cover takes the cover away from an otherwise opaque fill.
TEST(ColorTest, PictureEffectRefusals) {
  decor_test::CallLog log;
  const CTransform2D identity;
  auto decor = Shown(100, 100, 0xFF000000u, 1);
  ASSERT_TRUE(decor->IsOpaque(identity));

  decor_test::CFakePictureEffect notOpaque(log, "clear", 1000);
  notOpaque.opaque = false;
  decor->RunAction(notOpaque);
  EXPECT_FALSE(decor->IsOpaque(identity));
  EXPECT_TRUE(decor->HasContent(identity));
  EXPECT_TRUE(decor->HitTestSelf(5, 5, identity, false));

  decor_test::CFakePictureEffect refusing(log, "refuse", 1000);
  refusing.acceptsTransform = false;
  decor->RunAction(refusing);
  EXPECT_EQ(log, (decor_test::CallLog{"clear begin", "clear end", "refuse begin"}));
  EXPECT_FALSE(decor->HasContent(identity));
  EXPECT_FALSE(decor->HitTestSelf(5, 5, identity, true));

  decor_test::CFakePictureEffect agreeing(log, "agree", 1000);
  decor->RunAction(agreeing);
  EXPECT_TRUE(decor->IsOpaque(identity));
  EXPECT_TRUE(decor->HasContent(identity));
}
