// The demo's game screens other than the play screen, opened from the archives the build packs
// from demo/ (General/SaveLoad, General/BackLog, General/Menu for the hide screen and
// General/Gallery, with the gallery's definition files of demo/System): each opens, runs its way in
// and shows its first frames; every question and the screens themselves close with Esc and with
// the right button; the save page with a slot-1 thumbnail (and with its details), the history,
// the gallery's CG and music pages and the music room under the demo's music are golden
// pictures. What the screens need of the story (the play declarations, the save definitions, the
// speakers and a message log) are small fixtures of this file.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions/transform_action.h"
#include "app/system_config.h"
#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/script_stage.h"
#include "decor/core/stage_manager.h"
#include "decor/library/controls/button.h"
#include "decor/library/image.h"
#include "foundation/file_path.h"
#include "game/backlog/backlog_stage.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/gallery/gallery_stage.h"
#include "game/game_layer.h"
#include "game/hide/hide_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/saveload/save_slots.h"
#include "game/stage/game_run_state.h"
#include "platform/audio_device.h"
#include "platform/sjis_conversion.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variant.h"
#include "sound/sound_device.h"
#include "sound/sound_system.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/result_caller.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"
#include "text/decors/text.h"
#include "text/fonts/font_registry.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kFrameMs = 20;

// What the screens need of the story's "System": its play and share declarations, the save
// definitions (in-game days by scene title), two speakers, the faces (the history's "G" a raster
// face drawn from the gothic face with the characters of the log below, the message face "M"), and
// the gallery's definition files and the replay's flow as the build packs them.
constexpr const char kDeclarations[] =
    "play int $Route = 0;\r\nshare int $EndingA = 0;\r\nshare int $EndingB = 0;\r\n";
constexpr const char kSaveDefinition[] = "\"Prologue*\", 4, 12\r\n\"Ending*\", 4, 13\r\n";
constexpr const char* kVoices = "mio, \"ミオ\", VOICE1\r\nren, \"レン\", VOICE2\r\n";
constexpr const char* kFaces =
    "\"G\", \"Custom\", \"System\\\\g.fnt\"\r\n\"M\", \"System\", \"ＭＳ ゴシック\"\r\n";

// The history's log: a chapter's title, lines, two speakers, a border and the next chapter.
constexpr const char* kLogTitles[] = {"プロローグ", "第一話"};
constexpr const char* kLogSentences[] = {"夕暮れの町に、最後の鐘が鳴った。",
                                         "彼女は動かなかった。"};
constexpr const char* kLogLines[] = {"「ねえ、聞こえた？　門のほうで何か動いたの」",
                                     "「風だよ。雨になる前に入ろう」",
                                     "「灯りがひとつずつ、川沿いにともっていく」"};

// The gothic face at the history's two sizes, with ASCII and the log's characters.
std::string HistoryFont() {
  CRasterFaceOptions options;
  options.face = platform::ShiftJisFromUtf8("ＭＳ ゴシック");
  options.sizes = {18, 22};
  std::set<unsigned> codes;
  for (unsigned code = 0x20; code < 0x7F; ++code) codes.insert(code);
  std::string all = "ミオレン";
  for (const char* text : kLogTitles) all += text;
  for (const char* text : kLogSentences) all += text;
  for (const char* text : kLogLines) all += text;
  const std::string sjis = platform::ShiftJisFromUtf8(all);
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto byte = static_cast<unsigned char>(sjis[i]);
    if (byte >= 0x80 && i + 1 < sjis.size()) {
      codes.insert(byte * 256u + static_cast<unsigned char>(sjis[++i]));
    } else {
      codes.insert(byte);
    }
  }
  options.codes.assign(codes.begin(), codes.end());
  return WriteRasterFont(RenderRasterFace(options));
}

velmora_test::CPackMembers SystemMembers() {
  velmora_test::CPackMembers members = {{"Data.def", kDeclarations},
                                        {"Save.def", kSaveDefinition},
                                        {"Voice.def", platform::ShiftJisFromUtf8(kVoices)},
                                        {"Font.def", platform::ShiftJisFromUtf8(kFaces)},
                                        {"g.fnt", HistoryFont()}};
  for (const char* name :
       {"GalleryCG.def", "GalleryMusic.def", "GalleryScene.def", "ReplayEndingA.ssc"}) {
    members.emplace_back(name, velmora_test::PackedScriptText(std::string(VELMORA_SOURCE_DIR) +
                                                              "/demo/System/" + name));
  }
  return members;
}

// A scene as the play screen would show it, 800 x 600: a dusk sky over a dark line of roofs.
std::unique_ptr<CSurface> Scene(std::uint32_t sky = 0xFF6A4C9Cu) {
  auto scene = std::make_unique<CSurface>();
  scene->CreateFilled(800, 600, sky);
  for (int y = 0; y < 600; ++y) {
    std::uint32_t* row = scene->GetRow(y);
    for (int x = 0; x < 800; ++x) {
      const int roof = 420 + (x / 80 % 2) * 30;
      if (y >= roof)
        row[x] = 0xFF241C34u;
      else if (y > 300)
        row[x] = 0xFFC07A78u - static_cast<std::uint32_t>((420 - y) / 8) * 0x010101u;
    }
  }
  return scene;
}

class DemoScreensTest : public testing::Test {
 protected:
  DemoScreensTest() {
    velmora_test::WriteScriptPack("System", SystemMembers(), false);
    LoadFontDefinitions(CFilePath("System\\Font.def"));
    for (const char* folder :
         {"General/SaveLoad", "General/BackLog", "General/Menu", "General/Gallery"}) {
      velmora_test::UseBuiltPack(VELMORA_DEMO_DATA, folder);
    }
    shared.variables.SetVariable("EndingA", CVariable(CScriptType(kKindInt), MakeIntVariant(1)));
    shared.variables.SetVariable("EndingB", CVariable(CScriptType(kKindInt), MakeIntVariant(1)));
    runner.manager.SetSharedData(&shared);
    ResetGameRunState();
    // The first game screen reads the speakers: made once the pack holds them.
    caller =
        &runner.Start(velmora_test::ScriptStage<game_test::CResultCaller>("motion Main() { }"));
  }

  // No screen shows a box: a layout's error or a picture it misses would.
  void TearDown() override {
    for (const auto& box : runner.headless.messageBoxes.Shown())
      ADD_FAILURE() << "box: " << box.caption << " / " << platform::Utf8FromShiftJis(box.text);
  }

  // Calls the screen over the caller and runs its way in.
  template <class Stage>
  Stage& Open(std::unique_ptr<Stage> screen, int frames = 20) {
    Stage& opened = *screen;
    caller->CallStage(std::move(screen));
    runner.RunFrames(kFrameMs, frames);
    return opened;
  }
  bool BackAtCaller() { return runner.manager.GetCurrentStage() == caller; }
  // The screen drawn now (the cells changed since the last drawing), compared with the golden
  // picture.
  std::string CompareFrame(const std::string& golden) {
    if (m_screen.GetWidth() == 0) m_screen.CreateFilled(800, 600, 0xFF000000u);
    runner.DrawFrame(m_screen);
    return velmora_test::CompareWithGolden(m_screen, "game/demo_screens/goldens/" + golden);
  }
  CDecor* Find(CStageBase& stage, const std::string& path) {
    return static_cast<CStage&>(stage).GetRootDecor()->FindByPath(path);
  }

  CSurface m_screen;
  velmora_test::CTestSharedData shared;
  game_test::CGameScreenRunner runner{kDeclarations};
  game_test::CResultCaller* caller = nullptr;
};

// The two ways every screen and question closes: Esc, and the right button.
struct CCloser {
  const char* name;
  void (*close)(game_test::CGameScreenRunner&);
};
constexpr CCloser kClosers[] = {
    {"Esc", [](game_test::CGameScreenRunner& r) { r.PressKey(platform::VK_ESCAPE); }},
    {"right button",
     [](game_test::CGameScreenRunner& r) {
       r.SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(400, 300));
       r.SendMessage(platform::WM_RBUTTONUP, 0, platform::MakeLParam(400, 300));
     }},
};

// The save page over the play screen's picture, with a save in slot 1 and its thumbnail; the
// other panels show the empty slot's picture.
TEST_F(DemoScreensTest, SavePageShowsTheFirstSlotsThumbnail) {
  CPlayData play(false);
  play.GetCurrent().title = "Prologue 1";
  play.BeginScene();
  CSurface& thumbnail = play.GetThumbnail();
  const std::unique_ptr<CSurface> scene = Scene(0xFF3C5CA0u);
  for (int y = 0; y < thumbnail.GetHeight(); ++y) {
    for (int x = 0; x < thumbnail.GetWidth(); ++x)
      thumbnail.GetRow(y)[x] =
          scene->GetPixel(x * 800 / thumbnail.GetWidth(), y * 600 / thumbnail.GetHeight());
  }
  runner.headless.clock.SetLocalTime(2026, 12, 16, 3, 5);
  ASSERT_EQ(play.Save(GetSlotFileName(0)), 0);

  auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), true));
  EXPECT_EQ(screen.GetState(), 100);
  for (const char* words : {"Back/Title", "Page1/Words", "Exit/Words"}) {
    ASSERT_NE(Find(screen, words), nullptr) << words;
    EXPECT_TRUE(Find(screen, words)->IsEffectivelyVisible()) << words;
  }
  auto* thumb = dynamic_cast<CImageBase*>(Find(screen, "Panel00/Node/Thumb"));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetSurface()->GetWidth(), 120);
  ASSERT_NE(Find(screen, "Panel01/Node/Thumb"), nullptr);
  EXPECT_EQ(dynamic_cast<CImageBase*>(Find(screen, "Panel01/Node/Thumb"))->GetSurface()->GetWidth(),
            114);
  EXPECT_EQ(CompareFrame("save_page.png"), "");
  // The pointer over the save lights it and shows its details on the plate at the foot of the
  // screen: its number and scene, the day of the story and when it was saved, typed out.
  runner.shell.cursorX = 120;
  runner.shell.cursorY = 123;
  runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(120, 123));
  runner.RunFrames(kFrameMs, 15);
  for (const char* line : {"DataDisplay/Plate/First", "DataDisplay/Plate/Second"}) {
    auto* text = dynamic_cast<CText*>(Find(screen, line));
    ASSERT_NE(text, nullptr) << line;
    EXPECT_TRUE(text->IsEffectivelyVisible()) << line;
    EXPECT_EQ(text->GetTypingState(), kTextTypedOut) << line;
  }
  EXPECT_EQ(CompareFrame("save_page_details.png"), "");
}

// The panels of the page shown whose frame is lit.
std::vector<std::string> LitPanels(CStage& screen) {
  std::vector<std::string> lit;
  const int first = CSaveLoadStage::GetCurrentPage() * kSlotsPerPage;
  for (int index = first; index < first + kSlotsPerPage; ++index) {
    CDecor* frame = screen.GetRootDecor()->FindByPath(GetPanelName(index) + "/Lit");
    if (frame != nullptr && frame->GetOpacity() > 0.5) lit.push_back(GetPanelName(index));
  }
  return lit;
}

// Saving by the keyboard alone (Tab to the first slot, Enter, Tab to Yes, Enter): once the
// question has gone, one slot is lit, the one the keys are on, and the plate shows the details of
// the save just made there.
TEST_F(DemoScreensTest, AfterASaveOneSlotIsLitAndThePlateShowsTheSave) {
  PlayData().GetCurrent().title = "Prologue 1";
  PlayData().BeginScene();
  GameConfig().SetIsCautionSave(true);
  auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), true));
  runner.shell.keyOperation = true;
  runner.PressKey(platform::VK_TAB);
  runner.RunFrames(kFrameMs, 15);
  EXPECT_EQ(LitPanels(screen), std::vector<std::string>{"Panel00"});
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(kFrameMs, 15);
  ASSERT_EQ(screen.GetState(), CSaveLoadStage::kStateSaveAsk);
  runner.PressKey(platform::VK_TAB);
  runner.PressKey(platform::VK_RETURN);
  runner.RunFrames(kFrameMs, 30);
  EXPECT_EQ(screen.GetState(), CSaveLoadStage::kStateMain);
  ASSERT_TRUE(fs::exists(runner.UserFile("Play0001.dat")));
  EXPECT_EQ(LitPanels(screen), std::vector<std::string>{"Panel00"});
  auto* first = dynamic_cast<CText*>(Find(screen, "DataDisplay/Plate/First"));
  ASSERT_NE(first, nullptr) << "no details after the save";
  EXPECT_TRUE(first->IsEffectivelyVisible());
}

// The same with the mouse: the slot under the pointer is lit and its details shown; it is pressed,
// and Yes answers the question. Once the question has gone the slot under the pointer is the one
// lit, the saved one no longer, and the plate shows no details until the pointer is back over the
// save.
TEST_F(DemoScreensTest, AfterASaveByThePointerOnlyTheSlotUnderItIsLit) {
  PlayData().GetCurrent().title = "Prologue 1";
  PlayData().BeginScene();
  GameConfig().SetIsCautionSave(true);
  auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), true));
  const auto moveTo = [&](int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
    runner.RunFrames(kFrameMs, 15);
  };
  const auto click = [&](int x, int y) {
    moveTo(x, y);
    runner.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(x, y));
    runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y));
    runner.RunFrames(kFrameMs, 20);
  };
  click(120, 123);
  ASSERT_EQ(screen.GetState(), CSaveLoadStage::kStateSaveAsk);
  // The question's Yes lies over the twelfth slot.
  click(300, 343);
  EXPECT_EQ(screen.GetState(), CSaveLoadStage::kStateMain);
  ASSERT_TRUE(fs::exists(runner.UserFile("Play0001.dat")));
  runner.RunFrames(kFrameMs, 30);
  EXPECT_EQ(LitPanels(screen), std::vector<std::string>{"Panel11"});
  EXPECT_TRUE(Find(screen, "DataDisplay") == nullptr ||
              !Find(screen, "DataDisplay")->IsEffectivelyVisible());
  moveTo(120, 123);
  EXPECT_EQ(LitPanels(screen), std::vector<std::string>{"Panel00"});
  ASSERT_NE(Find(screen, "DataDisplay/Plate/First"), nullptr);
}

// The load screen names a save as the play screen does: the newest quick save (Quick01, the first
// slot of the quick saves' page) is "Q1" in its details, as in the quick menu, and a numbered save
// keeps its number among the sixty.
TEST_F(DemoScreensTest, TheDetailsNameAQuickSaveAsTheQuickMenuDoes) {
  struct CNamedSlot {
    int index;
    const char* first;  // the details' first line as written ("&." writes a ".")
  };
  const CNamedSlot kSlots[] = {
      {60, "Q1　夕暮れの町"}, {61, "Q2　夕暮れの町"}, {21, "No&.22　夕暮れの町"}};
  CPlayData play(false);
  play.GetCurrent().title = "Prologue 1";
  play.BeginScene();
  for (const CNamedSlot& slot : kSlots) ASSERT_EQ(play.Save(GetSlotFileName(slot.index)), 0);
  for (const CNamedSlot& slot : kSlots) {
    SCOPED_TRACE(slot.first);
    GameRunState().saveLoadPage = slot.index / kSlotsPerPage;
    auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), false));
    // The panel's middle: five columns from x 120 every 140 pixels, rows from y 123 every 113.
    const int x = 120 + slot.index % 5 * 140;
    const int y = 123 + slot.index % kSlotsPerPage / 5 * 113;
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
    runner.RunFrames(kFrameMs, 15);
    auto* first = dynamic_cast<CText*>(Find(screen, "DataDisplay/Plate/First"));
    ASSERT_NE(first, nullptr) << "no details";
    const std::string shown = platform::Utf8FromShiftJis(first->GetMarkup());
    EXPECT_NE(shown.find(std::string(">") + slot.first + "<"), std::string::npos) << shown;
    runner.PressKey(platform::VK_ESCAPE);
    runner.RunFrames(kFrameMs, 30);
    ASSERT_TRUE(BackAtCaller());
  }
}

// Saving into an empty slot asks first; Esc and the right button answer No, and then leave the
// screen back to its caller.
TEST_F(DemoScreensTest, SaveQuestionAndScreenCloseWithEscAndTheRightButton) {
  for (const CCloser& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    GameConfig().SetIsCautionSave(true);
    auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), true));
    ASSERT_EQ(screen.GetState(), 100);
    runner.Click(260, 123);
    runner.RunFrames(kFrameMs, 15);
    EXPECT_EQ(screen.GetState(), 108);
    EXPECT_TRUE(Find(screen, "Caution")->IsEffectivelyVisible());
    closer.close(runner);
    runner.RunFrames(kFrameMs, 15);
    EXPECT_EQ(screen.GetState(), 100);
    EXPECT_FALSE(fs::exists(runner.UserFile("Play0002.dat")));
    closer.close(runner);
    runner.RunFrames(kFrameMs, 20);
    EXPECT_TRUE(BackAtCaller());
  }
}

// A save deleted while the load screen is open, then loaded: the box says the file is missing
// and names it where it lies, in the UserData folder in use; behind it the way out of the load has
// covered the screen with the picture underneath, which fades away again once the box is closed,
// the slot shows as empty again, and the screen goes on: Esc leaves it.
TEST_F(DemoScreensTest, ALoadOfASaveDeletedMeanwhileIsRefusedAndTheScreenGoesOn) {
  CPlayData play(false);
  play.GetCurrent().title = "Prologue 1";
  play.BeginScene();
  ASSERT_EQ(play.Save(GetSlotFileName(0)), 0);
  GameConfig().SetIsCautionLoad(false);
  auto& screen = Open(std::make_unique<CSaveLoadStage>(Scene(), false));
  ASSERT_EQ(screen.GetState(), 100);
  ASSERT_EQ(dynamic_cast<CImageBase*>(Find(screen, "Panel00/Node/Thumb"))->GetSurface()->GetWidth(),
            120);
  const fs::path deleted = runner.UserFile("Play0001.dat");
  fs::remove(deleted);
  runner.Click(120, 123);
  runner.RunFrames(kFrameMs, 45);
  const auto boxes = runner.headless.messageBoxes.Shown();
  runner.headless.messageBoxes.Clear();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = platform::Utf8FromShiftJis(boxes[0].text);
  EXPECT_NE(text.find("見つかりません"), std::string::npos) << text;
  EXPECT_NE(text.find(deleted.string()), std::string::npos) << text;
  EXPECT_EQ(screen.GetState(), 100);
  EXPECT_EQ(Find(screen, "OldVision")->GetOpacity(), 0.0);
  auto* thumb = dynamic_cast<CImageBase*>(Find(screen, "Panel00/Node/Thumb"));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetSurface()->GetWidth(), 114) << "the deleted save's thumbnail stays";
  runner.PressKey(platform::VK_ESCAPE);
  runner.RunFrames(kFrameMs, 30);
  EXPECT_TRUE(BackAtCaller());
  EXPECT_EQ(caller->results, std::vector<std::string>{""});
}

// The history over the scene: the log's title, lines, speakers and border in the window, the
// slider at the end; Esc and the right button close it.
TEST_F(DemoScreensTest, HistoryShowsTheLogAndClosesWithEscAndTheRightButton) {
  CMessageLog& log = PlayData().GetLog();
  log.Clear();
  using platform::ShiftJisFromUtf8;
  log.AddTitle(ShiftJisFromUtf8(kLogTitles[0]));
  log.AddSentence(ShiftJisFromUtf8(kLogSentences[0]));
  log.AddVoiced("mio", "", ShiftJisFromUtf8(kLogLines[0]));
  log.AddVoiced("ren", "", ShiftJisFromUtf8(kLogLines[1]));
  log.AddSentence(ShiftJisFromUtf8(kLogSentences[1]));
  log.AddBorder();
  log.AddTitle(ShiftJisFromUtf8(kLogTitles[1]));
  for (int i = 0; i < 8; ++i) log.AddVoiced("mio", "", ShiftJisFromUtf8(kLogLines[2]));
  for (const CCloser& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    auto& screen = Open(std::make_unique<CBackLogStage>(CFilePath("General\\BackLog\\BackLog.txt"),
                                                        Scene(0xFF808080u), Scene()));
    EXPECT_EQ(screen.GetState(), 100);
    ASSERT_NE(Find(screen, "Log/Node"), nullptr);
    if (closer.close == kClosers[0].close) {
      EXPECT_EQ(CompareFrame("history.png"), "");
    }
    closer.close(runner);
    runner.RunFrames(kFrameMs, 20);
    EXPECT_TRUE(BackAtCaller());
  }
}

// The hide screen over the play screen's three pictures shows its mark; Esc brings the text back
// and returns; the right button (the key map's "hide the text") hides the whole frame first, and
// a second one returns.
TEST_F(DemoScreensTest, HideScreenShowsItsMarkAndLeavesOnEscAndTheRightButton) {
  for (const CCloser& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    auto& screen =
        Open(std::make_unique<CHideStage>(Scene(), Scene(0xFF505070u), Scene(0xFF303050u), true));
    EXPECT_EQ(screen.GetState(), CHideStage::kStateTextHidden);
    ASSERT_NE(Find(screen, "Mark"), nullptr);
    EXPECT_TRUE(Find(screen, "Mark")->IsEffectivelyVisible());
    closer.close(runner);
    runner.RunFrames(kFrameMs, 15);
    if (closer.close == kClosers[1].close) {
      EXPECT_EQ(screen.GetState(), CHideStage::kStateFrameHidden);
      closer.close(runner);
      runner.RunFrames(kFrameMs, 15);
    }
    EXPECT_TRUE(BackAtCaller());
  }
}

// The gallery with both endings seen: the CG page with both pictures' panels, then the music
// page with both pieces open; Esc and the right button leave it.
TEST_F(DemoScreensTest, GalleryShowsTheCGAndMusicPages) {
  auto& gallery = Open(std::make_unique<CGalleryStage>());
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  EXPECT_NE(Find(gallery, "Panel0/Thumb"), nullptr);
  EXPECT_NE(Find(gallery, "Panel1/Thumb"), nullptr);
  EXPECT_EQ(gallery.GetCGEntries().size(), 2u);
  EXPECT_EQ(CompareFrame("gallery_cg.png"), "");
  runner.Click(646, 37);
  runner.RunFrames(kFrameMs, 20);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  EXPECT_NE(Find(gallery, "Music1/Thumb"), nullptr);
  EXPECT_EQ(CompareFrame("gallery_music.png"), "");
}

// The music room under the demo's first piece, over the real sound system on the headless device:
// in the piece's body (after its five seconds of introduction), every bar rises within a second,
// not a few middle ones alone (the music is written with room for a voice and an effect over it,
// so the weakest bars rise by a twenty-fifth at least); the room with its bars up is a golden picture.
TEST_F(DemoScreensTest, MusicRoomBarsRiseUnderTheDemosMusic) {
  velmora_test::UseBuiltPack(VELMORA_DEMO_DATA, "Sound/BGM");
  SystemConfig().ResetToDefaults();
  const bool deviceBefore = platform::SoundDeviceAvailable();
  platform::SetSoundDeviceAvailable(true);
  {
    CSoundDeviceUse device;
    auto system = std::make_unique<CSoundSystem>(runner.shell);
    system->Start();
    runner.manager.SetSound(std::move(system));
    auto& gallery = Open(std::make_unique<CGalleryStage>());
    runner.Click(646, 37);
    runner.RunFrames(kFrameMs, 300);
    ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
    // A bar's height is 1 less the progress of the transition that draws it.
    std::array<double, 32> highest{};
    for (int frame = 0; frame < 50; ++frame) {
      runner.RunFrames(kFrameMs, 1);
      for (int bar = 0; bar < 32; ++bar) {
        auto* picture =
            dynamic_cast<CImageBase*>(Find(gallery, "Control/Equalizer/" + std::to_string(bar)));
        ASSERT_NE(picture, nullptr) << bar;
        auto* effect = dynamic_cast<CTransformAction*>(picture->GetPictureEffect());
        ASSERT_NE(effect, nullptr) << bar;
        highest[bar] = std::max(highest[bar], 1.0 - effect->GetProgress());
      }
    }
    for (int bar = 0; bar < 32; ++bar) EXPECT_GE(highest[bar], 0.04) << bar;
    EXPECT_EQ(CompareFrame("music_room_playing.png"), "");
    runner.manager.Shutdown();
  }
  platform::SetSoundDeviceAvailable(deviceBefore);
  SystemConfig().ResetToDefaults();
}

TEST_F(DemoScreensTest, GalleryQuestionAndScreenCloseWithEscAndTheRightButton) {
  for (const CCloser& closer : kClosers) {
    SCOPED_TRACE(closer.name);
    GameConfig().SetIsCautionPlayScene(true);
    auto& gallery = Open(std::make_unique<CGalleryStage>());
    runner.Click(578, 37);
    runner.RunFrames(kFrameMs, 20);
    ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
    runner.Click(120, 122);
    runner.RunFrames(kFrameMs, 15);
    EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateSceneCaution);
    closer.close(runner);
    runner.RunFrames(kFrameMs, 15);
    EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
    closer.close(runner);
    runner.RunFrames(kFrameMs, 20);
    EXPECT_TRUE(BackAtCaller());
  }
}

// What answers No to a question the keys asked: a leaving key, or the pointer (which ends the
// keys' operation, as the window does at a button or the wheel): the right button, a notch of
// the wheel toward the player, a left click beside the box.
struct CNoAnswer {
  const char* name;
  void (*answer)(game_test::CGameScreenRunner&);
};
constexpr CNoAnswer kNoAnswers[] = {
    {"Esc", [](game_test::CGameScreenRunner& r) { r.PressKey(platform::VK_ESCAPE); }},
    {"right button",
     [](game_test::CGameScreenRunner& r) {
       r.shell.keyOperation = false;
       r.SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(400, 300));
       r.SendMessage(platform::WM_RBUTTONUP, 0, platform::MakeLParam(400, 300));
     }},
    {"wheel toward the player",
     [](game_test::CGameScreenRunner& r) {
       r.shell.keyOperation = false;
       r.Wheel(-120);
     }},
    {"click beside the box",
     [](game_test::CGameScreenRunner& r) {
       r.shell.keyOperation = false;
       r.Click(20, 592);
     }},
};

// The path of the control the screen's keyboard focus is on; empty for none.
std::string FocusedPath(CStage& screen) {
  CFocusTarget* focused = screen.GetFocusNavigator()->GetFocused();
  return focused != nullptr ? focused->GetFocusPath() : std::string();
}

// A question the keys asked (Tab to the first thumbnail of the gallery's scene page, or to the
// save screen's first slot, then Enter) and answered No, whatever answered it: the thumbnail or
// the slot that asked is lit again, and Tab goes on from it as it did before the question.
TEST_F(DemoScreensTest, NoToAQuestionTheKeysAskedLightsTheAskerAgain) {
  struct CAsking {
    const char* name;
    const char* asker;
  };
  constexpr CAsking kAskings[] = {{"gallery", "Panel0"}, {"save screen", "Panel00"}};
  for (const CAsking& asking : kAskings) {
    for (const CNoAnswer& no : kNoAnswers) {
      SCOPED_TRACE(std::string(asking.name) + ", " + no.name);
      CScriptStage* screen = nullptr;
      int browsing = 0;
      int question = 0;
      if (std::string(asking.name) == "gallery") {
        GameConfig().SetIsCautionPlayScene(true);
        auto& gallery = Open(std::make_unique<CGalleryStage>());
        runner.Click(578, 37);
        runner.RunFrames(kFrameMs, 20);
        screen = &gallery;
        browsing = CGalleryStage::kStateScene;
        question = CGalleryStage::kStateSceneCaution;
      } else {
        GameConfig().SetIsCautionSave(true);
        screen = &Open(std::make_unique<CSaveLoadStage>(Scene(), true));
        browsing = CSaveLoadStage::kStateMain;
        question = CSaveLoadStage::kStateSaveAsk;
      }
      ASSERT_EQ(screen->GetState(), browsing);
      const auto tab = [&] {
        runner.shell.keyOperation = true;
        runner.PressKey(platform::VK_TAB);
        runner.RunFrames(kFrameMs, 2);
        return FocusedPath(*screen);
      };
      // Tab to the asker, and once more to the control after it.
      bool reached = false;
      for (int press = 0; press < 40 && !reached; ++press) reached = tab() == asking.asker;
      ASSERT_TRUE(reached);
      const std::string next = tab();
      for (int press = 0; press < 40 && FocusedPath(*screen) != asking.asker; ++press) tab();
      ASSERT_EQ(FocusedPath(*screen), asking.asker);

      runner.PressKey(platform::VK_RETURN);
      runner.RunFrames(kFrameMs, 20);
      ASSERT_EQ(screen->GetState(), question);
      no.answer(runner);
      runner.RunFrames(kFrameMs, 30);
      ASSERT_EQ(screen->GetState(), browsing);
      EXPECT_EQ(FocusedPath(*screen), asking.asker);
      EXPECT_EQ(tab(), next);

      runner.PressKey(platform::VK_ESCAPE);
      runner.RunFrames(kFrameMs, 30);
      ASSERT_TRUE(BackAtCaller());
    }
  }
}

// From the keyboard: Tab goes round the mode buttons (the shown mode's, held down, is passed
// over) and "Exit"; Enter presses the one that has the focus.
TEST_F(DemoScreensTest, GalleryModesFromTheKeyboard) {
  auto& gallery = Open(std::make_unique<CGalleryStage>());
  ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateCG);
  const auto press = [this](int virtualKey) {
    runner.PressKey(virtualKey);
    runner.RunFrames(kFrameMs, virtualKey == platform::VK_TAB ? 1 : 20);
  };
  press(platform::VK_TAB);
  press(platform::VK_RETURN);
  EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  press(platform::VK_TAB);
  press(platform::VK_RETURN);
  ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateMusic);
  press(platform::VK_TAB);
  press(platform::VK_RETURN);
  EXPECT_TRUE(BackAtCaller());
}

// Both scenes replay: ending A through the replay's own flow file, ending B as its scene script
// alone; each ends back on the gallery's scene page. The endings and the play screen's layout are
// small stand-ins of the test's own.
TEST_F(DemoScreensTest, GalleryReplaysBothScenes) {
  velmora_test::WriteScriptPack(
      "Scenario",
      {{"ending_a.txt", velmora_test::WithCrLf("motion Main() { Note(v = \"ending a\"); }\n")},
       {"ending_b.txt", velmora_test::WithCrLf("motion Main() { Note(v = \"ending b\"); }\n")}});
  velmora_test::WriteScriptPack("General/Menu", {{"Game.txt", "motion Main() { }"}});
  GameConfig().SetIsCautionPlayScene(false);
  auto& gallery = Open(std::make_unique<CGalleryStage>());
  runner.Click(578, 37);
  runner.RunFrames(kFrameMs, 20);
  ASSERT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  const struct {
    int x;
    const char* note;
  } kScenes[] = {{120, "ending a"}, {260, "ending b"}};
  for (const auto& scene : kScenes) {
    SCOPED_TRACE(scene.note);
    runner.notes.clear();
    runner.Click(scene.x, 122);
    runner.RunFrames(kFrameMs, 40);
    ASSERT_EQ(runner.notes.size(), 1u);
    EXPECT_EQ(runner.notes[0].substr(0, runner.notes[0].find('@')), scene.note);
    EXPECT_EQ(runner.manager.GetCurrentStage(), &gallery);
    EXPECT_EQ(gallery.GetState(), CGalleryStage::kStateScene);
  }
}

}  // namespace
