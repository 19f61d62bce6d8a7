#pragma once
// Sound actions: what a sound command does to each channel its spec selects. Immediate actions
// (play, stop, pause, resume, flow, load, preload, clear) change the channel at once and are
// applied from the command's carrier without copying; the volume, pan and frequency tweens are
// cloned into the channel, which steps them every frame.

#include <memory>

#include "foundation/easing.h"
#include "foundation/file_path.h"
#include "script/compiler/instruction.h"

class CSoundChannel;

// Kind ids of the sound actions.
constexpr int kKindSoundPlay = 20000;
constexpr int kKindSoundStop = 20001;
constexpr int kKindSoundPause = 20002;
constexpr int kKindSoundResume = 20003;
constexpr int kKindSoundVolume = 20004;
constexpr int kKindSoundPan = 20005;
constexpr int kKindSoundFrequency = 20006;
constexpr int kKindSoundFlow = 20007;
constexpr int kKindSoundLoad = 20008;
constexpr int kKindSoundClear = 20010;
constexpr int kKindSoundPreload = 20011;

// Categories of the sound actions.
constexpr int kCategorySoundImmediate = 17;
constexpr int kCategorySoundVolume = 18;
constexpr int kCategorySoundPan = 19;
constexpr int kCategorySoundFrequency = 20;

// Mode numbers of the commands' words (the word's place in its list, from 1).
constexpr int kFlowOnce = 1;
constexpr int kFlowRepeat = 2;
constexpr int kFlowAuto = 3;  // loops exactly on BGM channels
constexpr int kPlayReplay = 1;
constexpr int kPlayContinue = 2;
constexpr int kPlayAuto = 3;  // leaves a started BGM channel alone, restarts the others
constexpr int kLoadReload = 1;
constexpr int kLoadContinue = 2;
constexpr int kLoadAuto = 3;  // skips when a BGM channel already holds the path
constexpr int kBufferStatic = 1;
constexpr int kBufferStream = 2;
constexpr int kBufferAuto = 3;

class CSoundAction : public CInstructionRoot {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const final { return CloneAction(); }
  void Serialize(CSerialStream&) override {}
  virtual std::unique_ptr<CSoundAction> CloneAction() const = 0;
};

class CSoundImmediateAction : public CSoundAction {
 public:
  int GetCategory() const final { return kCategorySoundImmediate; }
  virtual void Apply(CSoundChannel& channel) = 0;
  // A prepared channel to put in place of the one just applied to (its group does so after
  // Apply returns); null for every action but a preload holding one.
  virtual std::unique_ptr<CSoundChannel> TakeReplacement();
};

class CSoundPlayAction final : public CSoundImmediateAction {
 public:
  // Volume 0..1, pan -1..1 and ratio 0..1 are clamped.
  CSoundPlayAction(double volume, double pan, double ratio, int flow, int overlap, bool sync);
  int GetKind() const override { return kKindSoundPlay; }
  std::unique_ptr<CSoundAction> CloneAction() const override;
  void Apply(CSoundChannel& channel) override;

 private:
  double m_volume;
  double m_pan;
  double m_ratio;
  int m_flow;
  int m_overlap;
  bool m_sync;
};

// Stop, pause, resume and clear: no fields. A clear never reaches a channel (its group removes
// the channel instead).
template <int Kind>
class CSoundChannelAction final : public CSoundImmediateAction {
 public:
  int GetKind() const override { return Kind; }
  std::unique_ptr<CSoundAction> CloneAction() const override {
    return std::make_unique<CSoundChannelAction>();
  }
  void Apply(CSoundChannel& channel) override;
};
using CSoundStopAction = CSoundChannelAction<kKindSoundStop>;
using CSoundPauseAction = CSoundChannelAction<kKindSoundPause>;
using CSoundResumeAction = CSoundChannelAction<kKindSoundResume>;
using CSoundClearAction = CSoundChannelAction<kKindSoundClear>;
template <>
void CSoundStopAction::Apply(CSoundChannel& channel);
template <>
void CSoundPauseAction::Apply(CSoundChannel& channel);
template <>
void CSoundResumeAction::Apply(CSoundChannel& channel);
template <>
void CSoundClearAction::Apply(CSoundChannel& channel);

class CSoundFlowAction final : public CSoundImmediateAction {
 public:
  explicit CSoundFlowAction(int flow) : m_flow(flow) {}
  int GetKind() const override { return kKindSoundFlow; }
  std::unique_ptr<CSoundAction> CloneAction() const override;
  void Apply(CSoundChannel& channel) override;

 private:
  int m_flow;
};

class CSoundLoadAction final : public CSoundImmediateAction {
 public:
  CSoundLoadAction(const CFilePath& path, int overlap, int buffer);
  int GetKind() const override { return kKindSoundLoad; }
  std::unique_ptr<CSoundAction> CloneAction() const override;
  void Apply(CSoundChannel& channel) override;

  const CFilePath& GetPath() const { return m_path; }
  int GetOverlap() const { return m_overlap; }
  int GetBuffer() const { return m_buffer; }

 private:
  CFilePath m_path;
  int m_overlap;
  int m_buffer;
};

// The load of a "ready" block: Prepare loads the sound into a channel of its own ahead of time,
// and the first Apply hands that channel over in place of the target. Without a prepared
// channel (never prepared, already handed over, or a clone) Apply loads as SoundLoad does.
class CSoundPreloadAction final : public CSoundImmediateAction {
 public:
  CSoundPreloadAction(const CFilePath& path, int overlap);
  ~CSoundPreloadAction() override;
  int GetKind() const override { return kKindSoundPreload; }
  // The clone holds no prepared channel: one channel has one owner.
  std::unique_ptr<CSoundAction> CloneAction() const override;
  void Apply(CSoundChannel& channel) override;
  std::unique_ptr<CSoundChannel> TakeReplacement() override;
  // Loads the prepared channel. 0.
  int Prepare();

  bool HasPreparedChannel() const { return m_prepared != nullptr; }

 private:
  CFilePath m_path;
  int m_overlap;
  std::unique_ptr<CSoundChannel> m_prepared;
  // Apply found the prepared channel: the group takes it next.
  bool m_handOver = false;
};

// The volume, pan and frequency fades: from the channel's value when begun to the target (or
// the value plus the target when relative) over the time, on the easing curve.
class CSoundTweenAction : public CSoundAction {
 public:
  CSoundTweenAction(double target, bool relative, unsigned timeMs, EaseFunction ease);
  void Begin(CSoundChannel& channel);
  // True while running.
  bool Step(CSoundChannel& channel, int elapsedMs);
  int GetRestTime() const { return static_cast<int>(m_tween.GetRemaining()); }

 protected:
  // The channel's value this tween moves, and how it is set.
  virtual double Read(const CSoundChannel& channel) const = 0;
  virtual void Write(CSoundChannel& channel, double value) const = 0;
  virtual double Lowest() const { return 0.0; }

 private:
  double m_target;
  bool m_relative;
  double m_start = 0.0;
  double m_end = 0.0;
  CTween m_tween;
};

class CSoundVolumeAction final : public CSoundTweenAction {
 public:
  using CSoundTweenAction::CSoundTweenAction;
  int GetCategory() const override { return kCategorySoundVolume; }
  int GetKind() const override { return kKindSoundVolume; }
  std::unique_ptr<CSoundAction> CloneAction() const override {
    return std::make_unique<CSoundVolumeAction>(*this);
  }

 private:
  double Read(const CSoundChannel& channel) const override;
  void Write(CSoundChannel& channel, double value) const override;
};

class CSoundPanAction final : public CSoundTweenAction {
 public:
  using CSoundTweenAction::CSoundTweenAction;
  int GetCategory() const override { return kCategorySoundPan; }
  int GetKind() const override { return kKindSoundPan; }
  std::unique_ptr<CSoundAction> CloneAction() const override {
    return std::make_unique<CSoundPanAction>(*this);
  }

 private:
  double Read(const CSoundChannel& channel) const override;
  void Write(CSoundChannel& channel, double value) const override;
  double Lowest() const override { return -1.0; }
};

class CSoundFrequencyAction final : public CSoundTweenAction {
 public:
  using CSoundTweenAction::CSoundTweenAction;
  int GetCategory() const override { return kCategorySoundFrequency; }
  int GetKind() const override { return kKindSoundFrequency; }
  std::unique_ptr<CSoundAction> CloneAction() const override {
    return std::make_unique<CSoundFrequencyAction>(*this);
  }

 private:
  double Read(const CSoundChannel& channel) const override;
  void Write(CSoundChannel& channel, double value) const override;
};
