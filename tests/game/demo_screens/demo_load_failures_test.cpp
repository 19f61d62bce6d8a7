// Every way a save is loaded, with a save that cannot be read, played on the demo headless as a
// player plays it: F3 in the story and an entry of the quick menu, with the question before a
// quick load asked and not asked, and the load screen opened in the story (F1) and on the title
// (つづきから). The file is cut short, cut at its end (its summary still reads), empty, or made a
// folder or removed after the screen listed it. Each row says which boxes tell of it; after them
// the screen the player was on stands as it stood (its picture, not covered by the way out of a
// load, and the play screen's state and input: no change pending, the control bar's buttons as
// they were), the next key acts, and the file is left as it was.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/library/controls/button.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/data/quick_save_files.h"
#include "game/data/save_files.h"
#include "game/play/play_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/stage/game_screens.h"
#include "game/title/title_stage.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform.h"
#include "platform/sjis_conversion.h"
#include "platform/window_messages.h"
#include "raster/geometry.h"
#include "tests/game/support/player_files.h"
#include "tests/program/demo_play.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace demo_play;

// The control bar's "Qメニュー", which opens the quick menu at its lowest right place: its first
// entry's plate (200 x 40) then lies at (580, 330).
constexpr int kQuickMenuX = 656;
constexpr int kQuickMenuY = 584;
constexpr int kQuickEntryX = 680;
constexpr int kQuickEntryY = 350;
// The story's picture above the message window, and the title's buttons beside its turning gem.
constexpr CIntRect kStoryPicture{0, 0, 800, 480};
constexpr CIntRect kWholeScreen{0, 0, 800, 600};
// The load screen above its bar.
constexpr CIntRect kSlotsPart{0, 0, 800, 520};
constexpr int kF3 = platform::VK_F1 + 2;

// How a row reaches the load.
enum class EWay { kQuickKey, kQuickMenu, kLoadInStory, kLoadOnTitle };
// What became of the save.
enum class EDamage {
  kCut,      // cut to 1,000 bytes before the game started: its summary does not read either
  kCutTail,  // 300 bytes cut off its end before the game started: its summary reads
  kEmpty,    // emptied before the game started
  kFolder,   // a folder in its place once the screen listed it (for F3: before it)
  kRemoved,  // removed once the screen listed it (for F3: before it)
};

struct CRow {
  const char* name;
  EWay way;
  EDamage damage;
  bool asked;                      // the question before a quick load (IsCautionQuickLoad)
  std::vector<const char*> boxes;  // the code lines of the boxes, in order
};

const CRow kRows[] = {
    {"F3 asked, cut", EWay::kQuickKey, EDamage::kCut, true, {"50043-719"}},
    {"F3 asked, cut at its end", EWay::kQuickKey, EDamage::kCutTail, true, {"50043-719"}},
    {"F3 asked, empty", EWay::kQuickKey, EDamage::kEmpty, true, {"50043-719"}},
    {"F3 asked, a folder", EWay::kQuickKey, EDamage::kFolder, true, {"50043-719"}},
    {"F3 asked, removed", EWay::kQuickKey, EDamage::kRemoved, true, {"50043-719"}},
    {"F3, cut", EWay::kQuickKey, EDamage::kCut, false, {"50043-719"}},
    {"F3, cut at its end", EWay::kQuickKey, EDamage::kCutTail, false, {"50043-719"}},
    {"F3, empty", EWay::kQuickKey, EDamage::kEmpty, false, {"50043-719"}},
    // No quick save left: F3 does nothing.
    {"F3, a folder", EWay::kQuickKey, EDamage::kFolder, false, {}},
    {"F3, removed", EWay::kQuickKey, EDamage::kRemoved, false, {}},
    {"quick menu asked, cut at its end", EWay::kQuickMenu, EDamage::kCutTail, true, {"50043-719"}},
    {"quick menu asked, a folder", EWay::kQuickMenu, EDamage::kFolder, true, {"50043-719"}},
    {"quick menu asked, removed", EWay::kQuickMenu, EDamage::kRemoved, true, {"50043-719"}},
    {"quick menu, cut at its end", EWay::kQuickMenu, EDamage::kCutTail, false, {"50043-719"}},
    {"quick menu, a folder", EWay::kQuickMenu, EDamage::kFolder, false, {"50043-719"}},
    {"quick menu, removed", EWay::kQuickMenu, EDamage::kRemoved, false, {"50043-719"}},
    // A summary that does not read leaves the save out of the menu: there is nothing to load.
    {"quick menu, cut", EWay::kQuickMenu, EDamage::kCut, true, {"50043-787"}},
    {"quick menu, empty", EWay::kQuickMenu, EDamage::kEmpty, true, {"50043-787"}},
    {"F1, cut", EWay::kLoadInStory, EDamage::kCut, true, {"50052-1507", "50052-359"}},
    {"F1, cut at its end", EWay::kLoadInStory, EDamage::kCutTail, true, {"50052-359"}},
    {"F1, empty", EWay::kLoadInStory, EDamage::kEmpty, true, {"50052-1507", "50052-359"}},
    {"F1, a folder", EWay::kLoadInStory, EDamage::kFolder, true, {"50052-359"}},
    {"F1, removed", EWay::kLoadInStory, EDamage::kRemoved, true, {"50052-359"}},
    {"title, cut", EWay::kLoadOnTitle, EDamage::kCut, true, {"50052-1507", "50052-359"}},
    {"title, cut at its end", EWay::kLoadOnTitle, EDamage::kCutTail, true, {"50052-359"}},
    {"title, empty", EWay::kLoadOnTitle, EDamage::kEmpty, true, {"50052-1507", "50052-359"}},
    {"title, a folder", EWay::kLoadOnTitle, EDamage::kFolder, true, {"50052-359"}},
    {"title, removed", EWay::kLoadOnTitle, EDamage::kRemoved, true, {"50052-359"}},
};

int Area(const CIntRect& area) { return (area.right - area.left) * (area.bottom - area.top); }

// A row names itself in the test's messages.
void PrintTo(const CRow& row, std::ostream* out) { *out << row.name; }

bool IsQuick(EWay way) { return way == EWay::kQuickKey || way == EWay::kQuickMenu; }
bool DamagedBeforeTheStart(EDamage damage) {
  return damage == EDamage::kCut || damage == EDamage::kCutTail || damage == EDamage::kEmpty;
}
// Whether the save stands in the quick menu (its summary reads).
bool Listed(const CRow& row) {
  return row.damage != EDamage::kCut && row.damage != EDamage::kEmpty;
}

// The screen the run shows, found through the screens the game makes by its table: the first
// play screen, or the first save and load screen, leads to the stage manager (the title is made
// before either). Stands in the table's play and save-and-load rows while it lives.
class CScreenWatch {
 public:
  CScreenWatch() : m_saveLoad(GameScreens().saveLoad) {
    g_watch = this;
    GameScreens().saveLoad = &MakeSaveLoad;
  }
  ~CScreenWatch() {
    GameScreens().saveLoad = m_saveLoad;
    g_watch = nullptr;
  }
  CScreenWatch(const CScreenWatch&) = delete;
  CScreenWatch& operator=(const CScreenWatch&) = delete;

  CStageBase* Current() {
    if (CStageBase* current = m_play.Current()) return current;
    if (m_manager == nullptr && m_made != nullptr) m_manager = m_made->GetManager();
    return m_manager != nullptr ? m_manager->GetCurrentStage() : nullptr;
  }

 private:
  static std::unique_ptr<CStageBase> MakeSaveLoad(std::unique_ptr<CSurface> oldVision,
                                                  bool saveMode) {
    std::unique_ptr<CStageBase> made =
        g_watch->m_saveLoad != nullptr
            ? g_watch->m_saveLoad(std::move(oldVision), saveMode)
            : std::make_unique<CSaveLoadStage>(std::move(oldVision), saveMode);
    if (g_watch->m_manager == nullptr) g_watch->m_made = static_cast<CStage*>(made.get());
    return made;
  }

  static inline CScreenWatch* g_watch = nullptr;
  CPlayWatch m_play;
  decltype(CGameScreenMakers::saveLoad) m_saveLoad;
  CStage* m_made = nullptr;
  CStageManager* m_manager = nullptr;
};

CScreenWatch* g_screens = nullptr;
CStageBase* CurrentScreen() { return g_screens != nullptr ? g_screens->Current() : nullptr; }

// The picture the window shows now (none before the first frame).
void Shown(CSurface& picture) {
  picture.Free();
  auto* window = static_cast<platform::headless::WindowRecord*>(platform::Windows().MainWindow());
  if (window == nullptr || window->picture.empty()) return;
  CopyWindowPicture(*window, picture);
}

// The pixels of the area that differ between the pictures (alpha not compared), but for those
// of `skip`; all of them when either picture is missing.
int DifferentPixels(const CSurface& a, const CSurface& b, const CIntRect& area,
                    const CIntRect& skip = {}) {
  if (a.GetWidth() == 0 || b.GetWidth() == 0) return Area(area);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x)
      count += !skip.Contains(x, y) && ((a.GetPixel(x, y) ^ b.GetPixel(x, y)) & 0xFFFFFFu) != 0;
  }
  return count;
}

// What the play screen's input stands on: its state, a change pending, the states it would go
// back to, its speed, the control that has the keys' focus, and each button of the control bar
// (enabled, held down, locked).
std::string PlayInput(CPlayStage& play) {
  std::string text = std::to_string(play.GetState()) + (play.IsChangePending() ? " pending" : "");
  for (int state : play.GetHistory()) text += " <" + std::to_string(state);
  text += " speed " + std::to_string(play.GetSpeedFactor());
  CFocusTarget* focused = play.GetFocusNavigator()->GetFocused();
  text += " focus " + (focused != nullptr ? focused->GetFocusPath() : std::string("none"));
  CDecor* bar = play.GetRootDecor()->FindByPath("Menu/Control");
  if (bar == nullptr) return text + " no bar";
  for (const auto& [name, child] : bar->GetChildren()) {
    auto* button = dynamic_cast<CButton*>(child);
    if (button == nullptr) continue;
    text += " " + name + (button->IsEnabled() ? "" : " off") +
            (button->IsPressLocked() ? " held" : "") + (button->IsInputLocked() ? " locked" : "");
  }
  return text;
}

// The code lines of the boxes shown ("50043-719"), and their captions and texts for a failure's
// message.
std::vector<std::string> BoxLines(const std::vector<platform::MessageBoxRequest>& boxes,
                                  std::string& texts) {
  std::vector<std::string> lines;
  for (const platform::MessageBoxRequest& box : boxes) {
    const std::string text = platform::Utf8FromShiftJis(box.text);
    texts += box.caption + ": " + text + "\n";
    const size_t code = text.find("KR07VX-1.0-");
    lines.push_back(code == std::string::npos
                        ? std::string("?")
                        : text.substr(code + 11, text.find(' ', code) - code - 11));
  }
  return lines;
}

// One beat of a row: what the screen must show (for `settle` frames in a row), then what the
// player does.
struct CBeat {
  std::string what;
  std::function<bool()> ready;
  std::function<void(CLivePlayer&)> act;
  int settle = 20;
};

// The beats, one after the other, each waiting at most kBeatFrames; the run ends after the last
// one (or at the first that waits in vain, which fails the row).
constexpr int kBeatFrames = 900;

class DemoLoadFailuresTest : public testing::TestWithParam<CRow> {
 protected:
  // Plays the beats on the demo; the frames before the first beat bring the window to the front.
  void PlayBeats(std::vector<CBeat>& beats) {
    CScreenWatch watch;
    g_screens = &watch;
    size_t beat = 0;
    int since = 0;
    int held = 0;
    bool ended = false;
    // The backend is one object per process, which the program installs afresh.
    platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
    RunLive(
        HeadlessArguments(VELMORA_DEMO_DATA, m_userData, 40000),
        [&](int frame, CLivePlayer& player) {
          m_frame = frame;
          if (frame == 2) player.Focus();
          if (ended || frame < 3) return;
          if (beat == beats.size()) {
            platform::InputEvent end;
            end.kind = platform::InputEventKind::Terminate;
            headless.windows.Inject(platform::Windows().MainWindow(), {end});
            ended = true;
            return;
          }
          CBeat& now = beats[beat];
          held = now.ready() ? held + 1 : 0;
          if (held >= now.settle) {
            if (now.act) now.act(player);
            ++beat;
            since = frame;
            held = 0;
          } else if (frame - since > kBeatFrames) {
            ADD_FAILURE() << "waited in vain for " << now.what;
            beat = beats.size();
          }
        },
        [&] { headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture); },
        [&] { m_boxes = headless.messageBoxes.Shown(); });
    g_screens = nullptr;
  }

  // The save the row loads, as the game writes it (at the title, with the story's declarations):
  // a quick save or the first numbered save, at the scene the story begins with, after a few
  // lines.
  void WriteSave() {
    CPlayData save(false);
    // The lines read up to the save: the log makes the file's second part, past its summary.
    for (int line = 0; line < 12; ++line)
      save.GetLog().AddSentence("The lamps of the town come on, one by one along the river.");
    save.GetCurrent().title = "Prologue";
    save.BeginScene();
    ASSERT_EQ(save.Save(IsQuick(GetParam().way) ? QuickSaveFile(1) : GetSlotFileName(0)), 0);
  }
  fs::path SavePath() const {
    return fs::path(m_userData) / (IsQuick(GetParam().way) ? "Quick01.dat" : "Play0001.dat");
  }
  void Damage() {
    const fs::path file = SavePath();
    switch (GetParam().damage) {
      case EDamage::kCut: fs::resize_file(file, 1000); break;
      case EDamage::kCutTail: fs::resize_file(file, fs::file_size(file) - 300); break;
      case EDamage::kEmpty: fs::resize_file(file, 0); break;
      case EDamage::kFolder:
        fs::remove(file);
        fs::create_directory(file);
        break;
      case EDamage::kRemoved: fs::remove(file); break;
    }
    m_damaged = fs::is_regular_file(file) ? game_test::ReadWhole(file) : std::string();
  }

  test_support::CTemporaryFolder m_folder;
  const std::string m_userData = m_folder.File("UserData");
  std::vector<platform::MessageBoxRequest> m_boxes;
  std::string m_damaged;  // the damaged file's bytes, which no one may change
  int m_frame = 0;
};

CPlayStage* PlayScreen() { return dynamic_cast<CPlayStage*>(CurrentScreen()); }
CSaveLoadStage* LoadScreen() { return dynamic_cast<CSaveLoadStage*>(CurrentScreen()); }
CTitleStage* Title() { return dynamic_cast<CTitleStage*>(CurrentScreen()); }
bool TitleMenu() { return Title() != nullptr && Title()->GetPhase() == CTitleStage::kPhaseMenu; }
bool PlayIn(int state) {
  return PlayScreen() != nullptr && PlayScreen()->GetState() == state &&
         !PlayScreen()->IsChangePending();
}
bool LoadScreenIn(int state) {
  return LoadScreen() != nullptr && LoadScreen()->GetState() == state &&
         !LoadScreen()->IsChangePending();
}
// The story's first line typed out, waiting for the player.
bool StoryWaits() {
  CPlayStage* play = PlayScreen();
  return play != nullptr && play->GetState() == kPlayReading && !play->IsChangePending() &&
         play->IsKeyWaitShown();
}

TEST_P(DemoLoadFailuresTest, TheScreenStandsAsItStoodAndTheNextKeyActs) {
  const CRow& row = GetParam();
  fs::create_directories(m_userData);
  const bool quick = IsQuick(row.way);
  const bool title = row.way == EWay::kLoadOnTitle;
  // The states the row comes back to: the story's reading, the quick menu, the load screen's
  // choice of a slot.
  const int playBack = row.way == EWay::kQuickMenu ? 107 : kPlayReading;
  CSurface storyBefore;     // the story before the way to the load began
  CSurface before;          // the screen before the load
  std::string inputBefore;  // the play screen's input before the load
  const auto remember = [&] {
    Shown(before);
    if (PlayScreen() != nullptr) inputBefore = PlayInput(*PlayScreen());
  };
  const auto damageBetween = [&] {
    if (!DamagedBeforeTheStart(row.damage)) Damage();
  };
  const auto click = [](int x, int y) {
    return [x, y](CLivePlayer& player) { player.Click(x, y); };
  };
  const auto key = [](int virtualKey) {
    return [virtualKey](CLivePlayer& player) { player.Key(virtualKey); };
  };

  std::vector<CBeat> beats;
  // The title's buttons stand by the 58th frame (no screen of the table has been made yet).
  beats.push_back({"the title", [this] { return m_frame >= 58; },
                   [&](CLivePlayer& player) {
                     WriteSave();
                     if (DamagedBeforeTheStart(row.damage)) Damage();
                     // The question before a quick load, as the settings set it.
                     GameConfig().SetIsCautionQuickLoad(row.asked);
                     player.Click(kStartX, title ? kLoadY : kStartY);
                   },
                   1});
  if (!title) {
    beats.push_back({"the story's first line", StoryWaits,
                     [&](CLivePlayer& player) {
                       Shown(storyBefore);
                       remember();
                       switch (row.way) {
                         case EWay::kQuickKey:
                           // Without the question the key reads the save at once.
                           if (!row.asked) damageBetween();
                           player.Key(kF3);
                           break;
                         case EWay::kQuickMenu: player.Click(kQuickMenuX, kQuickMenuY); break;
                         default: player.Key(platform::VK_F1); break;
                       }
                     },
                     60});
  }
  if (row.way == EWay::kQuickKey && row.asked) {
    beats.push_back({"the question", [] { return PlayIn(112); },
                     [&](CLivePlayer& player) {
                       damageBetween();
                       player.Click(kCautionYesX, kCautionYesY);
                     }});
  }
  if (row.way == EWay::kQuickMenu) {
    beats.push_back({"the quick menu", [] { return PlayIn(107); },
                     [&](CLivePlayer& player) {
                       if (Listed(row)) player.Point(kQuickEntryX, kQuickEntryY);
                     }});
    if (Listed(row)) {
      beats.push_back({"the entry lit", [] { return PlayIn(107); },
                       [&](CLivePlayer& player) {
                         remember();
                         damageBetween();
                         player.Click(kQuickEntryX, kQuickEntryY);
                       },
                       15});
      if (row.asked) {
        beats.push_back(
            {"the question", [] { return PlayIn(112); }, click(kCautionYesX, kCautionYesY)});
      }
    } else {
      beats.push_back({"the quick menu without the save", [] { return PlayIn(107); },
                       [&](CLivePlayer&) {
                         remember();
                         EXPECT_EQ(
                             PlayScreen()->GetRootDecor()->FindByPath("Menu/Quick/Middle/Quick0"),
                             nullptr);
                       },
                       1});
    }
  }
  if (!quick) {
    beats.push_back({"the load screen", [] { return LoadScreenIn(CSaveLoadStage::kStateMain); },
                     [&](CLivePlayer& player) { player.Point(kFirstSlotX, kFirstSlotY); }, 30});
    beats.push_back({"the slot lit", [] { return LoadScreenIn(CSaveLoadStage::kStateMain); },
                     [&](CLivePlayer& player) {
                       remember();
                       damageBetween();
                       player.Click(kFirstSlotX, kFirstSlotY);
                     },
                     15});
    beats.push_back({"the load's question",
                     [] { return LoadScreenIn(CSaveLoadStage::kStateLoadAsk); },
                     click(kSlotYesX, kSlotYesY)});
  }

  // After the box: the pointer back where it rested, the screen as it stood, then the next key.
  // Once its file has gone, the first slot shows as empty and has no details for the plate in
  // the bar: the slots' part of the screen but for that slot stands as it stood.
  const bool slotGone = !quick && !DamagedBeforeTheStart(row.damage);
  const CIntRect area = quick ? kStoryPicture : slotGone ? kSlotsPart : kWholeScreen;
  const CIntRect gone = slotGone ? kFirstSlotFrame : CIntRect{};
  const auto screenBack = [quick, playBack] {
    return quick ? PlayIn(playBack) : LoadScreenIn(CSaveLoadStage::kStateMain);
  };
  int restX = kStartX;
  int restY = kStartY;
  if (row.way == EWay::kQuickMenu) {
    restX = Listed(row) ? kQuickEntryX : kQuickMenuX;
    restY = Listed(row) ? kQuickEntryY : kQuickMenuY;
  } else if (!quick) {
    restX = kFirstSlotX;
    restY = kFirstSlotY;
  }
  beats.push_back({"the screen after the box", screenBack,
                   [restX, restY](CLivePlayer& player) { player.Point(restX, restY); }, 60});
  beats.push_back({"the pointer back", screenBack,
                   [&](CLivePlayer& player) {
                     CSurface after;
                     Shown(after);
                     EXPECT_LT(DifferentPixels(after, before, area, gone), Area(area) / 200)
                         << "the screen does not stand as it stood";
                     if (quick) {
                       EXPECT_EQ(PlayInput(*PlayScreen()), inputBefore);
                       CDecor* black = PlayScreen()->GetRootDecor()->FindByPath("Menu/Black");
                       EXPECT_TRUE(black == nullptr || black->GetOpacity() == 0.0)
                           << "the black stays";
                     }
                     player.Key(platform::VK_ESCAPE);
                   },
                   30});
  if (quick) {
    // Esc opens the system menu over the story, or closes the quick menu.
    const int next = row.way == EWay::kQuickMenu ? kPlayReading : 106;
    beats.push_back(
        {"the next key's " + std::to_string(next), [next] { return PlayIn(next); }, {}, 5});
  } else if (!title) {
    // Esc leaves the load screen: the story as it stood, where Esc opens the system menu.
    beats.push_back({"the story again", StoryWaits,
                     [&](CLivePlayer& player) {
                       CSurface story;
                       Shown(story);
                       EXPECT_LT(DifferentPixels(story, storyBefore, kStoryPicture),
                                 Area(kStoryPicture) / 200);
                       player.Key(platform::VK_ESCAPE);
                     },
                     30});
    beats.push_back({"the system menu", [] { return PlayIn(106); }, {}, 5});
  } else {
    // Esc leaves the load screen: the title's menu, where a key lights a button.
    beats.push_back({"the title again", [] { return TitleMenu(); }, key(platform::VK_DOWN), 30});
    beats.push_back({"a lit button",
                     [] { return Title()->GetFocusNavigator()->GetFocused() != nullptr; },
                     {},
                     2});
  }
  PlayBeats(beats);

  std::string texts;
  const std::vector<std::string> lines = BoxLines(m_boxes, texts);
  EXPECT_EQ(lines, std::vector<std::string>(row.boxes.begin(), row.boxes.end())) << texts;
  // Nothing changed on disk.
  const fs::path file = SavePath();
  EXPECT_EQ(fs::is_regular_file(file) ? game_test::ReadWhole(file) : std::string(), m_damaged);
  EXPECT_EQ(fs::is_directory(file), row.damage == EDamage::kFolder);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, DemoLoadFailuresTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<CRow>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
