// Animation definition files (both forms, their timing options and errors), the registry that
// shares them, and the two animation decors: frame timing, messages, placement, pausing while
// hidden, and the action queries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/node.h"
#include "decor/library/animation/animation.h"
#include "decor/library/animation/animation_registry.h"
#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "script/values/variant.h"
#include "tests/fatal_reports.h"
#include "tests/support/script_packs.h"

namespace {

using CLines = std::vector<std::string>;

std::string PngOf(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// A pack "Anim<n>" of its own holding the definition "a.ani" (its lines ended with CR LF, as
// the game's files are) and the pictures p0.png .. p4.png (64 x 48, each of its own colour); the
// definition's path.
CFilePath PackDefinition(const std::string& text) {
  static int packs = 0;
  const std::string folder = "Anim" + std::to_string(++packs);
  std::string lines;
  for (char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  velmora_test::CPackMembers members = {{"a.ani", lines}};
  for (int i = 0; i < 5; ++i) {
    members.push_back({"p" + std::to_string(i) + ".png", PngOf(64, 48, 0xFF000000u + i)});
  }
  velmora_test::WriteScriptPack(folder, members);
  return CFilePath(folder + "\\a.ani");
}

// The frames of an action as text: "p0" for a picture frame (with "h" and "v" for its flips),
// "-" for a blank one.
std::string FramesOf(const CAnimationAction& action) {
  std::string out;
  for (const auto& frame : action.frames) {
    if (!out.empty()) out += " ";
    if (frame->GetKind() == kAnimationBlankFrame) {
      out += "-";
      continue;
    }
    const auto& picture = static_cast<const CAnimationImageFrame&>(*frame);
    out += picture.GetImageName();
    if (picture.GetFlipH()) out += "h";
    if (picture.GetFlipV()) out += "v";
  }
  return out;
}

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::InstallHeadless();
    GetImageCache().Clear();
    root.Start();
    root.Appear();
  }
  void TearDown() override {
    root.RemoveAllChildren();
    root.PurgeRemovedChildren();
    GetAnimationRegistry().Purge();
    GetImageCache().Clear();
  }

  std::unique_ptr<CAnimationDefinition> Load(const std::string& text) {
    auto definition = std::make_unique<CAnimationDefinition>();
    const CFilePath file = PackDefinition(text);
    const CLines reports = velmora_test::FatalReports([&] { definition->Load(file); });
    EXPECT_EQ(reports, CLines{"no fatal error"});
    return definition;
  }

  // A started, shown decor under the root, with its first frame selected.
  template <class Decor>
  Decor& Add(Decor* decor) {
    root.AddChild("a" + std::to_string(++m_decors), decor);
    decor->Start();
    decor->Appear();
    root.PropagateTransform(CTransform2D());
    return *decor;
  }

  // Frames of ms each, as the stage runs them: times first, then the frame selection.
  void Run(unsigned ms, int count = 1) {
    for (int i = 0; i < count; ++i) {
      root.Tick(ms);
      root.PropagateTransform(CTransform2D());
    }
  }

  CNode root{0, 0, 0};

 private:
  int m_decors = 0;
};

const char* const kPictures =
    "image \"p0\", \"p0.png\", 0, 0\n"
    "image \"p1\", \"p1.png\", 0, 0\n"
    "image \"p2\", \"p2.png\", 0, 0\n"
    "image \"p3\", \"p3.png\", 0, 0\n"
    "image \"p4\", \"p4.png\", 0, 0\n";

}  // namespace

// "fps" becomes whole milliseconds per frame; of "interval" and "fps" the later one wins; an
// action starts with 100 ms and without repeat.
TEST_F(AnimationTest, TimingOptions) {
  struct CCase {
    const char* options;
    double interval;
    bool repeat;
  };
  constexpr CCase kCases[] = {
      {"", 100.0, false},
      {", fps = 30", 33.0, false},
      {", fps = 60", 16.0, false},
      // The fastest: one more frame a second (1001) would leave no time, and is refused.
      {", fps = 1000", 1.0, false},
      {", interval = 50, fps = 25", 40.0, false},
      {", fps = 25, interval = 100", 100.0, false},
      {", repeat = true, interval = 1", 1.0, true},
  };
  for (const CCase& c : kCases) {
    const auto definition = Load(std::string("action Walk") + c.options + " { blank 1 }");
    const CAnimationAction* action = definition->FindAction("Walk");
    ASSERT_NE(action, nullptr) << c.options;
    EXPECT_EQ(action->interval, c.interval) << c.options;
    EXPECT_EQ(action->repeat, c.repeat) << c.options;
  }
}

// "wait" before any frame adds blanks; after a picture frame, copies of it with its flips.
// "blank" adds blanks; comments are skipped.
TEST_F(AnimationTest, WaitCopiesTheLastFrame) {
  const auto definition = Load(std::string(kPictures) +
                               "action A { wait 3 image \"p1\", flip_h = true wait 2 }\n"
                               "// a comment\n"
                               "action B { image \"p2\", flip_v = true, flip_h = false "
                               "blank 2 /* two */ wait 1 }");
  EXPECT_EQ(FramesOf(*definition->FindAction("A")), "- - - p1h p1h p1h");
  EXPECT_EQ(FramesOf(*definition->FindAction("B")), "p2v - - -");
  EXPECT_EQ(
      definition->FindImage("p3")->path.GetLowerName(),
      CFilePath(definition->FindImage("p0")->path.GetDirectory() + "\\P3.PNG").GetLowerName());
}

// Picture lines make the repeating 33 ms action "Main" of pictures named by their number among
// all the file's pictures; "#Blank" and "#Interval" add blanks and copies.
TEST_F(AnimationTest, SequenceForm) {
  const auto plain = Load("\"p0.png\", 1, 2\n\"p1.png\", 3, 4\n\"p2.png\", 5, 6\n");
  const CAnimationAction* main = plain->FindAction("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->repeat);
  EXPECT_EQ(main->interval, 33.0);
  EXPECT_EQ(FramesOf(*main), "@0000 @0001 @0002");
  EXPECT_EQ(plain->FindImage("@0002")->originX, 5);
  EXPECT_EQ(plain->FindImage("@0002")->originY, 6);

  const auto mixed = Load(
      "image \"x\", \"p4.png\", 0, 0\n#Interval 1 \"p0.png\", 0, 0 #Interval 2 #Blank 1 "
      "\"p1.png\", 0, 0");
  EXPECT_EQ(FramesOf(*mixed->FindAction("Main")), "- @0001 @0001 @0001 - @0002");
  EXPECT_EQ(mixed->FindImage("@0000"), nullptr);
}

// Two paths that differ in letter case share one definition; its users are counted, it stays at
// no users until purged, and a release without a user is an internal error.
TEST_F(AnimationTest, RegistrySharesAndCounts) {
  const CFilePath file = PackDefinition("\"p0.png\", 0, 0");
  const CFilePath upper(file.GetDirectory() + "\\A.ani");
  const CFilePath mixed(file.GetDirectory() + "\\a.ANI");
  CAnimationRegistry registry;
  CAnimationDefinition* first = registry.Acquire(upper);
  EXPECT_EQ(registry.Acquire(mixed), first);
  EXPECT_EQ(registry.GetUserCount(file), 2);
  registry.Release(file);
  registry.Release(upper);
  EXPECT_EQ(registry.GetUserCount(file), 0);
  EXPECT_EQ(velmora_test::FatalReports([&] { registry.Release(mixed); }),
            (CLines{"Internal Error 20718-40"}));
  EXPECT_EQ(velmora_test::FatalReports([&] { registry.Release(CFilePath("none.ani")); }),
            (CLines{"Internal Error 20718-40"}));
  registry.Purge();
  EXPECT_EQ(registry.GetEntryCount(), 0);
}

// Every syntax error is a "Sintax Error" box followed by the "Script Error" of the whole file;
// a picture missing from the pack is the load error instead, and an unreadable file the load
// error alone.
TEST_F(AnimationTest, DefinitionErrors) {
  struct CCase {
    const char* text;
    const char* first;
  };
  const CCase kCases[] = {
      {"sprite \"a\", \"p0.png\", 0, 0", "Sintax Error 20717-60"},
      {"action \"A\" { }", "Sintax Error 20717-70"},
      {"image \"a\", \"p0.png\", 0, 0 image \"a\", \"p1.png\", 0, 0", "Sintax Error 20717-80"},
      {"action A { } action A { }", "Sintax Error 20717-90"},
      {"action A, 5 { }", "Sintax Error 20717-100"},
      {"action A, fps 5 { }", "Sintax Error 20717-102"},
      {"action A, speed = 5 { }", "Sintax Error 20717-104"},
      {"action A, fps = \"5\" { }", "Sintax Error 20717-106"},
      {"action A, repeat = 1 { }", "Sintax Error 20717-106"},
      {"action A, fps = 0 { }", "Sintax Error 20717-108"},
      {"action A, fps = -5 { }", "Sintax Error 20717-108"},
      {"action A, interval = 0 { }", "Sintax Error 20717-108"},
      {"action A, fps = 1001 { }", "Sintax Error 20717-108"},
      {"action A ( )", "Sintax Error 20717-120"},
      {"action A { blank 1", "Sintax Error 20717-122"},
      {"action A { show 1 }", "Sintax Error 20717-124"},
      {"action A { blank 1 )", "Sintax Error 20717-126"},
      {"action A { image \"nope\" }", "Sintax Error 20717-130"},
      {"image \"a\", \"p0.png\", 0, 0 action A { image \"a\", flip_x = true }",
       "Sintax Error 20717-136"},
      {"#Pause 1", "Sintax Error 20717-150"},
      {"action Main { } \"p0.png\", 0, 0", "Sintax Error 20717-152"},
      {"\"p0.png\", 0", "Sintax Error 20517-72"},
      {"\"missing.png\", 0, 0", "Load Error 20717-160"},
      // Counts past the frames one definition holds, refused before a frame is made; the limit
      // counts over every action.
      {"action A { blank 2000000000 }", "Sintax Error 20717-170"},
      {"action A { wait 262145 }", "Sintax Error 20717-170"},
      {"action A { blank 262144 } action B { blank 1 }", "Sintax Error 20717-170"},
      {"#Interval 2000000000", "Sintax Error 20717-170"},
      {"#Blank 300000000", "Sintax Error 20717-170"},
  };
  for (const CCase& c : kCases) {
    const CFilePath file = PackDefinition(c.text);
    CAnimationDefinition definition;
    const CLines reports = velmora_test::FatalReports([&] { definition.Load(file); });
    ASSERT_GE(reports.size(), 2u) << c.text;
    EXPECT_EQ(reports.front(), c.first) << c.text;
    EXPECT_EQ(reports.back(), "Script Error 20717-45") << c.text;
  }
  CAnimationDefinition definition;
  EXPECT_EQ(velmora_test::FatalReports([&] { definition.Load(CFilePath("Nowhere\\a.ani")); }),
            (CLines{"Load Error 20717-40"}));
  // An empty file and one of statements only are valid.
  EXPECT_TRUE(Load("")->GetActions().empty());
  EXPECT_EQ(Load("/* nothing */ action A { }")->FindAction("A")->frames.size(), 0u);
  // At the limit itself the definition loads.
  EXPECT_EQ(Load("action A { blank 262143 wait 1 }")->FindAction("A")->frames.size(), 262144u);
}

// A repeating track wraps around; a track that does not repeat stops on its last frame and is
// finished at its end, answering the queries by the time left.
TEST_F(AnimationTest, FrameTiming) {
  const CFilePath file = PackDefinition(std::string(kPictures) +
                                        "action Main, repeat = true { image \"p0\" image \"p1\" "
                                        "image \"p2\" }\n"
                                        "action Once { image \"p0\" image \"p1\" image \"p2\" "
                                        "image \"p3\" image \"p4\" }\n");
  CAnimation& loop = Add(new CAnimation(0, 0, 0, file, 1, 0));
  Run(100, 11);
  EXPECT_EQ(loop.GetShownFrame(), 2);
  Run(100);
  EXPECT_EQ(loop.GetShownFrame(), 0);
  EXPECT_TRUE(loop.IsActionRunning(1));
  EXPECT_EQ(loop.GetRestActionTime(1), 0xFFFFFFFFu);

  CAnimation& once = Add(new CAnimation(0, 0, 0, file, 1, 0));
  once.ReceiveMessage(MakeStringVariant("Once"));
  root.PropagateTransform(CTransform2D());
  struct CStep {
    unsigned ms;
    int frame;
    bool finished;
    bool running;
    unsigned rest;
  };
  constexpr CStep kSteps[] = {
      {99, 0, false, true, 401}, {1, 1, false, true, 400}, {299, 3, false, true, 101},
      {1, 4, false, true, 100},  {99, 4, false, true, 1},  {1, 4, true, false, 0},
      {1000, 4, true, false, 0},
  };
  for (const CStep& step : kSteps) {
    Run(step.ms);
    const double elapsed = once.GetElapsed();
    EXPECT_EQ(once.GetShownFrame(), step.frame) << elapsed;
    EXPECT_EQ(once.IsFinished(), step.finished) << elapsed;
    EXPECT_EQ(once.IsActionRunning(1), step.running) << elapsed;
    EXPECT_EQ(once.IsActionRunning(6), step.running) << elapsed;
    EXPECT_FALSE(once.IsActionRunning(2)) << elapsed;
    EXPECT_EQ(once.GetRestActionTime(1), step.rest) << elapsed;
  }
}

// A message naming an action restarts the decor at its first frame, even the running action
// itself in mid-frame; other texts (letter case counts) and other values change nothing.
TEST_F(AnimationTest, MessagesSwitchActions) {
  const CFilePath file = PackDefinition(std::string(kPictures) +
                                        "action Main { image \"p0\" image \"p1\" image \"p2\" }\n"
                                        "action Jump { image \"p3\" image \"p4\" }\n");
  CAnimation& decor = Add(new CAnimation(0, 0, 0, file, 1, 0));
  Run(150);
  EXPECT_EQ(decor.GetShownFrame(), 1);
  for (const CVariant& ignored :
       {MakeStringVariant("jump"), MakeStringVariant("Run"), MakeIntVariant(1)}) {
    decor.ReceiveMessage(ignored);
    Run(0);
    EXPECT_EQ(decor.GetShownFrame(), 1);
    EXPECT_EQ(decor.GetActionName(), "Main");
  }
  decor.ReceiveMessage(MakeStringVariant("Jump"));
  Run(0);
  EXPECT_EQ(decor.GetActionName(), "Jump");
  EXPECT_EQ(decor.GetShownFrame(), 0);
  EXPECT_EQ(decor.GetSurface()->GetPixel(0, 0) & 0xFFFFFFu, 3u);
  Run(250);
  EXPECT_TRUE(decor.IsFinished());
  decor.ReceiveMessage(MakeStringVariant("Jump"));
  Run(50);
  EXPECT_FALSE(decor.IsFinished());
  EXPECT_EQ(decor.GetShownFrame(), 0);
}

// The picture is placed by its image's origin, mirrored with the frame; hit tests follow it.
TEST_F(AnimationTest, PlacementByOrigin) {
  const CFilePath file = PackDefinition(
      "image \"a\", \"p0.png\", 10, 20\n"
      "action Main { image \"a\", flip_h = true }\n"
      "action Plain { image \"a\" }\n"
      "action Both { image \"a\", flip_h = true, flip_v = true }\n");
  CAnimation& decor = Add(new CAnimation(0, 0, 0, file, 1, 0));
  const struct {
    const char* action;
    CIntRect bounds;
  } kCases[] = {
      {"Main", {-54, -20, 10, 28}},
      {"Plain", {-10, -20, 54, 28}},
      {"Both", {-54, -28, 10, 20}},
  };
  for (const auto& c : kCases) {
    decor.ReceiveMessage(MakeStringVariant(c.action));
    Run(0);
    CIntRect bounds;
    decor.GetDrawBounds(bounds);
    EXPECT_EQ(bounds, c.bounds) << c.action;
  }
  decor.SetHitMode(kHitRect);
  EXPECT_TRUE(decor.HitTestSelf(-54.0, -28.0, CTransform2D(), false));
  EXPECT_FALSE(decor.HitTestSelf(10.0, 0.0, CTransform2D(), false));
  // Opaque pictures without alpha are hit anywhere inside in the detail mode.
  decor.SetHitMode(kHitDetail);
  EXPECT_TRUE(decor.HitTestSelf(9.5, 19.5, CTransform2D(), false));

  CSurface target;
  target.CreateFilled(100, 100, 0xFFFFFFFFu);
  CNode holder(50, 50, 0);
  decor.ReceiveMessage(MakeStringVariant("Plain"));
  Run(0);
  CTransformSource at(50, 50, 1.0, 1.0, 1.0, 0.0);
  CTransform2D placed;
  at.GetTransform(placed);
  decor.DrawSelf(target, placed, nullptr);
  // Colour channels only: the pictures are drawn as they are, black.
  EXPECT_EQ(target.GetPixel(39, 29) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(target.GetPixel(40, 30) & 0xFFFFFFu, 0u);
  EXPECT_EQ(target.GetPixel(99, 77) & 0xFFFFFFu, 0u);
  EXPECT_EQ(target.GetPixel(99, 78) & 0xFFFFFFu, 0xFFFFFFu);
}

// Time runs only while the decor is effectively visible, and at the frame time it receives:
// hiding pauses the animation and its own tempo does not change its speed.
TEST_F(AnimationTest, TimeWhileVisibleOnly) {
  const CFilePath file = PackDefinition(std::string(kPictures) +
                                        "action Main { image \"p0\" image \"p1\" image \"p2\" "
                                        "image \"p3\" image \"p4\" }\n");
  CAnimation& decor = Add(new CAnimation(0, 0, 0, file, 1, 0));
  decor.SetTempo(0.5);
  Run(150);
  EXPECT_EQ(decor.GetShownFrame(), 1);
  decor.SetVisible(false, false);
  Run(100, 20);
  EXPECT_EQ(decor.GetElapsed(), 150.0);
  decor.SetVisible(true, false);
  Run(100);
  EXPECT_EQ(decor.GetShownFrame(), 2);
  EXPECT_EQ(decor.GetElapsed(), 250.0);
}

// The picture's cache use follows the decor: given back while suspended, taken again on resume,
// and released with the definition when the actions go.
TEST_F(AnimationTest, PictureAndDefinitionUses) {
  const CFilePath file =
      PackDefinition("image \"a\", \"p0.png\", 0, 0 action Main { image \"a\" }");
  CAnimation& decor = Add(new CAnimation(0, 0, 0, file, 1, 0));
  const CFilePath picture = GetAnimationRegistry().Acquire(file)->FindImage("a")->path;
  GetAnimationRegistry().Release(file);
  EXPECT_EQ(GetImageCache().GetUseCount(picture), 1);
  EXPECT_EQ(GetAnimationRegistry().GetUserCount(file), 1);
  decor.Suspend();
  EXPECT_EQ(GetImageCache().GetUseCount(picture), 0);
  decor.Resume();
  EXPECT_EQ(GetImageCache().GetUseCount(picture), 1);
  std::unique_ptr<CDecor> clone(decor.Clone());
  EXPECT_EQ(static_cast<CAnimation&>(*clone).GetSurface(), nullptr);
  decor.ReleaseActions();
  EXPECT_EQ(GetImageCache().GetUseCount(picture), 0);
  EXPECT_EQ(GetAnimationRegistry().GetUserCount(file), 0);
}

// CAnimationEx plays "Main" with its own interval and loop flag; looping, it runs for every
// query kind, even before it has a definition; without loop it ends on the last frame.
TEST_F(AnimationTest, AnimationExTiming) {
  const CFilePath file = PackDefinition(std::string(kPictures) +
                                        "action Main { image \"p0\" image \"p1\" image \"p2\" }");
  CAnimationEx prototype(0, 0, 0, file, 50.0, true, true, 1, 0);
  prototype.Appear();
  for (int channel : {1, 2, 6, 9}) EXPECT_TRUE(prototype.IsActionRunning(channel)) << channel;

  CAnimationEx& loop = Add(static_cast<CAnimationEx*>(prototype.Clone()));
  Run(175);
  EXPECT_EQ(loop.GetShownFrame(), 0);
  EXPECT_EQ(loop.GetRestActionTime(1), 0xFFFFFFFFu);

  CAnimationEx& once = Add(new CAnimationEx(0, 0, 0, file, 50.0, false, true, 1, 0));
  Run(149);
  EXPECT_EQ(once.GetShownFrame(), 2);
  EXPECT_TRUE(once.IsActionRunning(1));
  EXPECT_EQ(once.GetRestActionTime(6), 1u);
  Run(1);
  EXPECT_FALSE(once.IsActionRunning(1));
  EXPECT_TRUE(once.IsFinished());
  // Messages are ignored.
  once.ReceiveMessage(MakeStringVariant("Main"));
  Run(0);
  EXPECT_TRUE(once.IsFinished());
}
