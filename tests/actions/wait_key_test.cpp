// The key wait: what input ends it on a stage-like scope, its time limit, and the stage's start
// script of the demo's kind (a picture created, then a key wait held before any frame).

#include <gtest/gtest.h>

#include "actions/wait_key_action.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/library/image.h"
#include "platform/headless/headless_platform.h"
#include "platform/window_messages.h"
#include "raster/image_png.h"
#include "raster/surface.h"
#include "tests/support/script_packs.h"
#include "tests/support/script_test_scope.h"
#include "tests/support/stage_runner.h"

namespace {

using CLines = std::vector<std::string>;

// A scope running "WaitKey(limit = 3000); Note(...)" with the actions' key wait.
class CWaitKeyScope {
 public:
  CWaitKeyScope() : m_kept(SetWaitActionFactory(&m_factory)) {
    static int packs = 0;
    const std::string folder = "WaitKey" + std::to_string(++packs);
    velmora_test::WriteScriptPack(
        folder, {{"Main.txt", "motion Main() { WaitKey(limit = 3000); Note(v = \"on\"); }"}});
    SetWaitActionFactory(&m_factory);
    scope.Start(folder + "\\Main.txt", "Main");
    scope.RunFrame(16);
  }
  ~CWaitKeyScope() { SetWaitActionFactory(m_kept); }

  velmora_test::CTestScriptScope scope;

 private:
  CActionWaitFactory m_factory;
  CWaitActionFactory* m_kept;
};

}  // namespace

// A left click, Enter or Space ends the wait at the next frame (and goes no further); a right
// click, the wheel and other keys do not; without input it holds at exactly 3000 ms and ends in
// the frame that reaches 3001 ms, the script going on at the next.
TEST(WaitKeyTest, EndsOnTheAcceptedInputOrTheLimit) {
  platform::headless::InstallHeadless();
  struct CCase {
    uint32_t message;
    platform::WPARAM wParam;
    bool ends;
  };
  const CCase kCases[] = {
      {platform::WM_LBUTTONDOWN, 0, true},          {platform::WM_KEY_PRESSED, 13, true},
      {platform::WM_KEY_REPEATED, 32, true},        {platform::WM_RBUTTONDOWN, 0, false},
      {platform::WM_MBUTTONDOWN, 0, false},         {platform::WM_MOUSEWHEEL, 0xFF880000u, false},
      {platform::WM_MOUSEWHEEL, 120u << 16, false}, {platform::WM_KEY_PRESSED, 27, false},
  };
  for (const CCase& c : kCases) {
    CWaitKeyScope waiting;
    EXPECT_EQ(waiting.scope.SendMessage(c.message, c.wParam, 0), c.ends ? 1 : 0)
        << c.message << " " << c.wParam;
    waiting.scope.RunFrames(16, 2);
    EXPECT_EQ(waiting.scope.notes.size(), c.ends ? 1u : 0u) << c.message << " " << c.wParam;
  }
  CWaitKeyScope waiting;  // its first frame gave the wait 16 ms
  waiting.scope.RunFrame(3000 - 16);
  EXPECT_NE(waiting.scope.GetWaitAction(), nullptr);
  waiting.scope.RunFrame(1);
  EXPECT_EQ(waiting.scope.GetWaitAction(), nullptr);
  EXPECT_TRUE(waiting.scope.notes.empty());
  waiting.scope.RunFrame(16);
  EXPECT_EQ(waiting.scope.notes.size(), 1u);
}

// When the stage is set, its start script has run to its first wait before any frame: the
// picture exists under its name, shown, and the key wait holds the script.
TEST(WaitKeyTest, StartScriptRunsToItsWaitBeforeAnyFrame) {
  velmora_test::CStageRunner runner;
  CSurface logo;
  logo.CreateFilled(30, 20, 0xFF804020u);
  std::vector<unsigned char> png;
  EncodePng(logo, png);
  velmora_test::WriteScriptPack("Title", {{"Title.txt",
                                           "motion TitleLong() { CreateImage(name = \"Logo\", "
                                           "image = \"Logo.png\", x = 5); Enter(to = \"Logo\"); "
                                           "WaitKey(); quit; }"},
                                          {"Logo.png", std::string(png.begin(), png.end())}});
  CStage& stage = runner.Start(
      std::make_unique<CStage>(CFilePath("Title\\Title.txt"), CCommandValue("TitleLong")));
  CDecor* picture = stage.GetRootDecor()->FindByPath("Logo");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetKind(), kDecorImage);
  EXPECT_TRUE(picture->IsShown());
  int width = 0, height = 0;
  picture->GetSize(width, height);
  EXPECT_EQ(width, 30);
  ASSERT_NE(stage.GetWaitAction(), nullptr);
  EXPECT_EQ(stage.GetWaitAction()->GetKind(), kKindWaitKeyAction);
  runner.manager.Shutdown();
}
