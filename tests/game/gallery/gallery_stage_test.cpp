// The gallery screen called from the title: its record read at start and written when it is
// left, the properties its layout reads, the CG pages with their panels, the image view opened
// from a panel, and the wheel, the keys and the mouse that move between pages and modes or leave.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/stage_services.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/slider.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/image_view_stage.h"
#include "platform/audio_device.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "tests/game/gallery/gallery_fixture.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/support/golden_pictures.h"

namespace fs = std::filesystem;

namespace {

using CLines = std::vector<std::string>;

using gallery_test::BoolVariable;
using gallery_test::GalleryStageTest;
using gallery_test::kFourEntries;
using gallery_test::PngOf;

std::string RecordBytes(std::int32_t version, std::int32_t mode, std::int32_t cg,
                        std::int32_t music) {
  return gallery_test::RecordBytes("GALLERY ", version, mode, cg, music, 0);
}

// A CG file of n entries, each unlocked, with its thumbnail "Thumbs\\t<i % 4>.png" and one
// picture.
std::string UnlockedEntries(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += "true, \"Thumbs\\\\t" + std::to_string(i % 4) + ".png\", \"Pics\\\\Small.png\"\r\n";
  }
  return lines;
}

}  // namespace

// The first start without a record: the layout's Main (which already reads the properties), the
// CG mode through its entries, page 1 shown and locked, repeat mode 2. Escape leaves through
// "Act_Exit" to the title, and the record written is 28 bytes: "GALLERY ", 100, mode 1, three
// zero pages.
TEST_F(GalleryStageTest, FirstStartOpensCGPageOneAndLeavingWritesTheRecord) {
  CGalleryStage& gallery = Open();
  EXPECT_EQ(Notes(),
            (CLines{"Main", "50", "Act_Enter", "Act_ModeCG", "Act_ShowCGPage", "0", "19"}));
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_EQ(gallery.GetMode(), kGalleryModeCG);
  EXPECT_EQ(gallery.GetShownMode(), kGalleryModeCG);
  EXPECT_EQ(gallery.GetCGPage(), 0);
  EXPECT_EQ(gallery.GetProperty("RepeatMode").GetInt(), 2);
  EXPECT_FALSE(gallery.GetProperty("IsPlayMusic").GetBool());
  // Without sound the position slider is disabled.
  auto* slider = dynamic_cast<CSlider*>(Find(gallery, "Control/Slider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->IsEnabled());
  EXPECT_TRUE(Button(gallery, "ModeCG")->IsPressLocked());
  EXPECT_FALSE(Button(gallery, "ModeScene")->IsPressLocked());
  EXPECT_TRUE(Button(gallery, "Page/1")->IsPressLocked());
  EXPECT_FALSE(Button(gallery, "Page/2")->IsPressLocked());

  EXPECT_EQ(runner.PressKey(platform::VK_ESCAPE), 1);
  EXPECT_EQ(Notes(), CLines{"Act_Exit"});
  EXPECT_TRUE(TitleIsCurrent());
  runner.RunFrame(16);  // the gallery is shut down with the retired stages
  EXPECT_EQ(RecordFile(), std::string("GALLERY \x64\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 28));
}

// The record read at start: the mode and the page it names are shown; a newer version, a short
// file or a mode outside 1..3 open CG page 1. Leaving writes the mode and pages then current.
TEST_F(GalleryStageTest, TheRecordChoosesTheModeAndPage) {
  const struct {
    const char* what;
    std::string bytes;
    int state;
    int cgPage;
  } kCases[] = {
      {"version 100, CG page 3", RecordBytes(100, 1, 2, 0), CGalleryStage::kStateCG, 2},
      {"version 100, scene mode", RecordBytes(100, 3, 2, 0), CGalleryStage::kStateScene, 2},
      {"version 101", RecordBytes(101, 3, 2, 0), CGalleryStage::kStateCG, 0},
      {"27 bytes", RecordBytes(100, 3, 2, 0).substr(0, 27), CGalleryStage::kStateCG, 0},
      {"mode 7", RecordBytes(100, 7, 2, 0), CGalleryStage::kStateCG, 2},
  };
  for (const auto& test : kCases) {
    WriteRecord(test.bytes);
    CGalleryStage& gallery = Open();
    runner.RunFrames(50, 3);
    EXPECT_EQ(gallery.GetState(), test.state) << test.what;
    EXPECT_EQ(gallery.GetCGPage(), test.cgPage) << test.what;
    runner.PressKey(platform::VK_END);
    runner.RunFrames(16, 2);
    ASSERT_TRUE(TitleIsCurrent()) << test.what;
    const int mode = test.state == CGalleryStage::kStateScene ? 3 : 1;
    EXPECT_EQ(RecordFile(), RecordBytes(100, mode, test.cgPage, 0)) << test.what;
  }
}

// The program ending while the gallery is open writes the record too, with the page then shown.
TEST_F(GalleryStageTest, TheProgramsEndWritesTheRecord) {
  Open();
  runner.PressKey('4');
  runner.manager.Shutdown();
  EXPECT_EQ(RecordFile(), RecordBytes(100, 1, 3, 0));
}

// With sound, a piece of the title still playing in channel 0 of the BGM group becomes the
// gallery's music and the position slider stays enabled.
TEST_F(GalleryStageTest, WithSoundTheTitlesPieceGoesOn) {
  const bool before = platform::SoundDeviceAvailable();
  platform::SetSoundDeviceAvailable(true);
  runner.sound.LoadChannel(kSoundGroupBGM, 0, CFilePath("Sound\\Title.ogg"));
  CGalleryStage& gallery = Open();
  platform::SetSoundDeviceAvailable(before);
  EXPECT_EQ(gallery.GetCurrentMusic(), 0);
  EXPECT_TRUE(dynamic_cast<CSlider*>(Find(gallery, "Control/Slider"))->IsEnabled());
}

// The properties over the definition files: 2 of 4 CG entries unlocked (the dummy and the entry
// behind "$Route2Seen" locked), no music file entries and the mode complete; once "$Route2Seen"
// holds, 3 of 4, and one of three scenes.
TEST_F(GalleryStageTest, PropertiesCountTheUnlockedEntries) {
  CGalleryStage& gallery = Open();
  const auto value = [&](const char* name) { return gallery.GetProperty(name).GetInt(); };
  EXPECT_EQ(value("CGTotal"), 4);
  EXPECT_EQ(value("CGValid"), 2);
  EXPECT_EQ(value("CGRate"), 50);
  EXPECT_EQ(value("MusicTotal"), 0);
  EXPECT_EQ(value("MusicValid"), 0);
  EXPECT_EQ(value("MusicRate"), 100);
  runner.PressKey(platform::VK_HOME);
  runner.RunFrame(16);

  // The next start reads the share variable anew, and plain files beside the data before the
  // pack's members.
  shared.variables.Find("Route2Seen")->GetValue() = MakeBoolVariant(1);
  const fs::path plain = fs::path(velmora_test::ScriptPackFolder()) / "System";
  fs::create_directories(plain);
  game_test::WriteWhole(plain / "GalleryCG.def", kFourEntries);
  game_test::WriteWhole(plain / "GalleryMusic.def", "# no music yet\r\n");
  game_test::WriteWhole(plain / "GalleryScene.def", "true, a, b\r\nfalse, a, b\r\nfalse, a, b\r\n");
  struct CRemove {
    fs::path folder;
    ~CRemove() { fs::remove_all(folder); }
  } remove{plain};
  CGalleryStage& again = Open();
  EXPECT_EQ(again.GetProperty("CGValid").GetInt(), 3);
  EXPECT_EQ(again.GetProperty("CGRate").GetInt(), 75);
  EXPECT_EQ(again.GetProperty("MusicRate").GetInt(), 100);
  EXPECT_EQ(again.GetProperty("SceneTotal").GetInt(), 3);
  EXPECT_EQ(again.GetProperty("SceneValid").GetInt(), 1);
  EXPECT_EQ(again.GetProperty("SceneRate").GetInt(), 33);
  EXPECT_FALSE(again.GetProperty("Other").GetBool());
}

// The panels of a page: an unlocked entry is a focusable "CCGPanel" with its thumbnail at
// (-60, -45); an entry whose every picture is behind a false condition is a "CDummyCGPanel"
// without one, and so is an entry whose condition is false.
TEST_F(GalleryStageTest, UnlockedAndDummyPanels) {
  CGalleryStage& gallery = Open();
  const struct {
    int entry;
    bool unlocked;
  } kPanels[] = {{0, true}, {1, false}, {2, false}, {3, true}};
  for (const auto& panel : kPanels) {
    const std::string name = "Panel" + std::to_string(panel.entry);
    auto* button = dynamic_cast<CControl*>(Find(gallery, name));
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->IsTabValid(), panel.unlocked) << name;
    if (panel.unlocked) {
      EXPECT_EQ(button->GetTabIndex(), panel.entry + 100) << name;
    }
    CDecor* thumb = Find(gallery, name + "/Thumb");
    EXPECT_EQ(thumb != nullptr, panel.unlocked) << name;
    if (thumb != nullptr) {
      double x = 0, y = 0;
      thumb->GetPosition(x, y);
      EXPECT_EQ(x, -60);
      EXPECT_EQ(y, -45);
    }
  }
  EXPECT_EQ(Find(gallery, "Panel4"), nullptr);
}

// A picture of a CG page: four panels, the second and third dummies, over the layout.
TEST_F(GalleryStageTest, GoldenCGPage) {
  Open();
  runner.RunFrame(16);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  EXPECT_EQ(velmora_test::CompareWithGolden(screen, "game/gallery/goldens/gallery_cg_page.png"),
            "");
}

// The view opened from a panel, half-way through its closing fade: the picture and its white
// border half transparent over the snapshot of the CG page it was opened from (without
// "CGImage", which "Act_ShowCG" made).
TEST_F(GalleryStageTest, GoldenViewClosingOverTheGallery) {
  Open();
  Click(120, 122);
  ASSERT_NE(dynamic_cast<CImageViewStage*>(runner.manager.GetCurrentStage()), nullptr);
  runner.RunFrame(16);
  runner.PressKey(platform::VK_NEXT);
  runner.RunFrame(100);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  EXPECT_EQ(
      velmora_test::CompareWithGolden(screen, "game/gallery/goldens/gallery_view_closing.png"), "");
}

namespace {

class GalleryPagesTest : public GalleryStageTest {
 protected:
  GalleryPagesTest() : GalleryStageTest(UnlockedEntries(45)) {}

  // The centre of each panel shown, by entry.
  std::vector<std::pair<int, std::pair<double, double>>> Panels(CGalleryStage& gallery) {
    std::vector<std::pair<int, std::pair<double, double>>> panels;
    for (int entry = 0; entry < 45; ++entry) {
      if (CDecor* panel = Find(gallery, "Panel" + std::to_string(entry))) {
        double x = 0, y = 0;
        panel->GetPosition(x, y);
        panels.push_back({entry, {x, y}});
      }
    }
    return panels;
  }
};

}  // namespace

// Page 1 shows entries 0-19 in four rows of five (rows at y 122, 235, 352, 465, columns at x 120
// ... 680); the key "2" shows 20-39 in the same places; the third page only the five entries
// left. A page outside 0..8 is refused.
TEST_F(GalleryPagesTest, PagesShowTwentyPanelsEach) {
  CGalleryStage& gallery = Open();
  auto panels = Panels(gallery);
  ASSERT_EQ(panels.size(), 20u);
  EXPECT_EQ(panels[0], (std::pair<int, std::pair<double, double>>{0, {120, 122}}));
  EXPECT_EQ(panels[6].second, (std::pair<double, double>{260, 235}));
  EXPECT_EQ(panels[12].second, (std::pair<double, double>{400, 352}));
  EXPECT_EQ(panels[19].second, (std::pair<double, double>{680, 465}));
  Notes();

  EXPECT_EQ(runner.PressKey('2'), 1);
  EXPECT_EQ(Notes(), (CLines{"Act_ShowCGPage", "20", "39"}));
  panels = Panels(gallery);
  ASSERT_EQ(panels.size(), 20u);
  EXPECT_EQ(panels[0], (std::pair<int, std::pair<double, double>>{20, {120, 122}}));
  EXPECT_EQ(panels[19], (std::pair<int, std::pair<double, double>>{39, {680, 465}}));
  EXPECT_TRUE(Button(gallery, "Page/2")->IsPressLocked());
  EXPECT_FALSE(Button(gallery, "Page/1")->IsPressLocked());

  runner.PressKey(platform::VK_NUMPAD0 + 3);
  panels = Panels(gallery);
  ASSERT_EQ(panels.size(), 5u);
  EXPECT_EQ(panels.front().first, 40);
  EXPECT_EQ(panels.back().first, 44);

  CCommandValue tenth("Page");
  tenth.AddIntParam("number", 9);
  gallery.OnAction(tenth);
  CCommandValue none("Page");
  none.AddIntParam("number", -1);
  gallery.OnAction(none);
  EXPECT_EQ(gallery.GetCGPage(), 2);
  EXPECT_EQ(Notes(), (CLines{"Act_ShowCGPage", "40", "59"}));
}

// The digit keys and the keypad's push "Page/1" ... "Page/9"; a click on a page button shows its
// page as well.
TEST_F(GalleryPagesTest, DigitKeysAndClicksChoosePages) {
  CGalleryStage& gallery = Open();
  for (int page = 1; page <= 9; ++page) {
    runner.PressKey('0' + page);
    EXPECT_EQ(gallery.GetCGPage(), page - 1) << page;
    runner.PressKey(platform::VK_NUMPAD0 + 10 - page);
    EXPECT_EQ(gallery.GetCGPage(), 9 - page) << page;
  }
  EXPECT_EQ(runner.PressKey('0'), 0);
  Click(440 + 30 * 4 + 12, 16 + 12);  // "Page/5"
  EXPECT_EQ(gallery.GetCGPage(), 4);
}

// The wheel on the CG pages: a notch toward the user turns to the next page, away to the
// previous; on the first page notches away count, and the fourth leaves the gallery. Turning a
// page starts the count again.
TEST_F(GalleryPagesTest, WheelTurnsPagesAndTheFourthNotchOutLeaves) {
  CGalleryStage& gallery = Open();
  EXPECT_EQ(runner.Wheel(-120), 0);
  EXPECT_EQ(gallery.GetCGPage(), 1);
  runner.Wheel(120);
  EXPECT_EQ(gallery.GetCGPage(), 0);
  EXPECT_EQ(runner.Wheel(120), 1);
  runner.Wheel(120);
  runner.Wheel(120);
  EXPECT_EQ(gallery.GetWheelCount(), 3);
  runner.Wheel(-120);
  runner.Wheel(120);
  EXPECT_EQ(gallery.GetWheelCount(), 0);
  runner.Wheel(120);
  runner.Wheel(120);
  runner.Wheel(120);
  EXPECT_FALSE(TitleIsCurrent());
  Notes();
  runner.Wheel(120);
  EXPECT_EQ(Notes(), CLines{"Act_Exit"});
  EXPECT_TRUE(TitleIsCurrent());
  // The last page does not turn on.
  WriteRecord(RecordBytes(100, 1, 8, 0));
  CGalleryStage& again = Open();
  runner.Wheel(-120);
  EXPECT_EQ(again.GetCGPage(), 8);
}

// With Shift the wheel switches modes from any page, in the order CG, Scene, Music; without it
// the first and last pages of a mode lead on to the next. A mode's own command while it is shown,
// and any mode command while a mode's entry still runs, are ignored. Ctrl runs the entries 32
// times faster.
TEST_F(GalleryPagesTest, ShiftAndTheWheelSwitchModes) {
  CGalleryStage& gallery = Open();
  runner.PressKey('4');
  Notes();
  runner.shell.keysDown = {platform::VK_SHIFT};
  EXPECT_EQ(runner.Wheel(-120), 1);
  EXPECT_EQ(gallery.GetState(), 1);  // "Act_ModeScene" runs for 100 ms
  runner.Wheel(-120);
  runner.Wheel(120);
  Click(20 + 50, 10 + 15);  // "ModeCG"
  runner.RunFrames(60, 2);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  EXPECT_EQ(Notes(), (CLines{"Act_ModeScene", "Act_ShowScenePage", "0", "19"}));
  runner.Wheel(-120);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  runner.Wheel(-120);  // music is the last mode: the notch counts
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  EXPECT_EQ(gallery.GetWheelCount(), 1);
  runner.Wheel(120);
  runner.RunFrames(60, 2);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  runner.Wheel(120);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_EQ(gallery.GetCGPage(), 3);  // the page is kept
  EXPECT_EQ(Notes(),
            (CLines{"Act_ModeMusic", "Act_ShowMusicPage", "0", "17", "Act_ModeScene",
                    "Act_ShowScenePage", "0", "19", "Act_ModeCG", "Act_ShowCGPage", "60", "79"}));
  runner.shell.keysDown = {};
  gallery.OnAction(CCommandValue("CG"));
  EXPECT_EQ(Notes(), CLines{});

  // Without Shift, the last CG page leads on to the scene mode, whose one page is both its first
  // and its last.
  runner.PressKey('9');
  runner.Wheel(-120);
  runner.RunFrames(60, 2);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  runner.Wheel(-120);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  runner.Wheel(120);
  runner.RunFrames(60, 2);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  runner.Wheel(120);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_EQ(gallery.GetCGPage(), 8);

  // With Ctrl held the screen's time runs 32 times faster: the 100 ms entry ends after 4 ms.
  runner.shell.keysDown = {platform::VK_CONTROL};
  runner.Wheel(-120);
  runner.RunFrame(3);
  EXPECT_EQ(gallery.GetState(), 1);
  runner.RunFrame(1);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
}

// Four notches toward the user on the last music page leave the gallery; three do not.
TEST_F(GalleryStageTest, FourNotchesPastTheLastMusicPageLeave) {
  WriteRecord(RecordBytes(100, 2, 0, 2));
  CGalleryStage& gallery = Open();
  ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  for (int notch = 0; notch < 3; ++notch) runner.Wheel(-120);
  EXPECT_FALSE(TitleIsCurrent());
  runner.Wheel(-120);
  EXPECT_TRUE(TitleIsCurrent());
}

// Every way out: the keys of the list, the right button, and a click on "Exit". Other keys
// are left to the layout.
TEST_F(GalleryStageTest, KeysAndTheRightButtonLeave) {
  const int kLeaveKeys[] = {platform::VK_BACK,   platform::VK_ESCAPE, platform::VK_PRIOR,
                            platform::VK_NEXT,   platform::VK_END,    platform::VK_HOME,
                            platform::VK_INSERT, platform::VK_DELETE, platform::VK_APPS,
                            platform::VK_F1,     platform::VK_F1 + 11};
  for (int key : kLeaveKeys) {
    Open();
    EXPECT_EQ(runner.PressKey(key), 1) << key;
    EXPECT_TRUE(TitleIsCurrent()) << key;
  }
  CGalleryStage& gallery = Open();
  EXPECT_EQ(runner.PressKey('A'), 0);
  EXPECT_EQ(runner.SendMessage(platform::WM_KEY_REPEATED, platform::VK_ESCAPE, 0), 0);
  EXPECT_FALSE(TitleIsCurrent());
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_EQ(runner.SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(400, 300)), 1);
  EXPECT_TRUE(TitleIsCurrent());
  Open();
  Click(720 + 12, 10 + 12);
  EXPECT_TRUE(TitleIsCurrent());
}

// A click on an unlocked panel locks it and runs "Act_ShowCG" with its first picture, then the
// view opens over a snapshot of the gallery on the pictures whose conditions hold (here the
// first alone). Page Down closes it; the picture fades out in 200 ms and the gallery is current
// again after 300 ms, where "Act_HideCG" brings back CG mode with the page as it was. A dummy
// panel does nothing.
TEST_F(GalleryStageTest, APanelOpensTheImageView) {
  CGalleryStage& gallery = Open();
  Notes();
  Click(260, 122);  // the dummy "Panel1"
  EXPECT_EQ(gallery.GetSelectedCG(), 1);
  EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
  Click(120, 122);
  EXPECT_TRUE(Button(gallery, "Panel0")->IsPressLocked());
  EXPECT_EQ(Find(gallery, "CGImage"), nullptr);
  auto* view = dynamic_cast<CImageViewStage*>(runner.manager.GetCurrentStage());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Notes(), CLines{"Act_ShowCG Pics\\Small.png"});
  ASSERT_NE(view->GetRootDecor()->FindByPath("Base"), nullptr);

  runner.PressKey(platform::VK_NEXT);
  EXPECT_EQ(view->GetPhase(), CImageViewStage::kPhaseClosing);
  runner.RunFrame(200);
  EXPECT_EQ(view->GetRootDecor()->FindByPath("Image")->GetOpacity(), 0.0);
  runner.RunFrame(99);
  EXPECT_EQ(runner.manager.GetCurrentStage(), view);
  EXPECT_EQ(Notes(), CLines{});
  runner.RunFrame(2);
  EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
  EXPECT_EQ(Notes(), (CLines{"Act_HideCG", "0"}));
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_EQ(gallery.GetCGPage(), 0);
  EXPECT_NE(Find(gallery, "Panel0"), nullptr);
}

// The keyboard alone: Tab takes the focus to the first unlocked panel, Enter opens its view,
// any key steps through its two pictures and leaves after the last; Ctrl makes the fades 32 times
// faster.
TEST_F(GalleryStageTest, TheKeyboardOpensAndStepsThroughAnEntry) {
  CGalleryStage& gallery = Open();
  runner.PressKey(platform::VK_TAB);
  runner.PressKey(platform::VK_TAB);
  EXPECT_TRUE(Button(gallery, "Panel3")->IsFocused());
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrame(16);
  auto* view = dynamic_cast<CImageViewStage*>(runner.manager.GetCurrentStage());
  ASSERT_NE(view, nullptr);
  runner.PressKey(platform::VK_SPACE);
  EXPECT_EQ(view->GetCurrentIndex(), 1);
  runner.shell.keysDown = {platform::VK_CONTROL};
  runner.RunFrame(7);  // 224 ms of the view's time: the fade is over
  EXPECT_EQ(view->GetPhase(), CImageViewStage::kPhaseShowing);
  runner.PressKey(platform::VK_SPACE);
  EXPECT_EQ(view->GetPhase(), CImageViewStage::kPhaseClosing);
  runner.RunFrame(10);
  EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
}
