// The control groups of a stage: which controls a selection enables, what a push and a pop
// restore, and that ungrouped controls and an empty stack are left alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decor/core/control_groups.h"

namespace {

// A control that logs "<name>+" when enabled and "<name>-" when disabled.
class CLoggedControl : public CGroupControl {
 public:
  CLoggedControl(std::string name, std::vector<std::string>& log)
      : m_name(std::move(name)), m_log(log) {}
  void Enable() override { m_log.push_back(m_name + "+"); }
  void Disable() override { m_log.push_back(m_name + "-"); }

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

using CLog = std::vector<std::string>;

}  // namespace

// A control of "a, b" linked with nothing selected is disabled; selecting b enables it, an empty
// selection disables it and selects nothing; a control joining a selected group is enabled.
TEST(ControlGroups, SelectionEnablesItsControls) {
  CLog log;
  CLoggedControl ab("ab", log);
  CLoggedControl c("c", log);
  CControlGroupIndex index;
  index.JoinGroups("a, b", &ab);
  EXPECT_EQ(log, (CLog{"ab-"}));

  log.clear();
  index.SetGroup("b");
  EXPECT_EQ(log, (CLog{"ab+"}));
  EXPECT_TRUE(index.IsSelected("b"));
  EXPECT_FALSE(index.IsSelected("a"));

  log.clear();
  index.JoinGroups("c,b", &c);
  EXPECT_EQ(log, (CLog{"c+"}));

  log.clear();
  index.SetGroup("");
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(index.IsSelected("b"));
  log.clear();
  index.SetGroup("");
  EXPECT_TRUE(log.empty());

  // Leaving its groups disables the control, and the groups forget it.
  index.LeaveGroups("a,b", &ab);
  log.clear();
  index.SetGroup("a,b");
  EXPECT_EQ(log, (CLog{"c+"}));
}

// A menu pushed over the screen's group disables the screen's controls and enables its own; the
// pop turns both back. A pop with nothing pushed, and ungrouped controls, change nothing.
TEST(ControlGroups, PushThenPopRestores) {
  CLog log;
  CLoggedControl screen("screen", log);
  CLoggedControl menu("menu", log);
  CLoggedControl loose("loose", log);
  CControlGroupIndex index;
  index.AddControl(&loose);
  index.JoinGroups("main", &screen);
  index.JoinGroups("menu", &menu);
  index.PopGroup();
  index.SetGroup("main");
  log.clear();

  index.PushGroup("menu");
  EXPECT_EQ(log, (CLog{"screen-", "menu+"}));
  log.clear();
  index.PopGroup();
  EXPECT_EQ(log, (CLog{"menu-", "screen+"}));
  EXPECT_TRUE(index.IsSelected("main"));

  // Pushed from nothing selected: the pop selects nothing again.
  index.SetGroup("");
  log.clear();
  index.PushGroup("menu");
  index.PopGroup();
  EXPECT_EQ(log, (CLog{"menu+", "menu-"}));
  log.clear();
  index.PopGroup();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(index.IsSelected("main"));

  // Cleared, the index forgets the groups: a control of a former group is disabled on joining.
  index.RemoveControl(&loose);
  index.Clear();
  index.JoinGroups("main", &screen);
  EXPECT_EQ(log, (CLog{"screen-"}));
}
