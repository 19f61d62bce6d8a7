#pragma once
// The show and hide motions, in a decor's Effect channel. CEnterAction shows a decor and plays an
// appearing motion; CExitAction plays a disappearing one and hides the decor at its end. The
// motion is a named preset computed each frame as the decor's extra transform: a scale about the
// centre of its picture (or, for the shake presets, a small offset) with an opacity factor. The
// decor's own position, scale, angle and opacity are left alone.
//
// An Enter on a decor that is already shown (and not leaving) does nothing; an Exit on a hidden
// decor only hides it. "Instant" takes no time whatever is given.

#include <cstdint>
#include <memory>
#include <string>

#include "decor/core/action.h"
#include "foundation/easing.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;
class CTransform2D;

inline constexpr int kKindEnterAction = 40015;
inline constexpr int kKindExitAction = 40016;
// The preset that shows or hides the decor at once, in both numberings.
inline constexpr int kPresetInstant = 1;

class CEnterExitActionBase : public CAction {
 public:
  // group: the decor's descendants are shown or hidden too.
  CEnterExitActionBase(unsigned timeMs, int preset, bool group, EaseFunction ease);

  int GetCategory() const final { return kCategoryShowHidePreset; }
  void Serialize(CSerialStream&) override {}
  bool IsRunning() const override { return m_active && m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_active ? m_tween.GetRemaining() : 0; }

  // The Enter curve of the preset at the current progress, into a transform that starts as the
  // identity with opacity 1.
  void ComputePresetTransform(CTransform2D& out) const;

 protected:
  // Takes the decor's size and origin and switches its extra transform on.
  void Prepare(CDecor& decor);
  // The transform that scales by (sx, sy) about the picture's centre, with opacity alpha.
  void ScaleAboutCentre(CTransform2D& out, double sx, double sy, double alpha) const;

  int m_preset;
  CTween m_tween;
  bool m_group;
  bool m_active = false;
  int m_width = 0;
  int m_height = 0;
  double m_originX = 0.0;
  double m_originY = 0.0;
  // Varies the shake jitter between actions; copies keep it, so a replay repeats the jitter.
  std::uint32_t m_jitterKey;
};

class CEnterAction : public CEnterExitActionBase {
 public:
  using CEnterExitActionBase::CEnterExitActionBase;

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindEnterAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CEnterAction>(*this);
  }
  // Shows the decor; refuses (false) when it was shown already and not leaving.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
};

class CExitAction : public CEnterExitActionBase {
 public:
  using CEnterExitActionBase::CEnterExitActionBase;

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindExitAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CExitAction>(*this);
  }
  // Marks the decor as leaving; on a hidden decor, hides it (and its descendants with group)
  // and refuses.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  // An Exit ended before its time (replaced or released) takes the leaving mark away, so the
  // decor counts as shown again.
  void End(CDecor& decor) override;
  // The Exit curve of the preset at the current progress.
  void ComputeExitTransform(CTransform2D& out) const;
};

// The preset number of an Enter name, 0 for a name without one.
int ParseMotionPreset(const std::string& name);
// The preset number of an Exit name, 0 for a name without one.
int ParseExitPreset(const std::string& name);

// The Enter and Exit commands: "to", "time" (500), "step", "effect" ("Instant"), "subject"
// ("Unit" or "Group").
void CompileEnterCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
void CompileExitCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
