// The Hit area: it follows the pointer by its own geometry, also under other decors; with
// "hold" it hides what lies below it from the pointer; its shapes and edges; a transparent area
// holds nothing while a hidden one stops testing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/library/controls/control.h"
#include "decor/library/controls/hit.h"
#include "platform/window_messages.h"
#include "tests/decor/library/control_scenes.h"

namespace {

using CLines = std::vector<std::string>;

const std::string kHitClasses = std::string(velmora_test::kLogButtonClass) + R"(
class LogHit {
  method OnHit_Focus() { Note(v = "hFocus"); }
  method OnHit_UnFocus() { Note(v = "hUnFocus"); }
  method OnHit_Enable() { Note(v = "hEnable"); }
  method OnHit_Disable() { Note(v = "hDisable"); }
}
)";

// A LogButton "b" and a Hit "h" over the button's picture (100, 100, 100 x 40), the Hit below
// or above the button.
std::string ButtonAndHit(bool hitAbove, bool hold) {
  return std::string("CreateButton(name = \"b\", z = 1, class = @LogButton(t = \"b\"));") +
         " CreateHit(name = \"h\", x = 100, y = 100, w = 100, h = 40, z = " +
         (hitAbove ? "2" : "0") + ", hold = " + (hold ? "true" : "false") +
         ", class = @LogHit()); Enter(to = \"b,h\", subject = \"Group\");";
}

class HitTest : public ::testing::Test {
 protected:
  CStage& Start(const std::string& main) {
    return runner.Start(velmora_test::ControlScene(main, kHitClasses));
  }
  int Mouse(uint32_t message, int x, int y) {
    runner.shell.cursorX = x;
    runner.shell.cursorY = y;
    return runner.SendMessage(message, 0, platform::MakeLParam(x, y));
  }
  // The notes of the Hit's class.
  CLines HitNotes() const {
    CLines notes;
    for (const std::string& note : velmora_test::NoteNames(runner.notes)) {
      if (note[0] == 'h') notes.push_back(note);
    }
    return notes;
  }
  static CHit& Hit(CStage& stage) {
    return static_cast<CHit&>(*stage.GetRootDecor()->FindDescendant("h"));
  }

  velmora_test::CStageRunner runner;
};

}  // namespace

// Covered by a button, the area still reports the pointer, and the button takes its hover.
TEST_F(HitTest, UnderAButton) {
  Start(ButtonAndHit(false, true));
  Mouse(platform::WM_MOUSEMOVE, 120, 110);
  EXPECT_EQ(velmora_test::NoteNames(runner.notes), (CLines{"bCreate", "bFocus", "hFocus"}));
}

// Above a button with "hold", the area is the topmost hit: the button gets neither the hover
// nor the press. Without "hold" it lets both through.
TEST_F(HitTest, HoldHidesTheButtonBelow) {
  Start(ButtonAndHit(true, true));
  Mouse(platform::WM_MOUSEMOVE, 120, 110);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 120, 110), 0);
  EXPECT_EQ(velmora_test::NoteNames(runner.notes), (CLines{"bCreate", "hFocus"}));
}

TEST_F(HitTest, WithoutHoldLetsThrough) {
  Start(ButtonAndHit(true, false));
  Mouse(platform::WM_MOUSEMOVE, 120, 110);
  EXPECT_EQ(Mouse(platform::WM_LBUTTONDOWN, 120, 110), 1);
  EXPECT_EQ(velmora_test::NoteNames(runner.notes),
            (CLines{"bCreate", "bFocus", "hFocus", "bDown"}));
}

// The shapes: the rectangle holds its left and top edges, not its right and bottom ones; the
// ellipse leaves the rectangle's corners out.
TEST_F(HitTest, ShapesAndEdges) {
  struct CCase {
    const char* mode;
    int x;
    int y;
    bool inside;
  };
  constexpr CCase kCases[] = {
      {"Rect", 100, 100, true},    {"Rect", 199, 139, true},     {"Rect", 200, 110, false},
      {"Rect", 120, 140, false},   {"Detail", 199, 110, true},   {"Detail", 200, 110, false},
      {"Ellipse", 150, 120, true}, {"Ellipse", 100, 100, false}, {"Ellipse", 199, 139, false},
      {"Ellipse", 101, 120, true}, {"None", 150, 120, false},
  };
  std::string main;
  for (const char* mode : {"Rect", "Detail", "Ellipse", "None"}) {
    main += std::string("CreateHit(name = \"") + mode +
            "\", x = 100, y = 100, w = 100, h = 40, class = @LogHit(), hit = \"" + mode +
            "\"); Enter(to = \"" + mode + "\");";
  }
  CStage& stage = Start(main);
  for (const CCase& c : kCases) {
    runner.shell.cursorX = c.x;
    runner.shell.cursorY = c.y;
    auto& hit = static_cast<CHit&>(*stage.GetRootDecor()->FindDescendant(c.mode));
    EXPECT_EQ(hit.ContainsCursor(), c.inside) << c.mode << " " << c.x << "," << c.y;
  }
}

// A transparent area holds no point: the pointer is reported out. A hidden area stops testing
// and keeps what it last reported.
TEST_F(HitTest, TransparentAndHidden) {
  CStage& stage = Start(ButtonAndHit(false, true));
  CHit& hit = Hit(stage);
  Mouse(platform::WM_MOUSEMOVE, 120, 110);
  hit.SetOpacity(0.0);
  Mouse(platform::WM_MOUSEMOVE, 121, 110);
  EXPECT_FALSE(hit.IsFocused());
  hit.SetOpacity(1.0);
  Mouse(platform::WM_MOUSEMOVE, 122, 110);
  hit.SetVisible(false, false);
  Mouse(platform::WM_MOUSEMOVE, 400, 400);
  EXPECT_TRUE(hit.IsFocused());
  EXPECT_EQ(HitNotes(), (CLines{"hFocus", "hUnFocus", "hFocus"}));
}

// "Disable" is heard although the area no longer passes events on; a disabled area stops
// testing until "Enable". An area without a script class never changes its state.
TEST_F(HitTest, DisabledAndClassless) {
  CStage& stage = Start(ButtonAndHit(false, true) +
                        " CreateHit(name = \"bare\", x = 100, y = 100, w = 100, h = 40);"
                        " Enter(to = \"bare\");");
  CDecor& root = *stage.GetRootDecor();
  root.SendMessageTo("h", NamedMessage("Disable"));
  Mouse(platform::WM_MOUSEMOVE, 120, 110);
  EXPECT_FALSE(Hit(stage).IsFocused());
  root.SendMessageTo("h", NamedMessage("Enable"));
  Mouse(platform::WM_MOUSEMOVE, 121, 110);
  EXPECT_TRUE(Hit(stage).IsFocused());
  EXPECT_FALSE(static_cast<CHit&>(*root.FindDescendant("bare")).IsFocused());
  EXPECT_EQ(HitNotes(), (CLines{"hDisable", "hEnable", "hFocus"}));
}
