/*
 * Helpers the controls share for reading messages, finding the stage shell and testing the
 * pointer, together with the 2D control's instantiation. Pointer tests compare decor paths: a
 * control counts as hit when its full path is a prefix of the path found, so its children count
 * too. HoverState relies on the stage's stored hover path, while IsHitAt runs a new hit test from
 * the root decor.
 */
#include "decor/library/controls/control.h"

#include "decor/core/decor_kind.h"
#include "decor/core/script_object_impl.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/core/wheel_notches.h"
#include "decor/library/controls/control_impl.h"
#include "platform/window_messages.h"
#include "script/values/variant.h"

CVariant NamedMessage(const char* name) {
  CVariant message;
  message.SetCommand(CCommandValue(name));
  return message;
}

bool TakeHoverRetest(CDecor& decor, bool& pending) {
  if (!pending) return false;
  // Cleared even when the keyboard is in use, so that retest is lost until something asks again.
  pending = false;
  CStageShell* shell = FindStageShell(decor);
  return shell == nullptr || !shell->IsKeyOperation();
}

std::string MessageName(const CVariant& message) {
  if (message.GetKind() == kKindCommand) return message.GetCommand()->GetName();
  if (message.GetKind() == kKindString) return message.GetString();
  return std::string();
}

bool HitPathAt(CDecor& decor, int x, int y, std::string& path) {
  CStage* stage = decor.GetStage();
  return stage != nullptr && stage->GetRootDecor()->HitTestPath(x, y, CTransform2D(), false, path);
}

// Null when the decor has no stage or the stage no manager; callers must check.
CStageShell* FindStageShell(CDecor& decor) {
  CStage* stage = decor.GetStage();
  CStageManager* manager = stage != nullptr ? stage->GetManager() : nullptr;
  return manager != nullptr ? &manager->GetShell() : nullptr;
}

CStageShell* ShellForPointerTest(CDecor& decor) {
  CStageShell* shell = FindStageShell(decor);
  if (shell == nullptr) return nullptr;
  if (!shell->IsApplicationActive() && shell->IsAutoPause()) return nullptr;
  if (shell->IsCursorHidden()) return nullptr;
  return shell;
}

// -1 means undecided, such as during a capture, as opposed to 0 for not hovered.
int HoverState(CDecor& decor) {
  CStage* stage = decor.GetStage();
  CStageShell* shell = ShellForPointerTest(decor);
  if (stage == nullptr || shell == nullptr || shell->IsMouseCaptured()) return -1;
  return IsPathPrefix(decor.GetFullPath(), stage->GetHoverPath()) ? 1 : 0;
}

int WheelPress(CDecor& decor, platform::WPARAM wParam, platform::LPARAM lParam, int& remainder,
               int& x, int& y) {
  // Travel short of a notch stays in remainder for the next message; x and y are then left
  // untouched.
  const int notches = WheelDeltaToNotches(platform::SignedHiWord(wParam), remainder);
  if (notches == 0) return 0;
  const auto point = static_cast<platform::WPARAM>(lParam);
  x = platform::SignedLoWord(point);
  y = platform::SignedHiWord(point);
  // Wheel messages carry screen coordinates, unlike button messages, so they are converted before
  // a hit test.
  if (CStageShell* shell = FindStageShell(decor)) shell->ScreenToPicture(x, y);
  // Several notches in one message make a single press: 3 gives -1, -2 gives 1.
  return notches > 0 ? -1 : 1;
}

bool IsHitAt(CDecor& decor, int x, int y) {
  std::string hit;
  return HitPathAt(decor, x, y, hit) && IsPathPrefix(decor.GetFullPath(), hit);
}

template class CControlOn<CObject>;

int CControl::GetKind() const { return kDecorControl; }

void CControl::GetFocusPosition(double& x, double& y) {
  CPoint2 position;
  GetGlobalPosition(position);
  x = position.x;
  y = position.y;
}
