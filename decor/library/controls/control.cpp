#include "decor/library/controls/control.h"

#include "decor/core/decor_path.h"
#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "decor/core/wheel_notches.h"
#include "platform/window_messages.h"
#include "script/values/variant.h"

CVariant NamedMessage(const char* name) {
  CVariant message;
  message.SetCommand(CCommandValue(name));
  return message;
}

bool TakeLockMessage(CObjectBase& object, const std::string& name) {
  if (name == "#Lock") {
    object.LockInput();
  } else if (name == "#Unlock") {
    object.UnlockInput();
  }
  return name == "#Lock" || name == "#Unlock" || object.IsInputLocked();
}

bool TakeHoverRetest(CDecor& decor, bool& pending) {
  if (!pending) return false;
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

int HoverState(CDecor& decor) {
  CStage* stage = decor.GetStage();
  CStageShell* shell = ShellForPointerTest(decor);
  if (stage == nullptr || shell == nullptr || shell->IsMouseCaptured()) return -1;
  return IsPathPrefix(decor.GetFullPath(), stage->GetHoverPath()) ? 1 : 0;
}

int WheelPress(CDecor& decor, platform::WPARAM wParam, platform::LPARAM lParam, int& remainder,
               int& x, int& y) {
  const int notches = WheelDeltaToNotches(platform::SignedHiWord(wParam), remainder);
  if (notches == 0) return 0;
  const auto point = static_cast<platform::WPARAM>(lParam);
  x = platform::SignedLoWord(point);
  y = platform::SignedHiWord(point);
  if (CStageShell* shell = FindStageShell(decor)) shell->ScreenToPicture(x, y);
  return notches > 0 ? -1 : 1;
}

bool IsHitAt(CDecor& decor, int x, int y) {
  std::string hit;
  return HitPathAt(decor, x, y, hit) && IsPathPrefix(decor.GetFullPath(), hit);
}

CControl::CControl(int x, int y, int orderKey, const CFilePath& scriptFile,
                   const CCommandValue& classCommand, bool tabValid, int tabIndex)
    : CObject(x, y, orderKey, scriptFile, classCommand),
      m_tabValid(tabValid),
      m_tabIndex(tabValid ? tabIndex : 0) {}

CControl::CControl(const CControl& other)
    : CObject(other),
      m_groups(other.m_groups),
      m_tabValid(other.m_tabValid),
      m_tabIndex(other.m_tabIndex),
      m_keyLeft(other.m_keyLeft),
      m_keyRight(other.m_keyRight),
      m_keyUp(other.m_keyUp),
      m_keyDown(other.m_keyDown),
      m_keyTargetKind(other.m_keyTargetKind),
      m_groupInactive(other.m_groupInactive) {}

CControl::~CControl() {
  if (IsStarted()) Unregister();
}

int CControl::GetKind() const { return kDecorControl; }

void CControl::SetKeyNeighbours(const std::string& left, const std::string& right,
                                const std::string& up, const std::string& down) {
  m_keyLeft = left;
  m_keyRight = right;
  m_keyUp = up;
  m_keyDown = down;
}

void CControl::JoinGroupIndex(CControlGroupIndex& index) {
  if (m_groups.empty()) {
    index.AddControl(&m_groupMember);
  } else {
    index.JoinGroups(m_groups, &m_groupMember);
  }
}

void CControl::LeaveGroupIndex(CControlGroupIndex& index) {
  if (m_groups.empty()) {
    index.RemoveControl(&m_groupMember);
  } else {
    index.LeaveGroups(m_groups, &m_groupMember);
  }
}

void CControl::SetGroups(const std::string& names) {
  CControlGroupIndex* index =
      IsStarted() && GetContext() != nullptr ? GetContext()->GetControlGroupIndex() : nullptr;
  if (index != nullptr) LeaveGroupIndex(*index);
  m_groups = names;
  if (index != nullptr) JoinGroupIndex(*index);
}

CFocusNavigator* CControl::GetNavigator() {
  return GetContext() != nullptr ? GetContext()->GetFocusNavigator() : nullptr;
}

void CControl::Register() {
  CExecutionContext* context = GetContext();
  if (context == nullptr) return;
  if (CFocusNavigator* navigator = context->GetFocusNavigator()) navigator->AddControl(this);
  if (CControlGroupIndex* index = context->GetControlGroupIndex()) JoinGroupIndex(*index);
}

void CControl::Unregister() {
  CExecutionContext* context = GetContext();
  if (context == nullptr) return;
  if (CFocusNavigator* navigator = context->GetFocusNavigator()) navigator->RemoveControl(this);
  if (CControlGroupIndex* index = context->GetControlGroupIndex()) LeaveGroupIndex(*index);
}

void CControl::Start() {
  CObject::Start();
  Register();
}

void CControl::Stop() {
  Unregister();
  CObject::Stop();
}

void CControl::ReleaseActions() {
  if (IsStarted()) Unregister();
  CObject::ReleaseActions();
}

void CControl::Link() {
  CObject::Link();
  Register();
}

void CControl::Unlink() {
  Unregister();
  CObject::Unlink();
}

bool CControl::CanFocus() {
  return m_tabValid && IsEffectivelyVisible() && !IsInputLocked() && !m_groupInactive;
}

void CControl::GetFocusPosition(double& x, double& y) {
  CPoint2 position;
  GetGlobalPosition(position);
  x = position.x;
  y = position.y;
}

bool CControl::FocusNeighbour(CFocusNavigator& navigator, int virtualKey) {
  const std::string* name = nullptr;
  double angle = 0.0;
  switch (virtualKey) {
    case platform::VK_LEFT:
      name = &m_keyLeft;
      angle = CFocusNavigator::kAngleLeft;
      break;
    case platform::VK_UP:
      name = &m_keyUp;
      angle = CFocusNavigator::kAngleUp;
      break;
    case platform::VK_RIGHT:
      name = &m_keyRight;
      angle = CFocusNavigator::kAngleRight;
      break;
    case platform::VK_DOWN:
      name = &m_keyDown;
      angle = CFocusNavigator::kAngleDown;
      break;
    default: return false;
  }
  if (name->empty()) return false;
  // The names are anchored at the nearest script context above the control, not the control
  // itself (which is a script context of its own).
  CDecor* anchor =
      GetParent() != nullptr ? ResolveTargetDecor(GetParent(), m_keyTargetKind) : nullptr;
  navigator.SetFocus(anchor, *name, angle);
  return true;
}
