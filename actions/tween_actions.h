#pragma once
// The tween actions besides the opacity one: scale (Zoom channel), angle (Rotate channel),
// colour (Effect channel, taken only by decors that own a colour) and tempo (Tempo channel).
// Each reads the decor's value when it begins, works out the end from its target and writes the
// eased value between them at every step; one of 0 ms sets the end value within the command.
//
// The Zoom, Rotate, Opaque, Color and Tempo commands build them; the Create commands build Zoom,
// Rotate and Tempo actions for a new decor's initial scale, angle and tempo.

#include <cstdint>
#include <memory>

#include "decor/core/action.h"
#include "foundation/easing.h"
#include "script/values/variant.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

inline constexpr int kKindZoomAction = 40009;
inline constexpr int kKindRotateAction = 40010;
inline constexpr int kKindTempoAction = 40020;
inline constexpr int kKindColorAction = 40023;

// The scale tween. A target is a width (int or float, pixels of the unscaled content), a percent
// of the scale, or "Intact"; both axes share one tween.
class CZoomAction : public CAction {
 public:
  // The targets are copied. A null easing is linear.
  CZoomAction(unsigned timeMs, const CVariant& x, const CVariant& y, bool relativeX, bool relativeY,
              EaseFunction ease);

  // The compile-time checks of a target, as the Create commands make them.
  static void CheckTargetX(const CVariant& value);
  static void CheckTargetY(const CVariant& value);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryScale; }
  int GetKind() const override { return kKindZoomAction; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CZoomAction>(*this);
  }
  // A target of another kind, or a word other than "Intact", is an internal error. A width
  // target on an axis of size 0 keeps that axis.
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

  double GetEndX() const { return m_endX; }
  double GetEndY() const { return m_endY; }

 private:
  // What every step reads first, the targets only Begin reads after.
  CTween m_tween;
  double m_startX = 0.0;
  double m_startY = 0.0;
  double m_endX = 0.0;
  double m_endY = 0.0;
  CVariant m_targetX;
  CVariant m_targetY;
  bool m_relativeX;
  bool m_relativeY;
};

// The base of every action of the Rotate channel.
class CRotateActionBase : public CAction {
 public:
  int GetCategory() const final { return kCategoryAngle; }
  void Serialize(CSerialStream&) override {}
};

// The angle tween, in degrees: an int or float adds degrees, a percent turns (100 % a full
// turn), "Intact" keeps the angle. Nothing is reduced modulo 360: 720 turns twice.
class CRotateAction : public CRotateActionBase {
 public:
  CRotateAction(unsigned timeMs, EaseFunction ease, const CVariant& angle, bool relative);

  static void CheckTarget(const CVariant& value);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindRotateAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CRotateAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 private:
  CVariant m_target;
  bool m_relative;
  CTween m_tween;
  double m_start = 0.0;
  double m_end = 0.0;
};

// The colour tween, ARGB channel by channel, rounded to the nearest integer. A decor without a
// colour never takes it. One of 0 ms sets the colour as it begins, since the colour slot drops
// a finished action without stepping it.
class CColorAction : public CAction {
 public:
  CColorAction(unsigned timeMs, std::uint32_t color, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetCategory() const override { return kCategoryColor; }
  int GetKind() const override { return kKindColorAction; }
  void Serialize(CSerialStream&) override {}
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CColorAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 private:
  CTween m_tween;
  std::uint32_t m_target;
  std::uint32_t m_start = 0;
  std::uint32_t m_end = 0;
};

// The base of every action of the Tempo channel, which steps with the frame's own time.
class CTempoActionBase : public CAction {
 public:
  int GetCategory() const final { return kCategoryTempo; }
  void Serialize(CSerialStream&) override {}
};

// The tempo tween: tempo is a factor (1.0 = normal speed), added to the decor's when relative.
class CTempoAction : public CTempoActionBase {
 public:
  CTempoAction(unsigned timeMs, double tempo, bool relative, EaseFunction ease);

  std::unique_ptr<CInstructionRoot> Clone() const override { return CloneAction(); }
  int GetKind() const override { return kKindTempoAction; }
  std::unique_ptr<CAction> CloneAction() const override {
    return std::make_unique<CTempoAction>(*this);
  }
  bool Begin(CDecor& decor) override;
  void Step(CDecor& decor, unsigned elapsedMs) override;
  bool IsRunning() const override { return m_tween.IsRunning(); }
  unsigned GetRestTime() const override { return m_tween.GetRemaining(); }

 private:
  CTween m_tween;
  double m_target;
  bool m_relative;
  double m_start = 0.0;
  double m_end = 0.0;
};

// The commands, each with "to", "time" and "step":
// Zoom: "sx", "sy" ("Intact"), "relative" (a bool for both axes, or "sx" or "sy" for one).
void CompileZoomCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Rotate: "angle" (int 0), "relative".
void CompileRotateCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Opaque: "alpha" (100 %), "relative".
void CompileOpaqueCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Color: "color" (0x00000000), "relative" (accepted, without effect).
void CompileColorCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// Tempo: "tempo" (100 %), "relative".
void CompileTempoCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
