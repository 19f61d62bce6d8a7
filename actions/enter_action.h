#pragma once
// CEnterAction: shows a decor, in its Effect channel. With the preset "Instant" the decor is
// shown within the command; the animated presets ("Fade", "Tap", "Expand", ...) come with the
// rest of the show and hide motions, and until then the Enter command refuses them by name.
// An Enter on a decor that is already shown (and not leaving) does nothing.

#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindEnterAction = 40015;
// The preset that shows the decor at once.
inline constexpr int kPresetInstant = 1;

class CEnterAction : public CAction {
 public:
  // group: the decor's descendants are shown too. "Instant" takes no time whatever is given.
  CEnterAction(unsigned timeMs, int preset, bool group, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryShowHidePreset; }
  int GetKind() const override { return kKindEnterAction; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CEnterAction>(*this);
  }
  // Shows the decor; refuses (false) when it was shown already and not leaving.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_active && m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_active ? m_tween.GetRemaining() : 0; }

 private:
  int m_preset;
  CTween m_tween;
  bool m_group;
  bool m_active = false;
};

// The preset number of an Enter name, 0 for a name without one.
int ParseMotionPreset(const std::string& name);

// The Enter command: "to", "time" (500), "step", "effect" ("Instant"), "subject" ("Unit" or
// "Group").
void CompileEnterCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
