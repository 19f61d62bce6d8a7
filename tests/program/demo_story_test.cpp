// The demo's story as a player of visual novels reads it, headless: auto mode at its first speed
// lets every voice play to its end and leaves each line up long enough to read it; a save made at
// the prologue's choice loads at the choice, and the way back to the previous choice lands on it;
// the history holds a spoken line with the one pair of brackets its text has; at the question one
// thing is lit at a time, a choice or a button of the control bar, and Enter presses that one; the
// title gives the focus back to "なまえ" when its name window closes. A live player reads what the
// run shows (the current play screen, its line, the voice channel, the play data) and acts on it,
// so these tests follow the story and not its frame numbers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actions/select_action.h"
#include "app/shared_data.h"
#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/core/sub_stage.h"
#include "decor/library/image.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "game/gallery/gallery_stage.h"
#include "game/play/play_stage.h"
#include "game/stage/game_screens.h"
#include "game/title/title_stage.h"
#include "platform/headless/headless_platform.h"
#include "platform/sjis_conversion.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/compiler/instruction.h"
#include "tests/program/demo_play.h"
#include "tests/support/temporary_folder.h"

namespace demo_story {

using namespace demo_play;

const std::string kStoryDemoData = VELMORA_DEMO_DATA;

// The control bar's "オート" and "メニュー"; the system menu's "セーブ", "ロード", "前の選択肢へ"
// and "とじる"; the save screen's "戻る" (its first slot and its question's "はい" are the play
// helpers').
constexpr int kBarY = 584;
constexpr int kAutoX = 52;
constexpr int kMenuX = 748;
constexpr int kMenuItemX = 400;
constexpr int kMenuSaveY = 157;
constexpr int kMenuLoadY = 201;
constexpr int kMenuReturnY = 298;
constexpr int kSaveExitX = 727;
constexpr int kSaveExitY = 564;

// The run's arguments; with VELMORA_DEMO_CAPTURE=<folder> it keeps every frame there as a PNG.
std::vector<std::string> Arguments(const std::string& userData, int frames) {
  std::vector<std::string> arguments = HeadlessArguments(kStoryDemoData, userData, frames);
  if (const char* capture = std::getenv("VELMORA_DEMO_CAPTURE"); capture && *capture) {
    arguments.push_back("--capture");
    arguments.push_back(capture);
  }
  return arguments;
}

// The play's current scene, as the save screen and the way back see it.
std::string SceneTitle() { return PlayData().GetCurrent().title; }

// Auto mode at its first speed (one press of "オート" at the first line, the game's default auto
// wait of 0 ms) reads the prologue on to its question by itself: no line goes before its voice has
// played to its end, and every line stands, its typing included, at least two and a half times its
// typing time and a second more, the pace of reading it aloud.
TEST(DemoStoryTest, AutoModeHearsEveryVoiceAndGivesTimeToRead) {
  test_support::CTemporaryFolder folder;
  CPlayWatch watch;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  CLineLog lines;
  bool autoPressed = false;
  bool question = false;
  const int code = RunLive(Arguments(folder.File("UserData"), 6000), [&](int frame,
                                                                          CLivePlayer& player) {
    if (frame == 2) player.Focus();
    if (frame == 58) player.Click(kStartX, kStartY);
    CPlayStage* play = watch.Play();
    if (question || play == nullptr) return;
    question = play->GetState() == kPlayChoice;
    lines.Note(watch, headless.clock.NowMicroseconds());
    if (watch.Line() != nullptr && !autoPressed) {
      player.Click(kAutoX, kBarY);
      autoPressed = true;
    }
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(question) << "auto did not read on to the question";
  // The first line was half read when auto began; the others are auto's own.
  int read = 0;
  for (size_t i = 0; i < lines.Lines().size(); ++i) {
    const CLineSeen& seen = lines.Lines()[i];
    if (!seen.readByAuto || seen.wentUs == 0) continue;
    ++read;
    EXPECT_EQ(AutoReadingFault(seen), "") << "line " << i;
  }
  EXPECT_GE(read, 5);
}

// A save made at the prologue's choice (slot 1, through the system menu) loads at the choice: with
// no input after the load the choice stands again, and its first answer then leads into the first
// route. From there the system menu's "前の選択肢へ" lands on the choice once more, with no input,
// and the second answer leads into the second route.
TEST(DemoStoryTest, SaveAtTheChoiceAndTheWayBackLandOnTheChoice) {
  test_support::CTemporaryFolder folder;
  CPlayWatch watch;
  platform::headless::InstallHeadless();
  // The player's steps, each taken when the screen shows what it waits for.
  enum EStep { kToQuestion, kSave, kLoad, kLoaded, kAnswerA, kRouteA, kBack, kWentBack, kAnswerB,
               kRouteB };
  EStep step = kToQuestion;
  int since = 0;  // the frame the current step began
  std::vector<std::string> stops;  // what each step saw when it ended
  int choiceFrames = 0;            // frames in a row the choice has stood
  bool choiceLeft = false;         // the choice went away since the step began
  const auto next = [&](EStep to, int frame, const std::string& seen) {
    stops.push_back(seen);
    choiceLeft = false;
    step = to;
    since = frame;
  };
  // The clicks of a step, at their frames after its start (the first frame of a step is 1).
  struct CTimedClick {
    int after;
    int x;
    int y;
  };
  const auto clicks = [&](int frame, CLivePlayer& player, std::initializer_list<CTimedClick> list) {
    for (const CTimedClick& click : list)
      if (frame - since == click.after) player.Click(click.x, click.y);
  };
  RunLive(Arguments(folder.File("UserData"), 9000), [&](int frame, CLivePlayer& player) {
    if (frame == 2) player.Focus();
    if (frame == 58) player.Click(kStartX, kStartY);
    CPlayStage* play = watch.Play();
    choiceFrames = play != nullptr && play->GetState() == kPlayChoice ? choiceFrames + 1 : 0;
    if (choiceFrames == 0) choiceLeft = true;
    switch (step) {
      case kToQuestion:
        // The story clicked on at a reader's pace until its question stands.
        if (choiceFrames > 60) next(kSave, frame, SceneTitle());
        else if (frame > 100 && frame % 40 == 0 && play != nullptr) player.Click(kStorySkyX, kStorySkyY);
        break;
      case kSave:
        clicks(frame, player,
               {{1, kMenuX, kBarY},
                {40, kMenuItemX, kMenuSaveY},
                {100, kFirstSlotX, kFirstSlotY},
                {140, kSlotYesX, kSlotYesY},
                {200, kSaveExitX, kSaveExitY}});
        if (frame - since == 260) next(kLoad, frame, SceneTitle());
        break;
      case kLoad:
        // The menu still stands over the choice: "ロード", slot 1, its question's "はい".
        clicks(frame, player,
               {{1, kMenuItemX, kMenuLoadY},
                {60, kFirstSlotX, kFirstSlotY},
                {100, kSlotYesX, kSlotYesY}});
        if (frame - since == 110) next(kLoaded, frame, SceneTitle());
        break;
      case kLoaded:
      case kWentBack:
        // No input: the loaded play must come to the choice by itself.
        if (choiceLeft && choiceFrames > 60)
          next(step == kLoaded ? kAnswerA : kAnswerB, frame, SceneTitle());
        else if (frame - since > 600) next(kRouteB, frame, "no choice after " + SceneTitle());
        break;
      case kAnswerA:
      case kAnswerB:
        clicks(frame, player, {{1, step == kAnswerA ? kYesX : kNoX, step == kAnswerA ? kYesY : kNoY}});
        if (frame - since == 10) next(step == kAnswerA ? kRouteA : kRouteB, frame, SceneTitle());
        break;
      case kRouteA:
        // Into the first route; its first line stands.
        if (SceneTitle() == "RouteA" && watch.Line() != nullptr && frame - since > 200)
          next(kBack, frame, SceneTitle());
        break;
      case kBack:
        clicks(frame, player, {{1, kMenuX, kBarY}, {40, kMenuItemX, kMenuReturnY},
                               {80, kCautionYesX, kCautionYesY}});
        if (frame - since == 90) next(kWentBack, frame, SceneTitle());
        break;
      case kRouteB:
        break;
    }
  });
  EXPECT_EQ(step, kRouteB);
  ASSERT_EQ(stops.size(), 9u) << (stops.empty() ? "" : stops.back());
  // The question's scene is where the save and the way back landed.
  const std::string question = stops[0];
  EXPECT_EQ(stops[3], question) << "after the load";
  EXPECT_EQ(stops[7], question) << "after the way back";
  EXPECT_EQ(SceneTitle(), "RouteB");
}

// Hiding the text (Insert) while the prologue's question stands hides the choice whole: in the
// hide screen's text-hidden picture the plates are gone as their words are, so that picture shows
// there what the frame-hidden one shows, where the picture as shown has a plate.
TEST(DemoStoryTest, HidingTheTextAtTheChoiceHidesItsPlates) {
  test_support::CTemporaryFolder folder;
  CPlayWatch watch;
  platform::headless::InstallHeadless();
  constexpr int kPlateX = 40;  // the first plate's left part, clear of its centred word
  constexpr int kPlateY = 220;
  int choiceFrames = 0;
  int hiddenAt = 0;
  bool looked = false;
  uint32_t shown = 0, textHidden = 0, frameHidden = 0;
  const auto pixel = [](CDecor& root, const char* name) -> uint32_t {
    auto* image = dynamic_cast<CImageBase*>(root.FindDescendant(name));
    const CSurface* picture = image != nullptr ? image->GetHeldPicture() : nullptr;
    return picture != nullptr ? picture->GetPixel(kPlateX, kPlateY) : 0u;
  };
  RunLive(Arguments(folder.File("UserData"), 3000), [&](int frame, CLivePlayer& player) {
    if (frame == 2) player.Focus();
    if (frame == 58) player.Click(kStartX, kStartY);
    CPlayStage* play = watch.Play();
    choiceFrames = play != nullptr && play->GetState() == kPlayChoice ? choiceFrames + 1 : 0;
    if (hiddenAt == 0) {
      if (choiceFrames > 60) {
        player.Key(platform::VK_INSERT);
        hiddenAt = frame;
      } else if (frame > 100 && frame % 40 == 0 && play != nullptr) {
        player.Click(kStorySkyX, kStorySkyY);
      }
    } else if (auto* stage = dynamic_cast<CStage*>(watch.Current());
               !looked && frame - hiddenAt == 40 && stage != nullptr) {
      if (CDecor* root = stage->GetRootDecor()) {
        shown = pixel(*root, "Old");
        textHidden = pixel(*root, "HideText");
        frameHidden = pixel(*root, "HideFrame");
        looked = true;
      }
    }
  });
  ASSERT_TRUE(looked) << "the hide screen did not open at the question";
  EXPECT_NE(shown, frameHidden) << "no plate under the point";
  EXPECT_EQ(textHidden, frameHidden) << "the plate stays with its words hidden";
}

// The history's first voiced entry, the heroine's first line, has the one pair of brackets its
// text has, as the message window shows it.
TEST(DemoStoryTest, HistoryKeepsOneBracketPair) {
  test_support::CTemporaryFolder folder;
  platform::headless::InstallHeadless();
  constexpr PlayStep kToTheFirstVoice[] = {kPressStart[0], kPressStart[1], kPressStart[2],
                                           {320, Act::Click}};
  ASSERT_EQ(RunPlay(kToTheFirstVoice, Arguments(folder.File("UserData"), 480)), 0);
  const CMessageLog& log = PlayData().GetLog();
  std::string first;
  for (int i = 0; i < log.GetCount() && first.empty(); ++i)
    if (log.GetEntry(i).kind == kLogVoiced) first = platform::Utf8FromShiftJis(log.GetEntry(i).text);
  EXPECT_EQ(first, "「おかえりなさい、ナナシ。待っていたよ」");
}

// The path of the control the stage's keyboard focus is on; empty for none.
std::string FocusedPath(CStage& stage) {
  CFocusTarget* focused = stage.GetFocusNavigator()->GetFocused();
  return focused != nullptr ? focused->GetFocusPath() : std::string();
}

// The choice the play screen's question has lit; empty for none (or no question).
std::string LitChoice(CPlayStage& play) {
  CDecor* game = play.GetRootDecor()->FindDescendant("Game");
  if (game == nullptr || game->GetKind() != kDecorSubStage) return std::string();
  CWaitActionBase* wait = static_cast<CSubStage*>(game)->GetWaitAction();
  if (wait == nullptr || wait->GetKind() != kKindSelectAction) return std::string();
  return static_cast<CSelectAction*>(wait)->GetFocused();
}

// The screen the run shows, found through the gallery the title opens (as the play watch finds
// it through the play screens): the gallery leads to the stage manager, which then tells the
// current screen. One watch at a time.
class CGalleryWatch {
 public:
  CGalleryWatch() : m_before(GameScreens().gallery) {
    s_watch = this;
    GameScreens().gallery = &CGalleryWatch::MakeGallery;
  }
  ~CGalleryWatch() {
    GameScreens().gallery = m_before;
    s_watch = nullptr;
  }
  CGalleryWatch(const CGalleryWatch&) = delete;
  CGalleryWatch& operator=(const CGalleryWatch&) = delete;

  // The current screen; null before the first gallery.
  CStageBase* Current() {
    if (m_manager == nullptr && m_made != nullptr) m_manager = m_made->GetManager();
    return m_manager != nullptr ? m_manager->GetCurrentStage() : nullptr;
  }

 private:
  static std::unique_ptr<CStageBase> MakeGallery() {
    // The game layer's own maker when the watch came after the wiring.
    std::unique_ptr<CStageBase> made =
        s_watch->m_before != nullptr ? s_watch->m_before() : std::make_unique<CGalleryStage>();
    if (s_watch->m_manager == nullptr) s_watch->m_made = static_cast<CStage*>(made.get());
    return made;
  }

  static inline CGalleryWatch* s_watch = nullptr;
  decltype(CGameScreenMakers::gallery) m_before;
  CStage* m_made = nullptr;
  CStageManager* m_manager = nullptr;
};

// At the prologue's question the arrows light a choice or a button of the control bar, never both:
// Up lights a choice; Right lights the bar and puts the choice out, and goes on along the bar to
// "ログ" (Skip is unavailable at a question); Enter presses the lit button (the history opens over
// the question, Escape closes it); Down lights a choice again and puts the bar out; Enter then
// answers the question with that choice instead of pressing the bar's button.
TEST(DemoStoryTest, AChoiceOrTheControlBarIsLitNeverBoth) {
  // What stands lit after each key: a choice, a bar button, and which screen is current.
  enum class Lit { Choice, Bar };
  enum class Shows { Question, History, Story };
  struct CStep {
    int key;
    Lit lit;
    Shows shows;
  };
  constexpr CStep kSteps[] = {
      {platform::VK_UP, Lit::Choice, Shows::Question},
      {platform::VK_RIGHT, Lit::Bar, Shows::Question},
      {platform::VK_RIGHT, Lit::Bar, Shows::Question},
      {platform::VK_RIGHT, Lit::Bar, Shows::Question},
      {platform::VK_RETURN, Lit::Bar, Shows::History},
      {platform::VK_ESCAPE, Lit::Bar, Shows::Question},
      {platform::VK_DOWN, Lit::Choice, Shows::Question},
      {platform::VK_RETURN, Lit::Choice, Shows::Story},
  };
  constexpr int kStepFrames = 40;
  test_support::CTemporaryFolder folder;
  CPlayWatch watch;
  platform::headless::InstallHeadless();
  int choiceFrames = 0;
  int firstKeyFrame = 0;
  std::vector<std::string> faults;
  const int code = RunLive(Arguments(folder.File("UserData"), 3200), [&](int frame,
                                                                          CLivePlayer& player) {
    if (frame == 2) player.Focus();
    if (frame == 58) player.Click(kStartX, kStartY);
    CPlayStage* play = watch.Play();
    if (firstKeyFrame == 0) {
      choiceFrames = play != nullptr && play->GetState() == kPlayChoice ? choiceFrames + 1 : 0;
      if (choiceFrames > 60) {
        firstKeyFrame = frame;
      } else if (frame > 100 && frame % 40 == 0 && play != nullptr) {
        player.Click(kStorySkyX, kStorySkyY);
      }
      if (firstKeyFrame == 0) return;
    }
    const int since = frame - firstKeyFrame;
    if (since % kStepFrames != 0) return;
    const int step = since / kStepFrames;
    if (step > 0 && step <= static_cast<int>(std::size(kSteps))) {
      // What the step's key did, looked at just before the next key.
      const CStep& done = kSteps[step - 1];
      const std::string where = "after key " + std::to_string(step) + ": ";
      const Shows shows = play == nullptr                   ? Shows::History
                          : play->GetState() == kPlayChoice ? Shows::Question
                                                            : Shows::Story;
      if (shows != done.shows)
        faults.push_back(where + "the screen is " + std::to_string(static_cast<int>(shows)));
      if (play != nullptr && shows == Shows::Question) {
        const std::string choice = LitChoice(*play);
        const std::string bar = FocusedPath(*play);
        const bool choiceLit = !choice.empty();
        const bool barLit = bar.rfind("Menu/Control/", 0) == 0;
        if (choiceLit != (done.lit == Lit::Choice) || barLit != (done.lit == Lit::Bar))
          faults.push_back(where + "choice '" + choice + "', focus '" + bar + "'");
      }
    }
    if (step < static_cast<int>(std::size(kSteps))) player.Key(kSteps[step].key);
  });
  EXPECT_EQ(code, 0);
  ASSERT_NE(firstKeyFrame, 0) << "the question never stood";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// The name window, opened and answered by the keyboard (Tab, Down three times and Enter on
// "なまえ", then Tab and Enter on a name), gives the focus back to "なまえ" as it closes, so that
// the title keeps a lit button and Enter opens the window again. Esc and BackSpace close it without
// a name, the focus back on "なまえ" too, and so do the right button and the other keys that leave
// the game's screens (Home, F5); the name chosen stays the player's. (The title is reached back
// from the gallery, which shows the test the screens.)
TEST(DemoStoryTest, NameWindowGivesTheFocusBackToItsButton) {
  test_support::CTemporaryFolder folder;
  CGalleryWatch watch;
  platform::headless::InstallHeadless();
  // A point of the window clear of its names, for the right button.
  constexpr int kWindowX = 300;
  constexpr int kWindowY = 180;
  constexpr int kRightButton = -1;
  // What the player does, by frames after the title's menu stood again, and what the title shows
  // just before: whether the window is open, and (when it is closed) the focus.
  struct CStep {
    int frame;
    int input;  // a virtual key, or kRightButton
    bool open;
    const char* focus;  // null: not looked at
  };
  constexpr CStep kSteps[] = {
      {40, platform::VK_TAB, false, nullptr},
      {70, platform::VK_DOWN, false, nullptr},
      {100, platform::VK_DOWN, false, nullptr},
      {130, platform::VK_DOWN, false, nullptr},
      {160, platform::VK_RETURN, false, "Sky/Name"},
      {240, platform::VK_TAB, true, nullptr},
      {270, platform::VK_RETURN, true, nullptr},
      {370, platform::VK_RETURN, false, "Sky/Name"},
      {450, platform::VK_ESCAPE, true, nullptr},
      {530, platform::VK_RETURN, false, "Sky/Name"},
      {610, platform::VK_BACK, true, nullptr},
      {690, platform::VK_RETURN, false, "Sky/Name"},
      {770, kRightButton, true, nullptr},
      {850, platform::VK_TAB, false, nullptr},
      {880, platform::VK_DOWN, false, nullptr},
      {910, platform::VK_DOWN, false, nullptr},
      {940, platform::VK_DOWN, false, nullptr},
      {970, platform::VK_RETURN, false, "Sky/Name"},
      {1050, platform::VK_HOME, true, nullptr},
      {1130, platform::VK_RETURN, false, "Sky/Name"},
      {1210, platform::VK_F1 + 4, true, nullptr},
      {1290, 0, false, "Sky/Name"},
  };
  int backAt = 0;
  std::vector<std::string> faults;
  const int code =
      RunLive(Arguments(folder.File("UserData"), 1900), [&](int frame, CLivePlayer& player) {
        if (frame == 2) player.Focus();
        if (frame == 58) player.Click(kGalleryX, kGalleryY);
        if (frame == 160) player.Key(platform::VK_ESCAPE);
        auto* title = dynamic_cast<CTitleStage*>(watch.Current());
        if (title == nullptr) return;
        if (backAt == 0) {
          if (title->GetPhase() == CTitleStage::kPhaseMenu) backAt = frame;
          return;
        }
        const int since = frame - backAt;
        for (const CStep& step : kSteps) {
          if (step.frame != since + 1) continue;
          const bool open = title->GetRootDecor()->ExistsPath("Names");
          const std::string where = "before frame " + std::to_string(step.frame) + ": ";
          if (open != step.open)
            faults.push_back(where + (open ? "the window is open" : "no window"));
          if (!open && step.focus != nullptr && FocusedPath(*title) != step.focus)
            faults.push_back(where + "the focus is on '" + FocusedPath(*title) + "'");
        }
        for (const CStep& step : kSteps) {
          if (step.frame != since || step.input == 0) continue;
          if (step.input == kRightButton) {
            player.RightClick(kWindowX, kWindowY);
          } else {
            player.Key(step.input);
          }
        }
      });
  EXPECT_EQ(code, 0);
  ASSERT_NE(backAt, 0) << "the title never came back from the gallery";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  CSharedData saved;
  ASSERT_EQ(saved.Load(CFilePath(folder.File("UserData") + "/Share.dat")), 0);
  const CVariable* name = saved.FindShareVariable("PlayerName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(platform::Utf8FromShiftJis(name->GetValue().GetString()), "ユキ");
}

// A question asked from a menu by the keyboard and answered No lights the button that asked it
// again, so that the menu keeps a lit button and Tab goes on from it: the system menu's
// "タイトルへ" (Tab goes on to "とじる", not back to "セーブ") and the quick menu's quick save.
// Whatever answers No: Esc, or the pointer (the right button, a notch of the wheel toward the
// player, a click beside the box, at a spot clear of the menus).
TEST(DemoStoryTest, NoToAMenuQuestionLightsTheButtonThatAsked) {
  // The keys, one every kStepFrames frames once the first line waits; the focus is noted just
  // before the keys that look. kAnswerNo answers the question No as the case does.
  struct CStep {
    int key;
    bool look;
  };
  constexpr int kTab = platform::VK_TAB;
  constexpr int kEsc = platform::VK_ESCAPE;
  constexpr int kEnter = platform::VK_RETURN;
  constexpr int kAnswerNo = -1;
  constexpr CStep kSteps[] = {
      {platform::VK_F1 + 3, false},  // a quick save
      {kEsc, false},                 // the system menu
      {kTab, false},
      {kTab, false},
      {kTab, false},
      {kTab, false},
      {kTab, false},
      {kTab, false},  // on to "タイトルへ", past "前の選択肢へ", unavailable before any choice
      {kEnter, true},      // its question
      {kAnswerNo, false},  // No
      {kTab, true},
      {kEsc, true},               // the menu closes
      {platform::VK_END, false},  // the quick menu
      {kTab, false},              // "セーブ"
      {kTab, false},              // "ロード"
      {kTab, false},              // on to the quick save
      {kEnter, true},             // its question
      {kAnswerNo, false},         // No
      {kEsc, true},
  };
  struct CAnswer {
    const char* name;
    void (*answer)(CLivePlayer&);
  };
  // Beside the question's box, the system menu and the quick menu.
  constexpr int kBesideX = 60;
  constexpr int kBesideY = 60;
  const CAnswer kAnswers[] = {
      {"Esc", [](CLivePlayer& player) { player.Key(platform::VK_ESCAPE); }},
      {"right button", [](CLivePlayer& player) { player.RightClick(kBesideX, kBesideY); }},
      {"wheel toward the player", [](CLivePlayer& player) { player.Wheel(-1); }},
      {"click beside the box", [](CLivePlayer& player) { player.Click(kBesideX, kBesideY); }},
  };
  constexpr int kStepFrames = 40;
  for (const CAnswer& no : kAnswers) {
    SCOPED_TRACE(no.name);
    test_support::CTemporaryFolder folder;
    CPlayWatch watch;
    platform::headless::InstallHeadless();
    int readingFrames = 0;
    int firstKeyFrame = 0;
    std::vector<std::string> seen;
    const int code =
        RunLive(Arguments(folder.File("UserData"), 2000), [&](int frame, CLivePlayer& player) {
          if (frame == 2) player.Focus();
          if (frame == 58) player.Click(kStartX, kStartY);
          CPlayStage* play = watch.Play();
          if (firstKeyFrame == 0) {
            readingFrames =
                play != nullptr && play->GetState() == kPlayReading ? readingFrames + 1 : 0;
            if (readingFrames > 60) firstKeyFrame = frame;
          }
          const int since = frame - firstKeyFrame;
          if (firstKeyFrame == 0 || play == nullptr || since % kStepFrames != 0) return;
          const std::size_t step = static_cast<std::size_t>(since / kStepFrames);
          if (step >= std::size(kSteps)) return;
          if (kSteps[step].look) seen.push_back(FocusedPath(*play));
          if (kSteps[step].key == kAnswerNo) {
            no.answer(player);
          } else {
            player.Key(kSteps[step].key);
          }
        });
    EXPECT_EQ(code, 0);
    ASSERT_NE(firstKeyFrame, 0) << "the first line never waited";
    EXPECT_EQ(seen, (std::vector<std::string>{"Menu/Config/Sub1/Title", "Menu/Config/Sub1/Title",
                                              "Menu/Config/Sub1/Close", "Menu/Quick/Middle/Quick0",
                                              "Menu/Quick/Middle/Quick0"}));
  }
}

}  // namespace demo_story
