/*
 * Holds the script still while one of several choices is picked. Begin stops the script and starts
 * listening; the first Poll announces the choices, focuses the one under the cursor and opens them
 * to input. Keys and mouse messages then move the focus or call Select, which jumps the script
 * thread by the choice's offset. The next Poll ends the wait, and End tells the stage the outcome,
 * stops listening and lets the script run again. m_focused names the choice that Select takes, or
 * is empty.
 */
#include "actions/select_action.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "decor/core/decor.h"
#include "decor/core/decor_path.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/core/wheel_notches.h"
#include "decor/library/controls/control.h"
#include "foundation/math2d.h"
#include "platform/window_messages.h"
#include "script/compiler/script_thread.h"
#include "script/values/script_interfaces.h"

namespace {

// Ahead of nothing in particular: the select takes what earlier listeners leave.
constexpr int kSelectListenerPriority = 0;

constexpr uint32_t kNoScore = 0xFFFFFFFFu;

// The arrow keys and their number-pad twins, and the direction each moves the focus.
struct CArrowKey {
  int virtualKey;
  // In degrees counterclockwise from the right, so up is 90 although the screen's y grows
  // downwards.
  double angle;
};
constexpr CArrowKey kArrowKeys[] = {
    {platform::VK_LEFT, 180.0}, {platform::VK_NUMPAD0 + 4, 180.0},
    {platform::VK_UP, 90.0},    {platform::VK_NUMPAD0 + 8, 90.0},
    {platform::VK_RIGHT, 0.0},  {platform::VK_NUMPAD0 + 6, 0.0},
    {platform::VK_DOWN, 270.0}, {platform::VK_NUMPAD0 + 2, 270.0},
};

// How far the direction from the focused choice to a candidate (dx, dy on the screen, y down)
// lies from the wanted angle, in degrees 0..180.
double AngleFrom(double angle, double dx, double dy) {
  const double toward = std::atan2(-dy, dx) * kDegreesPerRadian;
  // atan2 gives -180 .. 180 while the wanted angle runs to 270: straight down is |270 + 90| = 360,
  // which fmod brings to 0. A gap above 180 is measured the other way round.
  const double gap = std::fmod(std::fabs(angle - toward), 360.0);
  return gap > 180.0 ? 360.0 - gap : gap;
}

// The score of a candidate: its angle gap and a tenth of its distance, squared and summed,
// truncated; scores past the unsigned range count as the worst.
uint32_t DirectionScore(double gap, double distance) {
  // Being nearer can outweigh being straight ahead: 10 degrees off at 200 pixels scores 100 + 400
  // = 500, while 0 degrees off at 300 pixels scores 900 and loses.
  const double score = gap * gap + (0.1 * distance) * (0.1 * distance);
  return score >= static_cast<double>(kNoScore) ? kNoScore : static_cast<uint32_t>(score);
}

// A choice whose decor can be asked for its position: one decor, present.
bool HasPosition(CDecor& root, const std::string& name) {
  return name.find('*') == std::string::npos && root.ExistsPath(name);
}

}  // namespace

void CSelectAction::AddChoice(const std::string& name, int offset) {
  // The order of these calls is the order FocusCycle walks. Equal names are not refused;
  // FindChoice then returns the first.
  m_choices.push_back(CSelectChoice{name, offset});
}

CStageShell* CSelectAction::Shell() const {
  if (m_context == nullptr) return nullptr;
  CStageManager* manager = m_context->GetStageManager();
  return manager != nullptr ? &manager->GetShell() : nullptr;
}

bool CSelectAction::IsInputAllowed() const {
  CStageShell* shell = Shell();
  // Input is refused only while the window is inactive and the shell's auto pause is on.
  return m_windowActive || shell == nullptr || !shell->IsAutoPause();
}

const CSelectChoice* CSelectAction::FindChoice(const std::string& name) const {
  for (const CSelectChoice& choice : m_choices) {
    if (choice.name == name) return &choice;
  }
  return nullptr;
}

void CSelectAction::Begin(CExecutionContext& context) {
  // Set first, because Shell reads it.
  m_context = &context;
  m_state = EState::kBegun;
  CStageShell* shell = Shell();
  m_windowActive = shell == nullptr || shell->IsApplicationActive();
  context.SetRunning(false);
  context.AddMessageListener(this, kSelectListenerPriority);
  context.GetStageContext()->OnSelectBegin();
}

void CSelectAction::End() {
  if (m_context == nullptr) return;
  CExecutionContext* stage = m_context->GetStageContext();
  // A select that ends before a choice was made reports ChoiceEnded instead.
  if (m_state == EState::kChosen) {
    stage->ChoiceMade();
  } else {
    stage->ChoiceEnded();
  }
  m_context->RemoveMessageListener(this);
  m_context->SetRunning(true);
}

void CSelectAction::Poll(unsigned) {
  switch (m_state) {
    case EState::kBegun:
      // Each choice is sent OnSelect_Begin before one is focused, and OnMessage ignores input
      // until the state changes below.
      for (const CSelectChoice& choice : m_choices) Send(choice.name, "OnSelect_Begin");
      FocusAtCursor();
      m_state = EState::kChoosing;
      return;
    case EState::kChosen: m_context->EndWait(); return;
    default: return;
  }
}

void CSelectAction::Send(const std::string& choice, const char* message) {
  CDecor* root = m_context->GetRootDecor();
  if (root != nullptr) root->SendMessageTo(choice, NamedMessage(message));
}

std::string CSelectAction::HitTest(int x, int y) const {
  CStageShell* shell = Shell();
  if (shell != nullptr && shell->IsKeyOperation()) return std::string();
  CDecor* root = m_context->GetRootDecor();
  std::string path;
  if (root == nullptr || !root->HitTestPath(x, y, CTransform2D(), false, path) || path.empty())
    return std::string();
  const CSelectChoice* best = nullptr;
  for (const CSelectChoice& choice : m_choices) {
    if (!IsPathPrefix(choice.name, path)) continue;
    // Several choices may contain the hit decor, one inside another; the longest matching name is
    // the innermost. On equal length the earlier choice stays.
    if (best == nullptr || choice.name.size() > best->name.size()) best = &choice;
  }
  return best != nullptr ? best->name : std::string();
}

void CSelectAction::FocusAtCursor() {
  CStageShell* shell = Shell();
  if (shell == nullptr) return;
  int x = 0;
  int y = 0;
  shell->GetCursorStagePos(x, y);
  // When the pointer is on no choice, the empty name clears the focus.
  Focus(HitTest(x, y));
}

void CSelectAction::Focus(const std::string& name) {
  // Keeps mouse moves within one choice from sending the focus messages again.
  if (name == m_focused) return;
  if (!m_focused.empty()) Send(m_focused, "OnSelect_UnFocus");
  if (!name.empty()) Send(name, "OnSelect_Focus");
  m_focused = name;
}

void CSelectAction::FocusNext() { FocusCycle(1); }

void CSelectAction::FocusPrevious() { FocusCycle(-1); }

void CSelectAction::FocusCycle(int step) {
  if (m_choices.empty()) return;
  // With nothing focused, both directions start at the first choice.
  if (m_focused.empty()) {
    Focus(m_choices.front().name);
    return;
  }
  const CSelectChoice* current = FindChoice(m_focused);
  if (current == nullptr) return;
  const auto count = static_cast<std::ptrdiff_t>(m_choices.size());
  // Adding count keeps the sum from going negative: a step back from index 0 of 3 gives 2, and a
  // step forward from 2 gives 3 % 3 = 0.
  const std::ptrdiff_t index = (current - m_choices.data() + step + count) % count;
  Focus(m_choices[static_cast<size_t>(index)].name);
}

// The focused choice's decor must be one present decor to measure from; otherwise the move does
// nothing (a choice named with "*", or one whose decor went away).
void CSelectAction::FocusDirection(double angle) {
  if (m_state != EState::kChoosing) return;
  CDecor* root = m_context->GetRootDecor();
  if (root == nullptr) return;
  if (m_focused.empty()) {
    // Without a focus there is no point to measure from, so the first choice with a present decor
    // takes it, whatever the angle.
    for (const CSelectChoice& choice : m_choices) {
      if (root->ExistsPath(choice.name)) {
        Focus(choice.name);
        return;
      }
    }
    return;
  }
  if (FindChoice(m_focused) == nullptr || !HasPosition(*root, m_focused)) return;
  double fx = 0.0;
  double fy = 0.0;
  root->GetPathPosition(m_focused, fx, fy);
  uint32_t bestScore = kNoScore;
  double bestDistance = static_cast<double>(kNoScore);
  const CSelectChoice* best = nullptr;
  for (const CSelectChoice& choice : m_choices) {
    if (choice.name == m_focused || !HasPosition(*root, choice.name)) continue;
    double cx = 0.0;
    double cy = 0.0;
    root->GetPathPosition(choice.name, cx, cy);
    const double dx = cx - fx;
    const double dy = cy - fy;
    const double gap = AngleFrom(angle, dx, dy);
    // Only candidates less than 90 degrees off count; the negated test skips a NaN too.
    if (!(gap < 90.0)) continue;
    const double distance = std::hypot(dx, dy);
    const uint32_t score = DirectionScore(gap, distance);
    // The lower score wins, and on equal scores the nearer. The kept distance is cut to whole
    // pixels, so after 10.7 a tie at 10.2 is compared with 10 and does not replace it.
    if (score < bestScore || (score == bestScore && distance < bestDistance)) {
      best = &choice;
      bestScore = score;
      bestDistance = std::trunc(distance);
    }
  }
  if (best != nullptr) Focus(best->name);
}

bool CSelectAction::Select() {
  if (m_state != EState::kChoosing) return false;
  const CSelectChoice* chosen = FindChoice(m_focused);
  if (chosen == nullptr) return false;
  // The thread already points past the select action, from where the offsets count.
  m_context->GetScriptThread()->JumpRelative(chosen->offset);
  // Set before the messages go out, so a further Select during them is refused.
  m_state = EState::kChosen;
  for (const CSelectChoice& choice : m_choices) {
    if (choice.name != m_focused) Send(choice.name, "OnSelect_UnSelect");
  }
  Send(m_focused, "OnSelect_Select");
  return true;
}

bool CSelectAction::SelectByName(const std::string& name) {
  if (name.empty()) return false;
  // Set directly, without the messages of Focus, so a click sends only those of Select.
  m_focused = name;
  return Select();
}

int CSelectAction::OnKey(int virtualKey) {
  // Tab answers 1, the arrows 0 even when they move the focus. Both are tested before the select
  // keys, so neither can choose.
  if (virtualKey == platform::VK_TAB) {
    CStageShell* shell = Shell();
    if (shell != nullptr && shell->IsVirtualKeyDown(platform::VK_SHIFT)) {
      FocusPrevious();
    } else {
      FocusNext();
    }
    return 1;
  }
  for (const CArrowKey& arrow : kArrowKeys) {
    if (arrow.virtualKey == virtualKey) {
      FocusDirection(arrow.angle);
      return 0;
    }
  }
  if (!m_context->IsSelectKey(virtualKey)) return 0;
  return Select() ? 1 : 0;
}

int CSelectAction::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                             platform::LPARAM lParam) {
  if (m_state != EState::kChoosing) return 0;
  // The coordinates are read as signed words, since a pointer left of or above the origin gives
  // negative ones.
  const auto point = static_cast<platform::WPARAM>(lParam);
  const int x = platform::SignedLoWord(point);
  const int y = platform::SignedHiWord(point);
  switch (message) {
    case platform::WM_ACTIVATE: {
      const uint32_t state = platform::LoWord(wParam);
      // A non-zero high word means a minimised window, which counts as inactive even when the low
      // word says active.
      m_windowActive = platform::HiWord(wParam) == 0 &&
                       (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE);
      if (m_windowActive) FocusAtCursor();
      return 0;
    }
    case platform::WM_MOUSEMOVE: {
      CStageShell* shell = Shell();
      if (shell == nullptr || shell->IsApplicationActive() || !shell->IsAutoPause())
        FocusAtCursor();
      return 0;
    }
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_MBUTTONDOWN:
      if (!IsInputAllowed() || !m_context->IsSelectMessage(static_cast<int>(message))) return 0;
      return SelectByName(HitTest(x, y)) ? 1 : 0;
    case platform::WM_MOUSEWHEEL: {
      // The remainder passes from one wheel message to the next; a message that makes no whole
      // notch does nothing. Only the sign counts afterwards: positive notches are asked about as
      // -1, negative ones as 1.
      const int notches = WheelDeltaToNotches(platform::SignedHiWord(wParam), m_wheelRemainder);
      if (notches == 0 || !m_context->IsSelectMessage(notches > 0 ? -1 : 1)) return 0;
      // The wheel reports the pointer on the screen, unlike the other mouse messages.
      int px = x;
      int py = y;
      if (CStageShell* shell = Shell()) shell->ScreenToPicture(px, py);
      return SelectByName(HitTest(px, py)) ? 1 : 0;
    }
    case platform::WM_KEY_PRESSED:
    case platform::WM_KEY_REPEATED:
      if (!IsInputAllowed()) return 0;
      return OnKey(static_cast<int>(wParam));
    default: return 0;
  }
}
