#pragma once
// CButtonEx: a Button that brings its own looks and action. Up to four state pictures ("Normal",
// "Highlight", "Down", "Invalid") are children it fades with opacity tweens as the button
// changes state; a press plays a click on channel 0 of the SYSTEM sound group and sends an
// order, a command value, either as a message to the decors a target pattern names under the
// root of its script context, or with no target to the script context itself. Every hook ends
// with the Button's, so the script hears the same "OnButton_*" events.

#include <string>

#include "decor/library/controls/button.h"
#include "foundation/easing.h"
#include "foundation/file_path.h"
#include "script/values/command_value.h"

// The names of the state pictures.
extern const std::string kButtonExNormal;
extern const std::string kButtonExHighlight;
extern const std::string kButtonExDown;
extern const std::string kButtonExInvalid;

// The pictures of the four states and the click sound; an empty path means none.
struct CButtonExLooks {
  CFilePath normal;
  CFilePath focus;
  CFilePath down;
  CFilePath invalid;
  CFilePath sound;
};

class CButtonEx : public CButton {
 public:
  // order: sent at every press (an empty name sends nothing); target: the pattern of the decors
  // that receive it, "" for the script context.
  CButtonEx(int x, int y, int orderKey, const CFilePath& scriptFile,
            const CCommandValue& classCommand, bool tabValid, int tabIndex,
            const CCommandValue& order, const CButtonExLooks& looks, const std::string& target,
            int pressBegin, int pressCycle);
  // The Button's settings, the paths, the target and the order; the pictures come at Start.
  CButtonEx(const CButtonEx& other);

  const CButtonExLooks& GetLooks() const { return m_looks; }
  const std::string& GetTarget() const { return m_target; }
  const CCommandValue& GetOrder() const { return m_order; }

  CDecor* Clone() const override;
  // The Button's start ("OnButton_Create" first), then the state pictures.
  void Start() override;
  int GetKind() const override;

 protected:
  void OnDisabled() override;
  void OnEnable() override;
  void OnFocus() override;
  void OnUnFocus() override;
  void OnDown() override;
  void OnPress() override;
  void OnPressLock() override;
  void OnPressRelease() override;

 private:
  // An opacity tween of that many milliseconds to the opacity on the named child, if it exists.
  void Fade(const std::string& child, unsigned timeMs, double opacity, EaseFunction ease = nullptr);
  // The click, the "Down" flash and the order: what a press and every repeat do.
  void PressEffects();

  CButtonExLooks m_looks;
  std::string m_target;
  // The anchor of the target pattern: the root of the script context above the button.
  int m_targetKind = 2;
  CCommandValue m_order;
};
