// The picture and surface bases: when a picture counts as opaque, its hit test by mode and
// alpha, the interfaces' setters, and the colour action and picture effect slots.

#include <gtest/gtest.h>

#include "tests/decor/core/decor_test_support.h"

namespace {

using decor_test::AddShown;
using decor_test::CallLog;
using decor_test::CFakeAction;
using decor_test::CFakeContext;
using decor_test::CFakePictureEffect;
using decor_test::CTestPicture;
using decor_test::MakeSurface;

const CTransform2D kIdentity;

// A shown picture under a shown root, ready to be asked.
struct SShownPicture {
  explicit SShownPicture(const CSurface* surface) {
    root.Start();
    root.Appear();
    picture = AddShown(root, "picture", new CTestPicture(0, 0, 0, surface));
  }
  CNode root{0, 0, 0};
  CTestPicture* picture;
};

// Only pictures at least 32 pixels wide or high, unrotated, fully opaque, without alpha channel
// and blended normally hide what lies below them.
TEST(PictureDecor, WhenAPictureIsOpaque) {
  struct SCase {
    const char* what;
    int width, height;
    bool withAlpha;
    std::function<void(CTestPicture&)> change;
    bool opaque;
  };
  const SCase kCases[] = {
      {"20 x 20", 20, 20, false, nullptr, false},
      {"40 x 10", 40, 10, false, nullptr, true},
      {"10 x 40", 10, 40, false, nullptr, true},
      {"an alpha channel", 40, 40, true, nullptr, false},
      {"blend mode 2", 40, 40, false, [](CTestPicture& p) { p.SetBlend(2); }, false},
      {"rotated", 40, 40, false, [](CTestPicture& p) { p.SetAngle(10.0); }, false},
      {"scaled", 40, 40, false, [](CTestPicture& p) { p.SetScale(2.0, 0.5); }, true},
      {"half opaque", 40, 40, false, [](CTestPicture& p) { p.SetOpacity(0.5); }, false},
      {"hidden", 40, 40, false, [](CTestPicture& p) { p.SetVisible(false, false); }, false},
      {"tinted", 40, 40, false, [](CTestPicture& p) { p.SetColor(0xFF808080); }, true},
  };
  for (const SCase& c : kCases) {
    auto surface = MakeSurface(c.width, c.height, 0xFF00FF00u, c.withAlpha);
    SShownPicture shown(surface.get());
    if (c.change) c.change(*shown.picture);
    EXPECT_EQ(shown.picture->IsOpaque(kIdentity), c.opaque) << c.what;
  }
  CTestPicture empty(0, 0, 0, nullptr);
  EXPECT_FALSE(empty.IsOpaque(kIdentity));
}

// The "Detail" test reads the pixel's alpha times the opacity (above 64 hits), mirrored when
// flipped; without alpha channel everything inside hits; "Rect" and "Ellipse" test the shape;
// "None" only when forced.
TEST(PictureDecor, HitTestByModeAndAlpha) {
  auto surface = MakeSurface(40, 20, 0x40FF0000u, true);  // alpha 64 everywhere
  surface->GetPixels()[5 + 3 * 40] = 0x41FF0000u;         // alpha 65 at (5, 3)
  SShownPicture shown(surface.get());
  CTestPicture& picture = *shown.picture;
  picture.SetPosition(100, 100);

  struct SCase {
    const char* what;
    std::function<void(CTestPicture&)> change;
    double x, y;
    bool force, hit;
  };
  const SCase kCases[] = {
      {"alpha 65 at opacity 1", nullptr, 105.5, 103.5, false, true},
      {"alpha 64 at opacity 1", nullptr, 106.5, 103.5, false, false},
      {"alpha 65 at opacity 0.5", [](CTestPicture& p) { p.SetOpacity(0.5); }, 105.5, 103.5, false,
       false},
      {"flipped: the pixel mirrors to (34, 3)", [](CTestPicture& p) { p.SetFlipH(true); }, 134.5,
       103.5, false, true},
      {"flipped: (5, 3) now reads (34, 3)", [](CTestPicture& p) { p.SetFlipH(true); }, 105.5, 103.5,
       false, false},
      {"outside", nullptr, 99.5, 103.5, false, false},
      {"rect mode ignores alpha", [](CTestPicture& p) { p.SetHitMode(kHitRect); }, 139.5, 119.5,
       false, true},
      {"rect mode outside", [](CTestPicture& p) { p.SetHitMode(kHitRect); }, 140.5, 119.5, false,
       false},
      {"ellipse centre", [](CTestPicture& p) { p.SetHitMode(kHitEllipse); }, 120, 110, false, true},
      {"ellipse corner", [](CTestPicture& p) { p.SetHitMode(kHitEllipse); }, 101, 101, false,
       false},
      {"mode None", [](CTestPicture& p) { p.SetHitMode(kHitNone); }, 105.5, 103.5, false, false},
      {"mode None forced", [](CTestPicture& p) { p.SetHitMode(kHitNone); }, 105.5, 103.5, true,
       true},
      {"forced tests read alpha", [](CTestPicture& p) { p.SetHitMode(kHitRect); }, 106.5, 103.5,
       true, false},
  };
  for (const SCase& c : kCases) {
    picture.SetOpacity(1.0);
    picture.SetFlipH(false);
    picture.SetHitMode(kHitDetail);
    if (c.change) c.change(picture);
    EXPECT_EQ(shown.root.HitTest(c.x, c.y, kIdentity, c.force), c.hit) << c.what;
  }

  auto plain = MakeSurface(10, 10, 0x00000000u, false);
  SShownPicture opaque(plain.get());
  EXPECT_TRUE(opaque.picture->HitTestSelf(9.9, 0.0, kIdentity, false));
  EXPECT_FALSE(opaque.picture->HitTestSelf(10.0, 0.0, kIdentity, false));
}

// The setters of blend, sampling, tint and flips mark the decor dirty only when the value
// changes; a clone keeps them.
TEST(PictureDecor, InterfaceSettersRedrawOnChangeOnly) {
  auto surface = MakeSurface(4, 4, 0xFFFFFFFFu);
  CTestPicture picture(0, 0, 0, surface.get());
  CBlendInterface* blend = picture.GetBlendInterface();
  CSamplingInterface* sampling = picture.GetSamplingInterface();
  CColorInterface* colour = picture.GetColorInterface();
  CFlipInterface* flip = picture.GetFlipInterface();
  ASSERT_TRUE(blend && sampling && colour && flip);
  EXPECT_EQ(colour->GetColor(), -1);
  const std::function<void()> sameValues[] = {
      [&] { blend->SetBlend(1); }, [&] { sampling->SetSampling(0); }, [&] { colour->SetColor(-1); },
      [&] { flip->SetFlipH(false); }, [&] { flip->SetFlipV(false); }};
  for (const auto& set : sameValues) {
    set();
    EXPECT_FALSE(picture.IsDirty());
  }
  const std::function<void()> newValues[] = {
      [&] { blend->SetBlend(3); }, [&] { sampling->SetSampling(1); },
      [&] { colour->SetColor(0x80FF0000); }, [&] { flip->SetFlipH(true); },
      [&] { flip->SetFlipV(true); }};
  for (const auto& set : newValues) {
    set();
    EXPECT_TRUE(picture.IsDirty());
    picture.EndFrame();
  }
  std::unique_ptr<CDecor> copy(picture.Clone());
  EXPECT_EQ(copy->GetBlendInterface()->GetBlend(), 3);
  EXPECT_EQ(copy->GetSamplingInterface()->GetSampling(), 1);
  EXPECT_EQ(copy->GetColorInterface()->GetColor(), 0x80FF0000);
  EXPECT_TRUE(copy->GetFlipInterface()->GetFlipH());
  CNode node(0, 0, 0);
  EXPECT_EQ(node.GetFlipInterface(), nullptr);
}

// A colour request replaces the running colour action (begun without a first step) and the
// Effect channel sees it; a picture effect does the same in its own slot, and both finish on
// their last step.
TEST(PictureDecor, ColourActionAndPictureEffectCountInTheEffectChannel) {
  CallLog log;
  CFakeContext context;
  auto surface = MakeSurface(4, 4, 0xFFFFFFFFu);
  CTestPicture picture(0, 0, 0, surface.get());
  picture.SetContext(&context);
  CFakeAction colour(log, "colour", kCategoryColor, 300);
  CFakeAction colourAgain(log, "again", kCategoryColor, 100);
  picture.RunAction(colour);
  picture.RunAction(colourAgain);
  EXPECT_EQ(log, (CallLog{"colour begin", "colour end", "colour delete", "again begin"}));
  EXPECT_TRUE(picture.IsDirty());
  EXPECT_TRUE(picture.IsActionRunning(kChannelEffect));
  EXPECT_FALSE(picture.IsActionRunning(kChannelMove));
  EXPECT_EQ(picture.GetRestActionTime(kChannelAll), 100u);

  CFakePictureEffect effect(log, "effect", 250);
  picture.RunAction(effect);
  EXPECT_EQ(picture.GetRestActionTime(kChannelEffect), 250u);
  log.clear();
  picture.Tick(100);
  EXPECT_EQ(log, (CallLog{"again step 100", "again end", "again delete"}));
  log.clear();
  picture.Tick(150);
  EXPECT_EQ(log, (CallLog{"effect end"}));
  EXPECT_FALSE(picture.IsActionRunning(kChannelAll));
  EXPECT_EQ(context.endedChannels,
            (std::vector<int>{kChannelEffect, kChannelEffect, kChannelEffect}));
}

// A parameter object that logs each time it is applied.
class CLoggingParameter : public CPictureParameter {
 public:
  CLoggingParameter(CallLog& log, int kind) : m_log(&log), m_kind(kind) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CLoggingParameter>(*this);
  }
  int GetCategory() const override { return kCategoryPictureParameter; }
  int GetKind() const override { return m_kind; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CPictureParameter> ClonePictureParameter() const override {
    return std::make_unique<CLoggingParameter>(*this);
  }
  void Apply(CDecor&, unsigned elapsedMs) override {
    m_log->push_back("apply " + std::to_string(elapsedMs));
  }

 private:
  CallLog* m_log;
  int m_kind;
};

// The flip-by-direction parameter (kind 50015) is applied when it arrives and then on every
// tick with the tick's time; other picture parameters are not taken.
TEST(PictureDecor, DirectionParameterAppliesAtOnceAndEachTick) {
  CallLog log;
  auto surface = MakeSurface(4, 4, 0xFFFFFFFFu);
  CTestPicture picture(0, 0, 0, surface.get());
  CLoggingParameter other(log, 50016);
  picture.RunAction(other);
  EXPECT_TRUE(log.empty());
  CLoggingParameter direction(log, 50015);
  picture.RunAction(direction);
  picture.Tick(16);
  EXPECT_EQ(log, (CallLog{"apply 0", "apply 16"}));
}

// The size and bounds come from the source rectangle when there is one.
TEST(PictureDecor, SizeFromSourceRect) {
  auto surface = MakeSurface(64, 32, 0xFFFFFFFFu);
  CTestPicture picture(0, 0, 0, surface.get());
  int width, height;
  picture.GetSize(width, height);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);
  picture.SetSourceRect({16, 8, 40, 20});
  picture.GetSize(width, height);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 12);
  CIntRect bounds;
  picture.GetDrawBounds(bounds);
  EXPECT_EQ(bounds, CIntRect(0, 0, 24, 12));
}

}  // namespace
