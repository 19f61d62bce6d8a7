// The demo's game played whole and headless: "Start" on the title leads into the story, whose
// first voiced line shows its speaker; a player who clicks each line on and answers the
// prologue's question walks one route to its ending, which the shared data then remembers; and
// the first voiced line's voice, as the headless device mixes it, sounds at its generator's note.
// With VELMORA_DEMO_CAPTURE=<folder> the runs keep every frame there as a PNG.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actions/text_keywords.h"
#include "app/shared_data.h"
#include "decor/core/focus_navigator.h"
#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "game/backlog/backlog_stage.h"
#include "game/data/log_layout.h"
#include "game/data/pass_data.h"
#include "game/play/play_stage.h"
#include "platform/audio_mixer.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/values/script_type.h"
#include "script/values/variable.h"
#include "script/values/variant.h"
#include "tests/program/demo_play.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/wave_files.h"
#include "text/decors/static_text.h"
#include "text/decors/text.h"
#include "text/decors/text_items.h"

namespace {

using namespace demo_play;

const std::string kDemoData = VELMORA_DEMO_DATA;
const std::string kDemoSource = VELMORA_DEMO_SOURCE;
const std::string kVoiceNotes = VELMORA_DEMO_VOICE_NOTES;
constexpr int kRate = platform::CAudioMixer::kOutputRate;

// The boxes the run showed, caption and text (Shift-JIS as shown), for a failure's message.
std::string ShownBoxes(const platform::headless::CHeadlessPlatform& headless) {
  std::string shown;
  for (const platform::MessageBoxRequest& box : headless.messageBoxes.Shown())
    shown += Utf8FromShiftJis(box.caption) + ": " + Utf8FromShiftJis(box.text) + "\n";
  return shown;
}

// The run's arguments, and the capture folder when one is asked for.
std::vector<std::string> Arguments(const std::string& userData, int frames,
                                   const std::string& name) {
  std::vector<std::string> arguments = {"--data",     kDemoData,  "--user-data",         userData,
                                        "--headless", "--frames", std::to_string(frames)};
  if (const char* capture = std::getenv("VELMORA_DEMO_CAPTURE"); capture && *capture) {
    arguments.push_back("--capture");
    arguments.push_back(std::string(capture) + "/" + name);
  }
  return arguments;
}

// The frame at which "Start" is clicked, and the first lines' frames: the title fades to black,
// the prologue fades in, the town rises and the narration types; a click passes it, the heroine
// walks in and her first line, voiced, begins at kFirstVoiceFrame and is typed out by
// kFirstVoiceShown.
constexpr int kStartFrame = kPressStart[2].frame;
constexpr int kNarrationPassed = 320;
constexpr int kFirstVoiceFrame = 380;
constexpr int kFirstVoiceShown = 470;
constexpr PlayStep kToTheFirstVoice[] = {
    kPressStart[0], kPressStart[1], kPressStart[2], {kNarrationPassed, Act::Click}};

// A player who presses "Start" and then clicks every kEvery frames with the pointer over one of
// the prologue's choices: each click goes on after a finished line, and at the question it
// answers with that choice.
std::vector<PlayStep> ClickThrough(int choiceX, int choiceY, int lastFrame) {
  constexpr int kEvery = 40;
  std::vector<PlayStep> steps = {{2, Act::Focus},
                                 {kStartFrame - 2, Act::Point, kStartX, kStartY},
                                 {kStartFrame, Act::Click},
                                 {kStartFrame + 40, Act::Point, choiceX, choiceY}};
  for (int frame = kStartFrame + 60; frame < lastFrame; frame += kEvery)
    steps.push_back({frame, Act::Click});
  return steps;
}

// An int share variable as the run saved it, or -1.
int SavedShareInt(const std::string& userData, const char* name) {
  CSharedData saved;
  if (saved.Load(CFilePath(userData + "/Share.dat")) != 0) return -1;
  const CVariable* variable = saved.FindShareVariable(name);
  return variable != nullptr ? variable->GetValue().GetInt() : -1;
}

// The generator's note of each voice file, from the notes the build wrote beside the data.
std::map<std::string, double> VoiceNotes() {
  std::map<std::string, double> notes;
  std::ifstream in(kVoiceNotes);
  std::string file;
  double hertz = 0;
  while (in >> file >> hertz) notes[file] = hertz;
  return notes;
}

}  // namespace

// "Start" leads through black into the prologue; the heroine's first line shows her name over
// the message window, typed out, with the wait icon (the golden picture, checked by eye).
TEST(DemoGameTest, StartReachesTheFirstVoicedLine) {
  test_support::CTemporaryFolder folder;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int currentFrame = 0;
  CSurface shown;
  std::string boxes;
  const int code = RunPlay(
      kToTheFirstVoice, Arguments(folder.File("UserData"), kFirstVoiceShown, "first"),
      [&](int frame) { currentFrame = frame; },
      [&] {
        headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture);
        headless.windows.SetFrameSink([&](const platform::headless::WindowRecord& window) {
          if (currentFrame != kFirstVoiceShown) return;
          ASSERT_TRUE(CopyWindowPicture(window, shown));
        });
      },
      [&] { boxes = ShownBoxes(headless); });
  EXPECT_EQ(code, 0) << boxes;
  EXPECT_EQ(velmora_test::CompareWithGolden(shown, "program/goldens/game_first_voice.png"), "");
}

namespace {

// Whether a run from the title to the gallery's scene page, with clicks held as a person holds
// them on the scene's panel and on the question's "はい", replays the scene: its play screen, in
// memory mode, shows.
bool ReplaysFromTheGallery(const std::string& userData, int panelX, const std::string& name) {
  // The title's "ギャラリー", the mode button "回想", the scene's panel, the question's "はい".
  const struct {
    int frame;
    int x;
    int y;
  } kClicks[] = {{60, kGalleryX, kGalleryY}, {160, 578, 37}, {220, panelX, 122}, {280, 322, 343}};
  std::vector<PlayStep> steps = {{2, Act::Focus}};
  for (const auto& click : kClicks) {
    steps.push_back({click.frame - 2, Act::Point, click.x, click.y});
    steps.push_back({click.frame, Act::ButtonDown});
    steps.push_back({click.frame + 5, Act::ButtonUp});
  }
  CPlayWatch watch;
  bool replayed = false;
  const int code =
      RunPlay(steps, Arguments(userData, 400, name),
              [&](int) {
                if (const CPlayStage* play = watch.Play(); play != nullptr && play->IsMemoryMode())
                  replayed = true;
              },
              {});
  return code == 0 && replayed;
}

}  // namespace

// Clicking on through the story with the pointer over the first choice walks the route of
// walking together to its ending, which sets $EndingA (and not $EndingB) in the shared data; over
// the second choice the other route ends in $EndingB, and the first ending stays remembered. The
// music, the voices, the bell and the rain, where they overlap, stay below full scale. Then, with
// the already-read record the plays wrote beside the shared data, the gallery replays both scenes.
TEST(DemoGameTest, ClickingThroughReachesBothEndings) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  constexpr int kFrames = 4200;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::string boxes;
  std::vector<int16_t> capture;
  const auto startCapture = [&] { headless.audio.StartCapture(); };
  const auto keep = [&] {
    boxes = ShownBoxes(headless);
    capture = headless.audio.Capture();
  };
  const auto peak = [&] {
    int loudest = 0;
    for (const int16_t sample : capture) loudest = std::max(loudest, std::abs(int{sample}));
    return loudest;
  };
  ASSERT_EQ(RunPlay(ClickThrough(kYesX, kYesY, kFrames), Arguments(userData, kFrames, "a"), {},
                    startCapture, keep),
            0)
      << boxes;
  EXPECT_EQ(SavedShareInt(userData, "EndingA"), 1);
  EXPECT_EQ(SavedShareInt(userData, "EndingB"), 0);
  EXPECT_GT(capture.size(), 2u * 40 * kRate) << "less than 40 s were mixed";
  EXPECT_LT(peak(), 32767) << "the first route's sound clips";
  ASSERT_EQ(RunPlay(ClickThrough(kNoX, kNoY, kFrames), Arguments(userData, kFrames, "b"), {},
                    startCapture, keep),
            0)
      << boxes;
  EXPECT_EQ(SavedShareInt(userData, "EndingA"), 1);
  EXPECT_EQ(SavedShareInt(userData, "EndingB"), 1);
  EXPECT_LT(peak(), 32767) << "the second route's sound clips";
  CPassData read;
  ASSERT_EQ(read.Load(CFilePath(userData + "/Passage.dat")), 0);
  ASSERT_FALSE(read.IsEmpty());
  EXPECT_TRUE(ReplaysFromTheGallery(userData, 120, "replay-a")) << "ending A";
  EXPECT_TRUE(ReplaysFromTheGallery(userData, 260, "replay-b")) << "ending B";
}

// The first voiced line's voice, as the headless device mixes it over the music, sounds at the
// note its generator wrote down, within 1 %.
TEST(DemoGameTest, FirstVoiceSoundsAtItsNote) {
  const std::map<std::string, double> notes = VoiceNotes();
  ASSERT_TRUE(notes.count("mio_01.wav")) << kVoiceNotes;
  const double note = notes.at("mio_01.wav");
  test_support::CTemporaryFolder folder;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::vector<int16_t> capture;
  size_t voiceStart = 0;
  const int code = RunPlay(
      kToTheFirstVoice, Arguments(folder.File("UserData"), kFirstVoiceShown, "voice"),
      [&](int frame) {
        if (frame == kFirstVoiceFrame) voiceStart = headless.audio.Capture().size() / 2;
      },
      [&] { headless.audio.StartCapture(); }, [&] { capture = headless.audio.Capture(); });
  ASSERT_EQ(code, 0);
  ASSERT_GT(capture.size() / 2, voiceStart + kRate / 2);
  const double hertz = test_support::StrongestFrequency(capture, voiceStart, kRate / 2, note * 0.8,
                                                        note * 1.2, kRate);
  EXPECT_NEAR(hertz, note, note / 100);
}

// "Exit" on the title asks the exit question, as the window's close button does: answered yes
// the program ends by itself at once; answered no the title stays until the run's frame count.
TEST(DemoGameTest, ExitAsksTheExitQuestion) {
  const std::vector<PlayStep> steps = {
      {2, Act::Focus}, {58, Act::Point, kQuitX, kQuitY}, {60, Act::Click}};
  for (const bool yes : {true, false}) {
    test_support::CTemporaryFolder folder;
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    std::vector<platform::MessageBoxRequest> shown;
    int frames = 0;
    const int code = RunPlay(
        steps, Arguments(folder.File("UserData"), 120, yes ? "exit-yes" : "exit-no"),
        [&](int frame) { frames = frame; },
        [&] {
          headless.messageBoxes.QueueAnswer(yes ? platform::MessageBoxAnswer::Yes
                                                : platform::MessageBoxAnswer::No);
        },
        [&] { shown = headless.messageBoxes.Shown(); });
    EXPECT_EQ(code, 0) << yes;
    ASSERT_EQ(shown.size(), 1u) << yes;
    EXPECT_EQ(Utf8FromShiftJis(shown[0].caption), "終了確認") << yes;
    EXPECT_EQ(frames, yes ? 60 : 120) << yes;
  }
}

// In the story the arrows light the control bar's buttons (the key map gives them no action of
// their own): Right, held as a person holds a key, lights one of the bar's buttons; when the
// story goes on (a click on the scene), the lit button goes dark, so that the bar and the story
// never both show something lit.
TEST(DemoGameTest, ArrowLitControlButtonGoesDarkWhenTheStoryGoesOn) {
  test_support::CTemporaryFolder folder;
  std::vector<PlayStep> steps(std::begin(kToTheFirstVoice), std::end(kToTheFirstVoice));
  constexpr int kRightDown = kFirstVoiceShown + 10;
  constexpr int kGoOn = kRightDown + 20;
  steps.push_back({kRightDown - 4, Act::Point, 400, 200});
  steps.push_back({kRightDown, Act::KeyDown, platform::VK_RIGHT});
  steps.push_back({kRightDown + 6, Act::KeyUp, platform::VK_RIGHT});
  steps.push_back({kGoOn, Act::ButtonDown});
  steps.push_back({kGoOn + 5, Act::ButtonUp});
  CPlayWatch watch;
  std::string litAfterArrow = "(none)";
  std::string litAfterGoingOn = "(none)";
  const auto focusedPath = [&]() -> std::string {
    CPlayStage* play = watch.Play();
    if (play == nullptr) return "(no play screen)";
    CFocusTarget* focused = play->GetFocusNavigator()->GetFocused();
    return focused != nullptr ? focused->GetFocusPath() : "";
  };
  const int code = RunPlay(steps, Arguments(folder.File("UserData"), kGoOn + 40, "arrow"),
                           [&](int frame) {
                             if (frame == kGoOn - 2) litAfterArrow = focusedPath();
                             if (frame == kGoOn + 30) litAfterGoingOn = focusedPath();
                           },
                           {});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(litAfterArrow.rfind("Menu/Control/", 0), 0u) << litAfterArrow;
  EXPECT_EQ(litAfterGoingOn, "");
}

// The Auto button's label fits its plate at every rung of the auto ladder: Ctrl, held as a person
// holds a key, climbs it from the first line on, and each label that shows, from "オート×1" to
// "オート×32", lies inside the plate's rim (the plate is 88 pixels wide, its rim 3) from its first
// character to its last.
TEST(DemoGameTest, AutoLabelFitsItsButtonAtEveryRung) {
  constexpr int kInsideLeft = 4;
  constexpr int kInsideRight = 84;
  constexpr int kRungs = 6;
  constexpr int kEvery = 20;
  test_support::CTemporaryFolder folder;
  std::vector<PlayStep> steps(std::begin(kToTheFirstVoice), std::end(kToTheFirstVoice));
  for (int rung = 0; rung < kRungs; ++rung) {
    const int frame = kFirstVoiceShown + kEvery * rung;
    steps.push_back({frame, Act::KeyDown, platform::VK_CONTROL});
    steps.push_back({frame + 6, Act::KeyUp, platform::VK_CONTROL});
  }
  CPlayWatch watch;
  std::vector<std::string> labels;
  std::vector<std::string> faults;
  const int code = RunPlay(
      steps, Arguments(folder.File("UserData"), kFirstVoiceShown + kEvery * kRungs, "auto_label"),
      [&](int frame) {
        if (frame < kFirstVoiceShown || (frame - kFirstVoiceShown) % kEvery != kEvery - 1) return;
        CPlayStage* play = watch.Play();
        auto* label =
            play != nullptr
                ? dynamic_cast<CText*>(play->GetRootDecor()->FindByPath("Menu/Control/Auto/Label"))
                : nullptr;
        if (label == nullptr || !label->IsPrepared()) return;
        const std::string text = Utf8FromShiftJis(label->GetMarkup());
        labels.push_back(text);
        for (const auto& item : label->GetItems()) {
          if (item->GetKind() != kTextItemCharacter) continue;
          const auto& character = static_cast<const CTextCharItem&>(*item);
          if (character.rect.left < kInsideLeft || character.rect.right > kInsideRight)
            faults.push_back(text + ": " + Utf8FromShiftJis(character.character) + " at " +
                             std::to_string(character.rect.left) + ".." +
                             std::to_string(character.rect.right));
        }
      },
      {});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(labels, (std::vector<std::string>{"オート×1", "オート×2", "オート×4", "オート×8",
                                              "オート×16", "オート×32"}));
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The wait icon goes with its line: a click on the heroine's first line, typed out and waiting
// with its icon, starts the next line with the icon gone, not fading beside the new line's first
// characters for the half second its slow fade would take.
TEST(DemoGameTest, NextLineBeginsWithoutTheWaitIconOfTheLineBefore) {
  test_support::CTemporaryFolder folder;
  constexpr int kGoOn = kFirstVoiceShown + 10;
  std::vector<PlayStep> steps(std::begin(kToTheFirstVoice), std::end(kToTheFirstVoice));
  steps.push_back({kGoOn - 4, Act::Point, 400, 200});
  steps.push_back({kGoOn, Act::Click});
  CPlayWatch watch;
  const auto iconOpacity = [&]() -> double {
    CPlayStage* play = watch.Play();
    CDecor* icon =
        play != nullptr ? play->GetRootDecor()->FindByPath("Menu/Icon/WaitIcon") : nullptr;
    return icon != nullptr ? icon->GetOpacity() : -1;
  };
  double shownBefore = -1;
  double highestAfter = -1;
  const int code = RunPlay(steps, Arguments(folder.File("UserData"), kGoOn + 12, "wait_icon"),
                           [&](int frame) {
                             if (frame == kGoOn - 1) shownBefore = iconOpacity();
                             if (frame >= kGoOn + 3)
                               highestAfter = std::max(highestAfter, iconOpacity());
                           },
                           {});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shownBefore, 1.0);
  EXPECT_EQ(highestAfter, 0.0);
}

// A click held as a person holds it is one input: on the heroine's first line while it types
// (frame 400) and once it waits (frame 480), a press held 5 or 40 frames draws every frame as a
// press let go in the next frame does: the typing line is shown whole and waits, the waiting one
// goes on once, to a next line that types.
TEST(DemoGameTest, HeldClickActsOnce) {
  test_support::CTemporaryFolder folder;
  // The frame hashes of the run to frame 600 with the press and its release.
  const auto hashesOf = [&](int press, int release, const std::string& name) {
    std::vector<PlayStep> steps(std::begin(kToTheFirstVoice), std::end(kToTheFirstVoice));
    steps.push_back({kNarrationPassed + 2, Act::Point, 400, 200});
    steps.push_back({press, Act::ButtonDown});
    steps.push_back({release, Act::ButtonUp});
    // The UserData folders' paths are of one length (the runs' pictures differ with it).
    std::vector<std::string> arguments = Arguments(folder.File(name), 600, name);
    arguments.push_back("--frame-hashes");
    arguments.push_back(folder.File(name + ".txt"));
    EXPECT_EQ(RunPlay(steps, arguments), 0);
    std::ifstream in(folder.File(name + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  for (const int press : {400, 480}) {
    const std::vector<std::string> quick =
        hashesOf(press, press + 1, "p" + std::to_string(press * 100 + 1));
    for (const int held : {5, 40}) {
      SCOPED_TRACE("press at " + std::to_string(press) + " held " + std::to_string(held));
      const std::vector<std::string> slow =
          hashesOf(press, press + held, "p" + std::to_string(press * 100 + held));
      ASSERT_EQ(slow.size(), quick.size());
      for (size_t i = 0; i < quick.size(); ++i) ASSERT_EQ(slow[i], quick[i]) << "frame " << i + 1;
    }
  }
}

// A returning player's shared data, as the demo wrote it before (its three share variables: the
// name and the two endings seen), loads without the reset question and keeps what it held: the
// demo's reading modes reach its scenes by nothing the player's files keep.
TEST(DemoGameTest, EarlierShareDataLoadsAsItWas) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  std::filesystem::create_directories(userData);
  {
    CSharedData earlier;
    CVariableMap& share = earlier.GetCurrent();
    share.SetVariable("PlayerName", CVariable(CScriptType(kKindString),
                                              MakeStringVariant(ShiftJisFromUtf8("ハル"))));
    share.SetVariable("EndingA", CVariable(CScriptType(kKindInt), MakeIntVariant(1)));
    share.SetVariable("EndingB", CVariable(CScriptType(kKindInt), MakeIntVariant(0)));
    ASSERT_EQ(earlier.Save(CFilePath(userData + "/Share.dat")), 0);
  }
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  std::string boxes = "(none)";
  // Into the story and past its first lines, so that the play screen's reading modes run.
  const int code = RunPlay(kToTheFirstVoice, Arguments(userData, kFirstVoiceShown, "earlier"), {},
                           {}, [&] { boxes = ShownBoxes(headless); });
  EXPECT_EQ(boxes, "") << "a question or an error was shown";
  ASSERT_EQ(code, 0);
  CSharedData kept;
  ASSERT_EQ(kept.Load(CFilePath(userData + "/Share.dat")), 0);
  ASSERT_EQ(kept.GetCurrent().GetSize(), 3) << "the demo wrote other share variables";
  EXPECT_EQ(Utf8FromShiftJis(kept.FindShareVariable("PlayerName")->GetValue().GetString()), "ハル");
  EXPECT_EQ(kept.FindShareVariable("EndingA")->GetValue().GetInt(), 1);
  EXPECT_EQ(kept.FindShareVariable("EndingB")->GetValue().GetInt(), 0);
}

// A run ends with 5, naming the file on standard error, only when a file of the player's data
// stands unsaved at its end; the save-error box shows every time. The start-up check's report
// that cannot be written (Info.txt a folder) is no player's data, and a quick save that failed
// on a full disk and was written once the disk was freed is saved: both end as runs that reported
// an error (4), without the line. The shared data that cannot be written (Share.dat a folder), and
// a quick save that failed and was not made again, end with 5 naming the player's file (Quick01,
// not the new save's own name beside it).
TEST(DemoGameTest, RunEndsWithFiveOnlyForThePlayersUnsavedFiles) {
  constexpr int kQuickSaveFrame = 400;
  constexpr int kDiskFullFrom = kQuickSaveFrame - 5;
  constexpr int kDiskFreedAt = kQuickSaveFrame + 30;
  constexpr int kQuickSaveAgainFrame = kQuickSaveFrame + 60;
  const struct {
    const char* name;
    const char* folderInstead;  // the player's file made a folder before the run, or null
    bool diskFull;              // writes fail from kDiskFullFrom until kDiskFreedAt
    bool savedAgain;            // F4 again once the disk is freed
    int code;
    const char* named;  // the file standard error names, or null for no line
  } kCases[] = {
      {"Info.txt a folder", "Info.txt", false, false, 4, nullptr},
      {"Share.dat a folder", "Share.dat", false, false, 5, "Share.dat"},
      {"quick save on a full disk, made again once freed", nullptr, true, true, 4, nullptr},
      {"quick save on a full disk, not made again", nullptr, true, false, 5, "Quick01.dat"},
  };
  constexpr const char* kLine = "velmora: the player's data was not saved: cannot write ";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test_support::CTemporaryFolder folder;
    const std::string userData = folder.File("UserData");
    std::filesystem::create_directories(userData);
    if (c.folderInstead != nullptr)
      std::filesystem::create_directories(userData + "/" + c.folderInstead);
    std::vector<PlayStep> steps(std::begin(kToTheFirstVoice), std::end(kToTheFirstVoice));
    steps.push_back({kQuickSaveFrame, Act::Key, platform::VK_F1 + 3});
    if (c.savedAgain) steps.push_back({kQuickSaveAgainFrame, Act::Key, platform::VK_F1 + 3});
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    std::optional<test_support::CFileSizeLimit> diskFull;
    std::vector<std::string> captions;
    testing::internal::CaptureStderr();
    const int code = RunPlay(
        steps, Arguments(userData, kQuickSaveAgainFrame + 40, "unsaved"),
        [&](int frame) {
          if (c.diskFull && frame == kDiskFullFrom) diskFull.emplace(16);
          if (frame == kDiskFreedAt) diskFull.reset();
        },
        {},
        [&] {
          diskFull.reset();
          for (const auto& box : headless.messageBoxes.Shown())
            captions.push_back(Utf8FromShiftJis(box.caption));
        });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << said;
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Velmora! - Save Error"), captions.end());
    if (c.named == nullptr) {
      EXPECT_EQ(said.find(kLine), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.rfind(kLine, 0), 0u) << said;
      EXPECT_TRUE(said.ends_with("/UserData/" + std::string(c.named) + "\n")) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    if (c.savedAgain) {
      EXPECT_TRUE(std::filesystem::is_regular_file(userData + "/Quick01.dat"));
    }
  }
}

// Every line of both routes as the message window lays it out: no wrapped line opens with a
// closing bracket, a stop or a comma (the window has no characters that may hang past its
// edge, so the story's lines are broken by hand where a wrap would put one first).
TEST(DemoGameTest, NoMessageLineOpensWithAStopOrClosingBracket) {
  test_support::CTemporaryFolder folder;
  const std::string userData = folder.File("UserData");
  constexpr int kFrames = 4200;
  platform::headless::InstallHeadless();
  std::set<std::string> checked;
  std::vector<std::string> faults;
  int lines = 0;
  const auto inspect = [&](CPlayWatch& watch) {
    auto* text = dynamic_cast<CText*>(watch.Line());
    if (text == nullptr || !text->IsPrepared() || !checked.insert(text->GetMarkup()).second) return;
    ++lines;
    int lineTop = -1;
    for (const auto& item : text->GetItems()) {
      if (item->GetKind() != kTextItemCharacter) continue;
      const auto& character = static_cast<const CTextCharItem&>(*item);
      if (lineTop >= 0 && character.rect.top > lineTop &&
          LogNoBreakCharacters().count(character.character) != 0) {
        faults.push_back(Utf8FromShiftJis(text->GetMarkup()));
      }
      lineTop = character.rect.top;
    }
  };
  for (const bool first : {true, false}) {
    CPlayWatch watch;
    ASSERT_EQ(RunPlay(ClickThrough(first ? kYesX : kNoX, first ? kYesY : kNoY, kFrames),
                      Arguments(userData, kFrames, first ? "lines-a" : "lines-b"),
                      [&](int) { inspect(watch); }, {}),
              0);
  }
  EXPECT_GE(lines, 20) << "the story's lines were not all seen";
  EXPECT_EQ(faults, std::vector<std::string>{});
}

namespace {

// A line of the story as its scene script writes it: who speaks it ("" for the narration),
// whether it is a question in the balloon (logged, not shown in the window), and its text, the
// pieces of its expression: quoted text, or "" where the player's name goes.
struct CStoryLine {
  std::string who;
  bool asked = false;
  std::vector<std::string> pieces;
  std::string With(const std::string& name) const {
    std::string text;
    for (const std::string& piece : pieces) text += piece.empty() ? name : piece;
    return text;
  }
};

std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every line that the scene scripts give "Say" and "Ask", in UTF-8.
std::vector<CStoryLine> StoryLines() {
  const std::regex call(
      R"re((Say|Ask)\((?:who = "([^"]*)", )?(?:[^\n]*?, )?text = ((?:"[^"]*"|\$PlayerName)(?: \+ (?:"[^"]*"|\$PlayerName))*))re");
  const std::regex piece(R"re("([^"]*)"|\$PlayerName)re");
  std::vector<CStoryLine> lines;
  for (const auto& file : std::filesystem::directory_iterator(kDemoSource + "/Scenario")) {
    const std::string script = ReadSource(file.path().string());
    for (std::sregex_iterator found(script.begin(), script.end(), call), end; found != end;
         ++found) {
      CStoryLine line;
      line.asked = (*found)[1] == "Ask";
      line.who = (*found)[2];
      const std::string expression = (*found)[3];
      for (std::sregex_iterator part(expression.begin(), expression.end(), piece); part != end;
           ++part) {
        line.pieces.push_back((*part)[1]);
      }
      lines.push_back(line);
    }
  }
  return lines;
}

// The names the title's name window offers, and the name the player has before choosing one.
std::vector<std::string> PlayerNames() {
  std::vector<std::string> names;
  const std::regex given(R"re(NameChoice\(given = "([^"]+)"\))re");
  for (const auto& file : std::filesystem::directory_iterator(kDemoSource + "/General/Title")) {
    const std::string script = ReadSource(file.path().string());
    for (std::sregex_iterator found(script.begin(), script.end(), given), end; found != end;
         ++found) {
      names.push_back((*found)[1]);
    }
  }
  const std::string data = ReadSource(kDemoSource + "/System/Data.def");
  std::smatch first;
  if (std::regex_search(data, first, std::regex(R"re(\$PlayerName = "([^"]+)")re")))
    names.push_back(first[1]);
  return names;
}

// The width of the history's "Log", where its lines wrap, as its layout script makes it.
int HistoryLogWidth() {
  const std::string layout = ReadSource(kDemoSource + "/General/BackLog/BackLog.txt");
  std::smatch found;
  if (!std::regex_search(layout, found,
                         std::regex(R"re(CreateWindow\(name = "Log", [^\n]*?\bw = (\d+))re")))
    return 0;
  return std::stoi(found[1]);
}

// Whether a character after the first line's opens its line with a closing bracket or a stop:
// tops in the order of the characters, each with its character (Shift-JIS).
bool OpensALineWithAStop(const std::vector<std::pair<int, std::string>>& characters) {
  for (size_t i = 1; i < characters.size(); ++i) {
    if (characters[i].first > characters[i - 1].first &&
        LogNoBreakCharacters().count(characters[i].second) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Every line of the story with every name the player may carry, laid out as the message window
// lays it (the scene's window text, 704 wide in its style) and as the history does (the text it
// logs, in the history's node at the width of its "Log" and at the edge the log measures its
// entries with): no line opens with a closing bracket or a stop, however long the name makes it.
TEST(DemoGameTest, NoLineOfTheWindowOrTheHistoryOpensWithAStopWhateverTheName) {
  const std::vector<CStoryLine> lines = StoryLines();
  const std::vector<std::string> names = PlayerNames();
  ASSERT_GE(lines.size(), 20u) << "the story's lines were not all read";
  ASSERT_EQ(names.size(), 4u) << "the three names of the name window and the first one";
  constexpr int kWindowWidth = 704;
  const int historyLogWidth = HistoryLogWidth();
  ASSERT_GT(historyLogWidth, 0) << "the history's layout makes no \"Log\"";
  constexpr int kSpeakerLineX = 90;
  constexpr int kSentenceX = 26;
  test_support::CTemporaryFolder folder;
  platform::headless::InstallHeadless();
  std::vector<std::string> faults;
  int laidOut = 0;
  // The demo's faces and text styles stand once its game has started.
  const auto layOut = [&](int frame) {
    if (frame != 5) return;
    for (const std::string& name : names) {
      for (const CStoryLine& line : lines) {
        const std::string text = ShiftJisFromUtf8(line.With(name));
        std::string logged = text;
        if (!line.asked) {
          CTextKeywords keywords;
          keywords.style = "Message";
          keywords.baseSize = 22;
          keywords.baseInterval = 50;
          keywords.FindStyle();
          CText window(28, 34, 1, kWindowWidth, 0, text);
          keywords.ApplyTo(window);
          window.SetFixedWidth(true);
          window.BuildText();
          std::vector<std::pair<int, std::string>> characters;
          for (const auto& item : window.GetItems()) {
            if (item->GetKind() != kTextItemCharacter) continue;
            const auto& character = static_cast<const CTextCharItem&>(*item);
            characters.emplace_back(character.rect.top, character.character);
          }
          if (OpensALineWithAStop(characters)) faults.push_back("window, " + line.With(name));
          // A spoken line logs what its window shows; the narration logs its text as written.
          if (!line.who.empty()) logged = window.BuildLogMarkup();
        }
        for (const int width : {historyLogWidth, kLogTextRightEdge}) {
          std::unique_ptr<CStaticText> node = MakeLogNode(width);
          const bool voiced = line.asked || !line.who.empty();
          node->AddTextItem(voiced ? kSpeakerLineX : kSentenceX, 0, logged, nullptr,
                            voiced ? kLogItemVoiced : kLogItemSentence, 0);
          const auto& item = static_cast<const CStaticTextItem&>(*node->GetBands().at(0).front());
          std::vector<std::pair<int, std::string>> characters;
          for (const auto& piece : item.pieces) {
            if (piece->GetKind() != kStaticPieceCharacter) continue;
            characters.emplace_back(
                piece->rect.top,
                SjisCodeToString(static_cast<const CStaticCharPiece&>(*piece).code));
          }
          if (OpensALineWithAStop(characters)) {
            faults.push_back("history at " + std::to_string(width) + ", " + line.With(name));
          }
        }
        ++laidOut;
      }
    }
  };
  ASSERT_EQ(RunQuietly(HeadlessArguments(kDemoData, folder.File("UserData"), 6), layOut), 0);
  EXPECT_EQ(laidOut, static_cast<int>(lines.size() * names.size()));
  EXPECT_EQ(faults, std::vector<std::string>{});
}
