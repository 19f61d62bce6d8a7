/*
 * Builds a push button whose state pictures are children that stay visible and change only in
 * opacity. Start creates them, and the state hooks inherited from the button template start tweens
 * on them by name before handing on to CButton, which raises the script event. PressEffects is
 * shared by the first press and its repeats, so the order goes out before "OnButton_Down" or
 * "OnButton_Press" is raised.
 */
#include "decor/library/controls/button_ex.h"

#include "decor/core/decor_kind.h"
#include "decor/core/decor_path.h"
#include "decor/core/stage_services.h"
#include "decor/library/image.h"
#include "decor/library/opaque_action.h"
#include "platform/audio_device.h"
#include "script/values/variant.h"

const std::string kButtonExNormal = "Normal";
const std::string kButtonExHighlight = "Highlight";
const std::string kButtonExDown = "Down";
const std::string kButtonExInvalid = "Invalid";

namespace {

// Every ButtonEx clicks on this channel of the SYSTEM group, so a new click replaces the last.
constexpr int kClickChannel = 0;

}  // namespace

CButtonEx::CButtonEx(int x, int y, int orderKey, const CFilePath& scriptFile,
                     const CCommandValue& classCommand, bool tabValid, int tabIndex,
                     const CCommandValue& order, const CButtonExLooks& looks,
                     const std::string& target, int pressBegin, int pressCycle)
    : CButton(x, y, orderKey, scriptFile, classCommand, tabValid, tabIndex, pressBegin, pressCycle),
      m_looks(looks),
      m_target(target),
      m_order(order) {}

CButtonEx::CButtonEx(const CButtonEx& other)
    : CButton(other),
      m_looks(other.m_looks),
      m_target(other.m_target),
      m_targetKind(other.m_targetKind),
      m_order(other.m_order) {}

CDecor* CButtonEx::Clone() const { return new CButtonEx(*this); }

int CButtonEx::GetKind() const { return kDecorButtonEx; }

void CButtonEx::Start() {
  CButton::Start();
  // The rows hold references, so the address comparison below can pick out the "Normal" row. With
  // copied strings no address would match and all pictures would start at opacity 0.
  const struct {
    const CFilePath& path;
    const std::string& name;
  } states[] = {{m_looks.normal, kButtonExNormal},
                {m_looks.focus, kButtonExHighlight},
                {m_looks.down, kButtonExDown},
                {m_looks.invalid, kButtonExInvalid}};
  for (const auto& state : states) {
    // A state without a path gets no child, and later fades on its name have nothing to act on.
    if (state.path.GetRawName().empty()) continue;
    auto* picture = new CImageBase(0, 0, 0, state.path, kBlendNormal, kSamplingNearest);
    AddChild(state.name, picture);
    picture->Start();
    picture->SetVisible(true, false);
    // Equal order keys keep insertion order: the later states lie over "Normal".
    picture->SetOpacity(&state.name == &kButtonExNormal ? 1.0 : 0.0);
  }
}

void CButtonEx::Fade(const std::string& child, unsigned timeMs, double opacity, EaseFunction ease) {
  COpaqueAction action(timeMs, opacity, false, ease);
  RunActionOn(child, action);
}

void CButtonEx::OnFocus() {
  Fade(kButtonExDown, 200, 0.0);
  Fade(kButtonExHighlight, 100, 1.0);
  CButton::OnFocus();
}

void CButtonEx::OnUnFocus() {
  Fade(kButtonExDown, 200, 0.0);
  Fade(kButtonExHighlight, 200, 0.0);
  CButton::OnUnFocus();
}

void CButtonEx::OnDown() {
  PressEffects();
  CButton::OnDown();
}

void CButtonEx::OnPress() {
  PressEffects();
  CButton::OnPress();
}

// Unlike a press, this leaves "Down" fully shown: no fade follows until OnPressRelease.
void CButtonEx::OnPressLock() {
  Fade(kButtonExDown, 0, 1.0);
  Fade(kButtonExHighlight, 0, 0.0);
  CButton::OnPressLock();
}

void CButtonEx::OnPressRelease() {
  Fade(kButtonExDown, 200, 0.0);
  CButton::OnPressRelease();
}

// Disable has already raised "OnButton_Disable" by now, so here the script handler comes before
// the fades.
void CButtonEx::OnDisabled() {
  Fade(kButtonExDown, 200, 0.0);
  Fade(kButtonExHighlight, 200, 0.0);
  Fade(kButtonExInvalid, 200, 1.0);
  CButton::OnDisabled();
}

void CButtonEx::OnEnable() {
  Fade(kButtonExInvalid, 200, 0.0);
  CButton::OnEnable();
}

void CButtonEx::PressEffects() {
  CExecutionContext* context = GetContext();
  if (platform::SoundDeviceAvailable() && !m_looks.sound.GetRawName().empty() &&
      context != nullptr) {
    if (CStageSound* sound = context->GetSoundSystem()) {
      sound->LoadChannel(kSoundGroupSystem, kClickChannel, m_looks.sound);
      CSoundPlayParams params;
      params.channel = kClickChannel;
      sound->Play(kSoundGroupSystem, params);
    }
  }
  Fade(kButtonExDown, 0, 1.0);
  // A press can come from a message while the button is unfocused, so the highlight is set to
  // match the focus instead of being assumed on.
  Fade(kButtonExHighlight, 0, IsFocused() ? 1.0 : 0.0);
  // Replaces the 0 ms action above, which has already completed.
  Fade(kButtonExDown, 500, 0.0, easing::Acc4);
  // Without an order the click and the flash have still happened; only the sending is skipped.
  if (m_order.GetName().empty()) return;
  CVariant message;
  message.SetCommand(m_order);
  if (!m_target.empty()) {
    // The button is a script context of its own: the anchor is found from its parent up.
    CDecor* from = GetParent() != nullptr ? GetParent() : this;
    // The kind picks the anchor, and the pattern is then matched from there; with no anchor the
    // order is dropped.
    if (CDecor* anchor = ResolveTargetDecor(from, m_targetKind))
      anchor->SendMessageTo(m_target, message);
  } else if (context != nullptr) {
    context->RaiseEvent(m_order);
  }
}
