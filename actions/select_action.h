#pragma once
// CSelectAction: what a script's select statement holds the script with until the player picks
// one of its choices. A choice is a decor path below the context's root decor (the case label)
// with the distance from the instruction after the select to its case body. While choosing, the
// action listens to the context's window messages: the pointer focuses the choice it is over
// (the longest choice name that is a path prefix of the decor hit), Tab and Shift+Tab cycle the
// focus, the arrows move it to the choice lying best in that direction, and a click or a key the
// context accepts selects the focused choice. The choices hear of it by the decor messages
// "OnSelect_Begin", "OnSelect_Focus", "OnSelect_UnFocus", "OnSelect_Select" and
// "OnSelect_UnSelect". A selection moves the script thread to the choice's body; the wait ends
// at the next poll. A select ended before a choice (replaced, or its context stopped) lets the
// script go on with the first body.

#include <memory>
#include <string>
#include <vector>

#include "platform/message_listener.h"
#include "script/compiler/wait_action.h"

class CExecutionContext;
class CStageShell;

class CSelectAction : public CWaitActionBase, public platform::CMessageListener {
 public:
  CSelectAction() = default;
  CSelectAction(const CSelectAction& other) = default;

  // Appends a choice; the statement compiler adds them in the order of the source.
  void AddChoice(const std::string& name, int offset);

  int GetKind() const override { return kKindSelectAction; }
  std::unique_ptr<CWaitActionBase> CloneWait() const override {
    return std::make_unique<CSelectAction>(*this);
  }
  // Holds the script without a limit, joins the context's chain and tells the stage.
  void Begin(CExecutionContext& context) override;
  // Tells the stage whether a choice was made, leaves the chain and lets the script run.
  void End() override;
  // The first poll greets the choices and focuses the one under the pointer; the poll after a
  // selection ends the wait.
  void Poll(unsigned elapsedMs) override;
  void OnActionEnd(int channel) override {}
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;

  const std::vector<CSelectChoice>& GetChoices() const { return m_choices; }
  // The focused choice's name; empty when none is focused.
  const std::string& GetFocused() const { return m_focused; }
  // The focused choice loses the focus (it hears "OnSelect_UnFocus"); none is focused after.
  void ClearFocus() { Focus(std::string()); }

 private:
  enum class EState { kBuilt, kBegun, kChoosing, kChosen };

  CStageShell* Shell() const;
  // The action's active flag is set, or the configuration does not pause while inactive.
  bool IsInputAllowed() const;
  const CSelectChoice* FindChoice(const std::string& name) const;
  // The choice whose name is the longest path prefix of the decor hit at the stage point (the
  // earlier of equally long ones); empty in key-operation mode or over no choice.
  std::string HitTest(int x, int y) const;
  void FocusAtCursor();
  void Focus(const std::string& name);
  void FocusNext();
  void FocusPrevious();
  // One choice on (1) or back (-1) in list order, wrapping; from no focus, the first choice. A
  // focus that names no choice stays.
  void FocusCycle(int step);
  // Degrees: 0 right, 90 up, 180 left, 270 down.
  void FocusDirection(double angle);
  bool Select();
  bool SelectByName(const std::string& name);
  void Send(const std::string& choice, const char* message);
  int OnKey(int virtualKey);

  EState m_state = EState::kBuilt;
  std::string m_focused;
  CExecutionContext* m_context = nullptr;
  bool m_windowActive = true;
  // What the wheel turned short of a whole notch.
  int m_wheelRemainder = 0;
  std::vector<CSelectChoice> m_choices;
};
