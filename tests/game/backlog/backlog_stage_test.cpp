// The message history as a player meets it: the log's entries laid out in the node with their
// gaps and names, the view opening on the newest entry, the slider, the paging buttons, the keys
// and the wheel, closing on the second step past the end, the fast-forward, the backdrop, the
// lazy layout of a long log, and the opening frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/slider.h"
#include "decor/library/image.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"
#include "game/backlog/backlog_stage.h"
#include "game/data/message_log.h"
#include "game/data/play_data.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "tests/fatal_reports.h"
#include "tests/game/backlog/backlog_scene.h"
#include "tests/game/support/game_screen_runner.h"
#include "tests/game/support/player_files.h"
#include "tests/game/support/result_caller.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/script_packs.h"
#include "text/decors/static_text.h"

namespace {

using CLines = std::vector<std::string>;
using platform::MessageBoxAnswer;
using namespace backlog_test;

class BackLogTest : public ::testing::Test {
 protected:
  BackLogTest() {
    WriteSystemPack();
    WriteLayoutPack(true);
    caller =
        &runner.Start(velmora_test::ScriptStage<game_test::CResultCaller>("motion Main() { }"));
  }

  // Calls the history from the caller; the screen, still entering.
  CBackLogStage& Open(std::unique_ptr<CSurface> oldVision = OldScreen(),
                      std::unique_ptr<CSurface> newVision = Scene()) {
    auto stage = std::make_unique<CBackLogStage>(CFilePath(kLayoutPath), std::move(oldVision),
                                                 std::move(newVision));
    CBackLogStage& opened = *stage;
    caller->CallStage(std::move(stage));
    return opened;
  }
  // Opens the history and runs its "Enter" entry to its end: the screen, browsing.
  CBackLogStage& OpenAndEnter() {
    CBackLogStage& stage = Open();
    runner.RunFrames(20, 17);
    EXPECT_EQ(stage.GetState(), CBackLogStage::kStateBrowsing);
    return stage;
  }

  CDecor& Find(CBackLogStage& stage, const std::string& path) {
    CDecor* decor = stage.GetRootDecor()->FindByPath(path);
    EXPECT_NE(decor, nullptr) << path;
    return *decor;
  }
  CStaticText& Node(CBackLogStage& stage) {
    return static_cast<CStaticText&>(Find(stage, "Log/Node"));
  }
  double NodeY(CBackLogStage& stage) {
    double x = 0;
    double y = 0;
    Node(stage).GetPosition(x, y);
    return y;
  }
  // Whether each of "Before", "PageBefore", "Next", "PageNext" and the slider takes input.
  std::vector<bool> Enabled(CBackLogStage& stage) {
    std::vector<bool> enabled;
    for (const char* name : {"Before", "PageBefore", "Next", "PageNext"})
      enabled.push_back(static_cast<CButton&>(Find(stage, name)).IsEnabled());
    enabled.push_back(static_cast<CSlider&>(Find(stage, "Slider")).IsEnabled());
    return enabled;
  }
  CSlider& Slider(CBackLogStage& stage) { return static_cast<CSlider&>(Find(stage, "Slider")); }
  bool HistoryIsOpen() { return runner.manager.GetCurrentStage() != caller; }

  int Key(int virtualKey) {
    const int answer = runner.PressKey(virtualKey);
    runner.SendMessage(platform::WM_KEY_RELEASED, static_cast<platform::WPARAM>(virtualKey), 0);
    return answer;
  }
  // One notch of the wheel: up (away from the player) or down.
  int Notch(bool up) { return runner.Wheel(up ? 120 : -120); }
  // The notes of the layout's entries, without their times.
  CLines Notes() {
    CLines names;
    for (const std::string& note : runner.notes) names.push_back(note.substr(0, note.find('@')));
    return names;
  }

  game_test::CGameScreenRunner runner;
  game_test::CResultCaller* caller = nullptr;
};

}  // namespace

// An empty log and a log shorter than "Log": the entry tops hold the entries and the total,
// the node sits 8 below the first top, nothing pages (the four buttons and the slider are
// disabled), and the second step down (key or wheel) closes with an empty result; the first
// only counts.
TEST_F(BackLogTest, LogsThatDoNotScrollCloseOnTheSecondStepDown) {
  struct CCase {
    int entries;
    bool wheel;
  };
  constexpr CCase kCases[] = {{0, false}, {0, true}, {3, false}, {3, true}};
  for (const CCase& c : kCases) {
    PlayData().GetLog().Clear();
    FillLog(PlayData().GetLog(), c.entries);
    caller->results.clear();
    CBackLogStage& stage = OpenAndEnter();
    const std::vector<int>& tops = stage.GetEntryTops();
    ASSERT_EQ(tops.size(), static_cast<size_t>(c.entries + 1)) << c.entries;
    EXPECT_EQ(tops.back(), stage.GetTotalHeight());
    if (c.entries == 0) {
      EXPECT_EQ(tops, std::vector<int>{0});
    }
    EXPECT_FALSE(stage.IsScrollable());
    EXPECT_EQ(stage.GetLastIndex(), 0);
    EXPECT_EQ(stage.GetCurrentIndex(), 0);
    EXPECT_EQ(NodeY(stage), 8 - tops.front());
    EXPECT_EQ(Enabled(stage), std::vector<bool>(5, false));

    EXPECT_EQ(c.wheel ? Notch(false) : Key(platform::VK_DOWN), 1);
    runner.RunFrames(20, 5);
    EXPECT_TRUE(HistoryIsOpen()) << c.entries << c.wheel;
    EXPECT_EQ(stage.GetEndPresses(), 1);
    EXPECT_EQ(c.wheel ? Notch(false) : Key(platform::VK_DOWN), 1);
    runner.RunFrame(40);
    EXPECT_TRUE(HistoryIsOpen());  // the "Exit" entry runs its 50 ms
    runner.RunFrame(20);
    EXPECT_FALSE(HistoryIsOpen()) << c.entries << c.wheel;
    EXPECT_EQ(caller->results, CLines{""});
    runner.notes.clear();
  }
}

// Entering: the layout's "Main", then "Enter"; the hooks wait for its end, so a closing key
// before then does nothing. Leaving: "Exit" runs to its end before the caller comes back.
TEST_F(BackLogTest, EntriesRunInTurnAndInputWaitsForBrowsing) {
  FillLog(PlayData().GetLog(), 3);
  CBackLogStage& stage = Open();
  // Browsing unlocks the input of the decors the layout holds.
  stage.GetRootDecor()->SendMessageTo("Exit", NamedMessage("#Lock"));
  auto& exitButton = static_cast<CButton&>(Find(stage, "Exit"));
  EXPECT_TRUE(exitButton.IsInputLocked());
  EXPECT_TRUE(stage.IsChangePending());
  EXPECT_EQ(stage.GetPendingState(), CBackLogStage::kStateBrowsing);
  EXPECT_EQ(Key(platform::VK_ESCAPE), 0);
  runner.RunFrame(300);
  EXPECT_TRUE(stage.IsChangePending());
  runner.RunFrame(20);
  runner.RunFrame(20);
  EXPECT_EQ(stage.GetState(), CBackLogStage::kStateBrowsing);
  EXPECT_FALSE(exitButton.IsInputLocked());
  EXPECT_EQ(Notes(), (CLines{"Main", "Enter", "Entered"}));
  EXPECT_EQ(Key(platform::VK_ESCAPE), 1);
  runner.RunFrames(20, 4);
  EXPECT_EQ(Notes(), (CLines{"Main", "Enter", "Entered", "Exit", "Left"}));
  EXPECT_FALSE(HistoryIsOpen());
  EXPECT_EQ(caller->results, CLines{""});
}

// Every closing key, and the right button, press "Exit" while browsing.
TEST_F(BackLogTest, ClosingKeysAndTheRightButton) {
  const int kClosing[] = {
      platform::VK_BACK, platform::VK_ESCAPE, platform::VK_INSERT, platform::VK_DELETE,
      platform::VK_APPS, platform::VK_F1,     platform::VK_F12,    -1};
  FillLog(PlayData().GetLog(), 40);
  for (int key : kClosing) {
    caller->results.clear();
    CBackLogStage& stage = OpenAndEnter();
    Key(platform::VK_HOME);  // away from the last index: no key closes as a step past the end
    if (key < 0) {
      EXPECT_EQ(runner.SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(400, 300)), 1);
    } else {
      EXPECT_EQ(Key(key), 1) << key;
    }
    EXPECT_EQ(stage.GetPendingState(), CBackLogStage::kStateLeaving) << key;
    runner.RunFrames(20, 4);
    EXPECT_EQ(caller->results, CLines{""}) << key;
  }
}

// The layout with one thing replaced.
std::string LayoutWith(const std::string& from, const std::string& to) {
  std::string layout = kLayout;
  layout.replace(layout.find(from), from.size(), to);
  return layout;
}

// Without a Slider ("Slider" a plain node) a long log does not scroll: the view stays on the
// first entry, the paging buttons are disabled, a wheel turn up is not the screen's and the
// second step down closes. Without "Log" the node has no place: the decor tree's fatal error.
TEST_F(BackLogTest, LayoutsWithoutTheSliderOrTheLog) {
  WriteLayoutPack(true, LayoutWith("CreateSlider(name = \"Slider\", x = 754, y = 97, class = "
                                   "@LogSlider(), direction = \"Vertical\");",
                                   "CreateNode(name = \"Slider\");"));
  FillLog(PlayData().GetLog(), 300);
  CBackLogStage& stage = OpenAndEnter();
  EXPECT_FALSE(stage.IsScrollable());
  EXPECT_EQ(stage.GetLastIndex(), 0);
  EXPECT_EQ(stage.GetEntryTops().size(), 301u);
  EXPECT_EQ(NodeY(stage), 8 - stage.GetEntryTops()[0]);
  for (const char* name : {"Before", "PageBefore", "Next", "PageNext"})
    EXPECT_FALSE(static_cast<CButton&>(Find(stage, name)).IsEnabled()) << name;
  EXPECT_EQ(Notch(true), 0);
  EXPECT_EQ(Key(platform::VK_UP), 1);
  EXPECT_EQ(stage.GetCurrentIndex(), 0);
  EXPECT_EQ(Notch(false), 1);
  EXPECT_EQ(Key(platform::VK_DOWN), 1);
  runner.RunFrames(20, 4);
  EXPECT_FALSE(HistoryIsOpen());

  WriteLayoutPack(true,
                  LayoutWith("CreateWindow(name = \"Log\",", "CreateWindow(name = \"Pane\","));
  const std::vector<std::string> reports = velmora_test::FatalReports([&] { Open(); });
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("Internal Error", 0), 0u) << reports[0];
}

// A long log: the view opens on the last index with "Next" and "PageNext" disabled; the first
// Down there only counts, the second presses "Exit" (in the next case); one Up moves the view
// and the count is cleared on the next frame; Home and End jump at once, the wheel and the
// buttons move with the 100 ms move; Page Down on the last index closes.
TEST_F(BackLogTest, ScrollingAThreeHundredEntryLog) {
  FillLog(PlayData().GetLog(), 300);
  CBackLogStage& stage = OpenAndEnter();
  const std::vector<int> tops = stage.GetEntryTops();
  const int last = stage.GetLastIndex();
  ASSERT_TRUE(stage.IsScrollable());
  ASSERT_EQ(tops.size(), 301u);
  // The last index is one past the last top that still fills the view.
  EXPECT_LE(tops[static_cast<size_t>(last - 1)], stage.GetTotalHeight() - 400);
  EXPECT_GT(tops[static_cast<size_t>(last)], stage.GetTotalHeight() - 400);
  EXPECT_EQ(stage.GetCurrentIndex(), last);
  EXPECT_EQ(NodeY(stage), 8 - tops[static_cast<size_t>(last)]);
  EXPECT_EQ(Enabled(stage), (std::vector<bool>{true, true, false, false, true}));
  // The slider: 0 to the last index, at the last, a page of 400 / 50 entries, the head's travel
  // what the bar leaves.
  const CSliderRange& range = Slider(stage).GetRange();
  const int head = std::max(400 * 400 / (stage.GetTotalHeight() - tops[0]), 4);
  EXPECT_EQ(
      (std::vector<int>{range.min, range.max, range.init, range.pitch, range.page, range.length}),
      (std::vector<int>{0, last, last, 1, 8, 400 - head}));
  EXPECT_EQ(Slider(stage).GetValue(), last);
  double x = 0;
  double y = 0;
  Find(stage, "Slider/Head/Normal/Bottom").GetPosition(x, y);
  EXPECT_EQ(y, head);
  Find(stage, "Slider/Head/Focus/Middle").GetScale(x, y);
  EXPECT_EQ(y, head);

  EXPECT_EQ(Key(platform::VK_DOWN), 1);
  EXPECT_EQ(stage.GetEndPresses(), 1);
  runner.RunFrame(20);
  EXPECT_EQ(stage.GetEndPresses(), 1);  // still on the last index

  EXPECT_EQ(Key(platform::VK_UP), 1);
  EXPECT_EQ(stage.GetCurrentIndex(), last - 1);
  EXPECT_EQ(Slider(stage).GetValue(), last - 1);
  EXPECT_EQ(stage.GetEndPresses(), 1);
  runner.RunFrame(20);
  EXPECT_EQ(stage.GetEndPresses(), 0);
  EXPECT_EQ(Enabled(stage), std::vector<bool>(5, true));
  runner.RunFrames(20, 5);

  EXPECT_EQ(Key(platform::VK_HOME), 1);
  EXPECT_EQ(NodeY(stage), 8 - tops[0]);
  EXPECT_EQ(stage.GetCurrentIndex(), 0);
  EXPECT_EQ(Slider(stage).GetValue(), 0);
  EXPECT_EQ(Enabled(stage), (std::vector<bool>{false, false, true, true, true}));
  runner.RunFrames(20, 6);
  EXPECT_EQ(NodeY(stage), 8 - tops[0]);
  EXPECT_EQ(Key(platform::VK_END), 1);
  EXPECT_EQ(NodeY(stage), 8 - tops[static_cast<size_t>(last)]);
  EXPECT_EQ(Slider(stage).GetValue(), last);
  runner.RunFrames(20, 6);

  // One notch up: a 100 ms move to the entry before, slow at both ends.
  const double from = 8 - tops[static_cast<size_t>(last)];
  const double to = 8 - tops[static_cast<size_t>(last - 1)];
  EXPECT_EQ(Notch(true), 1);
  EXPECT_EQ(stage.GetCurrentIndex(), last - 1);
  std::vector<double> samples = {NodeY(stage)};
  runner.RunFrame(50);
  samples.push_back(NodeY(stage));
  runner.RunFrame(50);
  samples.push_back(NodeY(stage));
  EXPECT_EQ(samples, (std::vector<double>{from, (from + to) / 2, to}));

  // Page Up pages by 8 entries; Page Down brings the view back to the last index and, once
  // there, closes.
  EXPECT_EQ(Key(platform::VK_PRIOR), 1);
  EXPECT_EQ(stage.GetCurrentIndex(), last - 9);
  EXPECT_EQ(Slider(stage).GetValue(), last - 9);
  runner.RunFrames(20, 6);
  EXPECT_EQ(NodeY(stage), 8 - tops[static_cast<size_t>(last - 9)]);
  EXPECT_EQ(Key(platform::VK_NEXT), 1);
  EXPECT_EQ(Key(platform::VK_NEXT), 1);
  EXPECT_EQ(stage.GetCurrentIndex(), last);
  runner.RunFrames(20, 6);
  EXPECT_TRUE(HistoryIsOpen());
  EXPECT_EQ(Key(platform::VK_NEXT), 1);
  runner.RunFrames(20, 4);
  EXPECT_FALSE(HistoryIsOpen());
  EXPECT_EQ(caller->results, CLines{""});
}

// The mouse: a click on "Before" moves one entry up, a click on "PageNext" back down; the
// wheel down on the last index counts, and its second notch closes.
TEST_F(BackLogTest, MouseButtonsAndWheel) {
  FillLog(PlayData().GetLog(), 120);
  CBackLogStage& stage = OpenAndEnter();
  const int last = stage.GetLastIndex();
  auto click = [&](int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    runner.SendMessage(platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
    runner.RunFrame(20);
    runner.Click(x, y);
    runner.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y));
    runner.RunFrames(20, 6);
  };
  click(760, 85);  // "Before"
  EXPECT_EQ(stage.GetCurrentIndex(), last - 1);
  click(760, 85);
  EXPECT_EQ(stage.GetCurrentIndex(), last - 2);
  click(760, 545);  // "PageNext"
  EXPECT_EQ(stage.GetCurrentIndex(), last);
  EXPECT_EQ(NodeY(stage), 8 - stage.GetEntryTops()[static_cast<size_t>(last)]);
  EXPECT_EQ(Notch(false), 1);
  runner.RunFrame(20);
  EXPECT_TRUE(HistoryIsOpen());
  EXPECT_EQ(Notch(false), 1);
  runner.RunFrames(20, 4);
  EXPECT_FALSE(HistoryIsOpen());
}

// Where each entry's items lie: a gap of 22 above a new block, 4 above a sentence after a
// sentence or a line of the same speaker, 50 above a title, none above a speaker the voice
// table does not know; the name comes with a new speaker only (and not for an empty name); a
// title's picture 11 below its text. Every text item carries its entry's index.
TEST_F(BackLogTest, LayoutOfTheEntries) {
  CMessageLog& log = PlayData().GetLog();
  log.AddVoiced("Mio", "", "One.");     // 0: new speaker, name
  log.AddVoiced("Mio", "", "Two.");     // 1: same speaker, 4, no name
  log.AddSentence("Between.");          // 2: new block, 22
  log.AddVoiced("Mio", "", "Three.");   // 3: the name again after 22
  log.AddVoiced("Nobody", "", "Who?");  // 4: unknown, no gap, no name
  log.AddSentence("A.");                // 5
  log.AddSentence("B.");                // 6: after a sentence, 4
  log.AddVoiced("Sora", "", "Quiet.");  // 7: an empty name shows none
  log.AddTitle("Part");                 // 8: 50, picture 11 below
  log.AddBorder();                      // 9: 22
  CBackLogStage& stage = OpenAndEnter();

  struct CItem {
    int kind;
    int x;
    int y;  // relative to the entry's top
    int data;
  };
  const struct {
    int gap;
    std::vector<CItem> items;
  } kEntries[] = {
      {22, {{kStaticItemText, 8, 0, 0}, {kStaticItemText, 90, 0, 0}}},
      {4, {{kStaticItemText, 90, 0, 1}}},
      {22, {{kStaticItemText, 26, 0, 2}}},
      {22, {{kStaticItemText, 8, 0, 3}, {kStaticItemText, 90, 0, 3}}},
      {0, {{kStaticItemText, 90, 0, 4}}},
      {22, {{kStaticItemText, 26, 0, 5}}},
      {4, {{kStaticItemText, 26, 0, 6}}},
      {22, {{kStaticItemText, 90, 0, 7}}},
      {50, {{kStaticItemImage, 0, 11, 0}, {kStaticItemText, 4, 0, 8}}},
      {22, {{kStaticItemImage, 5, 0, 0}}},
  };
  std::vector<const CStaticItem*> items;
  for (const auto& [band, list] : Node(stage).GetBands())
    for (const auto& item : list) items.push_back(item.get());
  const std::vector<int>& tops = stage.GetEntryTops();
  ASSERT_EQ(tops.size(), 11u);
  size_t next = 0;
  for (int i = 0; i < 10; ++i) {
    const int previousBottom = i == 0 ? -8 : log.GetEntry(i - 1).rect.bottom;
    EXPECT_EQ(tops[static_cast<size_t>(i)], previousBottom + 8 + kEntries[i].gap) << i;
    for (const CItem& expected : kEntries[i].items) {
      ASSERT_LT(next, items.size());
      const CStaticItem& item = *items[next++];
      EXPECT_EQ(item.GetKind(), expected.kind) << i;
      EXPECT_EQ(item.x, expected.x) << i;
      EXPECT_EQ(item.y, tops[static_cast<size_t>(i)] + expected.y) << i;
      if (item.GetKind() == kStaticItemText) {
        EXPECT_EQ(static_cast<const CStaticTextItem&>(item).data, expected.data) << i;
        EXPECT_EQ(static_cast<const CStaticTextItem&>(item).style,
                  log.GetEntry(i).kind == kLogVoiced ? 103 : log.GetEntry(i).kind)
            << i;
      }
    }
  }
  EXPECT_EQ(next, items.size());
  EXPECT_EQ(tops.back(), log.GetEntry(9).rect.bottom + 8);
  // The title as drawn (text at its top, picture 11 below) stays inside the band its stored
  // rectangle covers, so no part of it is cut off by the band's bounds.
  const CIntRect& stored = log.GetEntry(8).rect;
  for (const CStaticItem* item : {items[items.size() - 3], items[items.size() - 2]}) {
    EXPECT_TRUE(item->laidOut);
    EXPECT_GE(item->rect.top, stored.top);
    EXPECT_LE(item->rect.bottom, stored.bottom);
  }
  EXPECT_TRUE(runner.headless.messageBoxes.Shown().empty());
}

// A saved log with an entry of a kind the screen does not know (a damaged save): it takes no
// place, so the entries after it keep the index their items carry in step with the entry tops.
TEST_F(BackLogTest, AnEntryOfAnUnknownKindTakesNoPlace) {
  CMessageLog sample;
  sample.AddSentence("Before.");
  sample.AddSentence("After.");
  const CIntRect& first = sample.GetEntry(0).rect;
  // The unknown entry lies at its origin, with no height, and moves the next one down by 8.
  const CIntRect unknown(0, first.bottom + 8, 10, first.bottom + 8);
  CIntRect second = sample.GetEntry(1).rect;
  second.OffsetIntRect(0, 8);
  auto rect = [](const CIntRect& r) {
    return game_test::U32(static_cast<uint32_t>(r.left)) +
           game_test::U32(static_cast<uint32_t>(r.top)) +
           game_test::U32(static_cast<uint32_t>(r.right)) +
           game_test::U32(static_cast<uint32_t>(r.bottom));
  };
  const std::string bytes = game_test::U32(100) + game_test::U32(3) + game_test::U32(101) +
                            rect(first) + game_test::Str("Before.") + game_test::U32(7) +
                            rect(unknown) + game_test::U32(101) + rect(second) +
                            game_test::Str("After.");
  CSerialStream stream(false);
  stream.LoadFromBytes(bytes.data(), bytes.size(), CFilePath("Play0001.dat"));
  PlayData().GetLog().Serialize(stream);
  ASSERT_EQ(PlayData().GetLog().GetCount(), 3);

  CBackLogStage& stage = OpenAndEnter();
  EXPECT_EQ(stage.GetEntryTops(), (std::vector<int>{22, first.bottom + 8 + 4, second.bottom + 8}));
  std::vector<int> data;
  for (const auto& [band, list] : Node(stage).GetBands())
    for (const auto& item : list) data.push_back(static_cast<const CStaticTextItem&>(*item).data);
  EXPECT_EQ(data, (std::vector<int>{0, 1}));
}

// Enter closes the screen when no control has the focus; with a focused control the screen
// stays open, and the key is consumed either way.
TEST_F(BackLogTest, EnterClosesUnlessAControlHasTheFocus) {
  FillLog(PlayData().GetLog(), 40);
  CBackLogStage& stage = OpenAndEnter();
  stage.GetFocusNavigator()->FocusControl(&Slider(stage));
  ASSERT_NE(stage.GetFocusNavigator()->GetFocused(), nullptr);
  EXPECT_EQ(stage.PostMessageHook(nullptr, platform::WM_KEY_PRESSED, platform::VK_RETURN, 0), 1);
  EXPECT_EQ(runner.PressKey(platform::VK_RETURN), 1);
  EXPECT_EQ(runner.PressKey(platform::VK_SPACE), 1);
  runner.RunFrames(20, 4);
  EXPECT_TRUE(HistoryIsOpen());
  EXPECT_EQ(stage.GetState(), CBackLogStage::kStateBrowsing);

  stage.GetFocusNavigator()->ClearIfFocused(stage.GetFocusNavigator()->GetFocused());
  ASSERT_EQ(stage.GetFocusNavigator()->GetFocused(), nullptr);
  EXPECT_EQ(runner.PressKey(platform::VK_RETURN), 1);
  runner.RunFrames(20, 4);
  EXPECT_FALSE(HistoryIsOpen());
  EXPECT_EQ(caller->results, CLines{""});
}

// With Ctrl held the screen's time runs 32 times faster: the "Enter" entry's 320 ms end in
// the first frame of 10 ms.
TEST_F(BackLogTest, CtrlRunsTheEntriesThirtyTwoTimesFaster) {
  FillLog(PlayData().GetLog(), 3);
  runner.shell.keysDown = {platform::VK_CONTROL};
  CBackLogStage& stage = Open();
  runner.RunFrame(9);
  EXPECT_TRUE(stage.IsChangePending());
  runner.RunFrame(1);
  EXPECT_EQ(stage.GetState(), CBackLogStage::kStateBrowsing);
  EXPECT_EQ(runner.notes.back(), "Entered@10");
}

// The backdrop is the caller's second picture with "back.png" blended over it; without that
// picture the load warning (50033, 104) is shown and the picture stays as it was. The first
// picture lies above everything.
TEST_F(BackLogTest, BackdropWithAndWithoutTheOverlay) {
  for (bool withOverlay : {true, false}) {
    WriteLayoutPack(withOverlay);
    runner.headless.messageBoxes.Clear();
    runner.QueueAnswers({MessageBoxAnswer::Yes});
    CBackLogStage& stage = Open();
    auto& blend = static_cast<CImageBase&>(Find(stage, "BlendVision"));
    auto& old = static_cast<CImageBase&>(Find(stage, "OldVision"));
    EXPECT_EQ(blend.GetOrderKey(), -1);
    EXPECT_EQ(old.GetOrderKey(), 1000);
    const std::uint32_t scene = Scene()->GetPixel(10, 10);
    const auto shown = runner.headless.messageBoxes.Shown();
    if (withOverlay) {
      EXPECT_NE(blend.GetSurface()->GetPixel(10, 10), scene);
      EXPECT_TRUE(shown.empty());
    } else {
      EXPECT_EQ(blend.GetSurface()->GetPixel(10, 10), scene);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].text.find("50033-104"), std::string::npos) << shown[0].text;
    }
    EXPECT_EQ(old.GetSurface()->GetPixel(10, 10), 0xFF808080u);
    runner.RunFrames(20, 17);
    Key(platform::VK_ESCAPE);
    runner.RunFrames(20, 4);
    ASSERT_FALSE(HistoryIsOpen());
  }
}

// Over 10,000 entries only the items of the first screen are laid out when the history opens;
// the opening frame shows the newest entries: titles on their picture, the speakers' names and
// a border, over the dimmed scene.
TEST_F(BackLogTest, ALongLogLaysOutOnlyTheFirstScreen) {
  FillLog(PlayData().GetLog(), 10000);
  CBackLogStage& stage = Open();
  int items = 0;
  int laidOut = 0;
  int laidOutOutside = 0;
  double x = 0;
  double nodeY = 0;
  Node(stage).GetPosition(x, nodeY);
  for (const auto& [band, list] : Node(stage).GetBands()) {
    for (const auto& item : list) {
      ++items;
      if (!item->laidOut) continue;
      ++laidOut;
      // "Log" lies at y 100: what lies outside the screen was laid out for nothing.
      const double top = 100 + nodeY + item->rect.top;
      const double bottom = 100 + nodeY + item->rect.bottom;
      if (bottom <= 0 || top >= 600) ++laidOutOutside;
    }
  }
  EXPECT_GT(items, 10000);
  EXPECT_GT(laidOut, 10);
  EXPECT_LT(laidOut, 60);
  EXPECT_EQ(laidOutOutside, 0);

  runner.RunFrames(20, 17);
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  runner.DrawFrame(screen);
  EXPECT_EQ(velmora_test::CompareWithGolden(screen, "game/backlog/goldens/backlog_opening.png"),
            "");
}
