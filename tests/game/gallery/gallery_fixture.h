#pragma once
// The fixture of the gallery's screen suites: the title calls the gallery over the layout of the
// tests ("Gallery.txt" beside this file) with its pictures, the definition files the test gives,
// and the share variables "$CG02" (true) and "$Route2Seen" (false).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "decor/library/controls/button.h"
#include "game/gallery/gallery_stage.h"
#include "platform/window_messages.h"
#include "tests/game/gallery/gallery_test_support.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"

namespace gallery_test {

using CLines = std::vector<std::string>;

// The CG file of the tests that read conditions: entry 0 unlocked with two pictures, the second
// behind a false condition; entry 1 true but every picture behind a false condition (a dummy);
// entry 2 over the share variables; entry 3 unlocked, with the large picture.
inline constexpr const char* kFourEntries =
    "true, \"Thumbs\\\\t0.png\", \"Pics\\\\Small.png {false}Pics\\\\Big.png\"\r\n"
    "true, \"Thumbs\\\\t1.png\", \"{false}Pics\\\\Small.png\"\r\n"
    "\"$CG02 && $Route2Seen\", \"Thumbs\\\\t2.png\", \"Pics\\\\Small.png\"\r\n"
    "true, \"Thumbs\\\\t3.png\", \"Pics\\\\Big.png, Pics\\\\Small.png\"\r\n";

class GalleryStageTest : public ::testing::Test {
 protected:
  // The "System" pack holds the three definition files and the further members.
  explicit GalleryStageTest(const std::string& cg = kFourEntries, const std::string& music = "",
                            const std::string& scene = "",
                            const velmora_test::CPackMembers& system = {})
      : runner(std::string(), WithDefinitions(cg, music, scene, system)) {
    velmora_test::WriteScriptPack(
        "General/Gallery",
        {{"Gallery.txt",
          velmora_test::PackedScriptText(VELMORA_TEST_SOURCE_DIR "/game/gallery/Gallery.txt")},
         {"Back.png", PngOf(800, 600, 0xFF203040u)},
         {"Frame.png", PngOf(128, 98, 0xFFE0C060u)},
         {"Dummy.png", PngOf(128, 98, 0xFF606060u)},
         {"Mode.png", PngOf(100, 30, 0xFF4080C0u)},
         {"Num.png", PngOf(24, 24, 0xFFC0C0C0u)},
         {"MusicFrame.png", PngOf(340, 40, 0xFF6080A0u)},
         {"MusicDummy.png", PngOf(340, 40, 0xFF505050u)},
         {"Caution.png", PngOf(300, 200, 0xFF5A3C3Cu)},
         {"m00.png", PngOf(326, 30, 0xFF404040u)},
         {"Bar.png", PngOf(8, 56, 0xFF40E070u)}});
    velmora_test::WriteScriptPack("Thumbs", {{"t0.png", PngOf(120, 90, 0xFFD04020u)},
                                             {"t1.png", PngOf(120, 90, 0xFF20A040u)},
                                             {"t2.png", PngOf(120, 90, 0xFF2060D0u)},
                                             {"t3.png", PngOf(120, 90, 0xFFC040C0u)}});
    velmora_test::WriteScriptPack("Pics", {{"Small.png", PngOf(200, 100, 0xFF30B0B0u)},
                                           {"Big.png", PngOf(1600, 1200, 0xFF30A040u)}});
    shared.variables.SetVariable("CG02", BoolVariable(true));
    shared.variables.SetVariable("Route2Seen", BoolVariable(false));
    runner.manager.SetSharedData(&shared);
  }

  static velmora_test::CPackMembers WithDefinitions(const std::string& cg, const std::string& music,
                                                    const std::string& scene,
                                                    velmora_test::CPackMembers system) {
    system.emplace_back("GalleryCG.def", cg);
    system.emplace_back("GalleryMusic.def", music);
    system.emplace_back("GalleryScene.def", scene);
    return system;
  }
  // The title calls the gallery; the gallery.
  CGalleryStage& Open() {
    auto gallery = std::make_unique<CGalleryStage>();
    CGalleryStage& opened = *gallery;
    title.CallStage(std::move(gallery));
    return opened;
  }
  bool TitleIsCurrent() { return runner.manager.GetCurrentStage() == &title; }
  // The notes without their times, taken.
  CLines Notes() {
    CLines names;
    for (const std::string& note : runner.notes) names.push_back(note.substr(0, note.find('@')));
    runner.notes.clear();
    return names;
  }
  CDecor* Find(CGalleryStage& gallery, const std::string& path) {
    return gallery.GetRootDecor()->FindByPath(path);
  }
  CButton* Button(CGalleryStage& gallery, const std::string& path) {
    return dynamic_cast<CButton*>(Find(gallery, path));
  }
  // The pointer moves there, then the left button goes down and up.
  void Click(int x, int y) {
    PressAt(x, y);
    runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y));
  }
  // The pointer moves there, then the left button goes down; its answer.
  int PressAt(int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
    return runner.Click(x, y);
  }
  std::string RecordFile() { return game_test::ReadWhole(runner.UserFile("Gallery.dat")); }
  void WriteRecord(const std::string& bytes) {
    game_test::WriteWhole(runner.UserFile("Gallery.dat"), bytes);
  }

  velmora_test::CTestSharedData shared;
  game_test::CGameScreenRunner runner;
  CStage& title = runner.Start(velmora_test::EmptyStage());
};

}  // namespace gallery_test
