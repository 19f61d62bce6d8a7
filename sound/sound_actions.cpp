/*
 * Applies sound commands to channels and moves a channel's volume, pan or frequency over time. An
 * immediate action does its work in Apply; its caller then asks TakeReplacement whether another
 * channel should take the target's place, which a preload uses to hand over a sound loaded earlier
 * by Prepare. A tween reads its starting value in Begin, so Begin has to come before the first
 * Step. Flow and overlap modes are checked when an action is applied, not when it is built.
 */
#include "sound/sound_actions.h"

#include <algorithm>

#include "foundation/error_dialogs.h"
#include "script/values/script_errors.h"
#include "sound/sound_channel.h"
#include "sound/sound_group.h"

namespace {

// Each kind of failure passes its own file id and line to the error calls, so failures raised
// through the same helper can be told apart.
constexpr int kLoadFileId = 20379;
constexpr int kLineLoadOverlap = 85;
constexpr int kLineLoadApplyReported = 101;
constexpr int kLineLoadApplyFailed = 106;
constexpr int kPlayFileId = 20385;
constexpr int kLinePlayFlow = 102;
constexpr int kLinePlayOverlap = 127;
constexpr int kPreloadFileId = 20387;
constexpr int kLinePreloadOverlap = 70;
constexpr int kLinePreloadApplyReported = 87;
constexpr int kLinePreloadApplyFailed = 92;
constexpr int kLinePrepareReported = 123;
constexpr int kLinePrepareFailed = 128;
constexpr int kFlowFileId = 20391;
constexpr int kLineFlowMode = 73;

bool IsBgm(const CSoundChannel& channel) { return channel.GetGroupKind() == kSoundGroupBGM; }

// Whether a flow mode loops on the channel; a mode outside 1..3 is fatal at (fileId, line).
bool LoopsOn(const CSoundChannel& channel, int flow, int fileId, int line) {
  // The default case returns no value, so this relies on the raise not coming back.
  switch (flow) {
    case kFlowOnce: return false;
    case kFlowRepeat: return true;
    case kFlowAuto: return IsBgm(channel);
    default: RaiseScriptInternalError(fileId, line);
  }
}

// Whether a load of the path is skipped by its overlap mode (Reload, Continue, Auto).
bool SkipsLoad(const CSoundChannel& channel, const CFilePath& path, int overlap, int fileId,
               int line) {
  // With the same path already in the channel, Continue skips on every channel, while Auto skips
  // on a BGM channel and loads again on the others.
  switch (overlap) {
    case kLoadReload: return false;
    case kLoadContinue: return path.Equals(channel.GetPath());
    case kLoadAuto: return IsBgm(channel) && path.Equals(channel.GetPath());
    default: RaiseScriptInternalError(fileId, line);
  }
}

// Loads into the channel; a file that cannot be opened is reported at reportedLine, any other
// failure is fatal at failedLine.
void LoadInto(CSoundChannel& channel, const CFilePath& path, bool forceStatic, int fileId,
              int reportedLine, int failedLine) {
  // The open failure is singled out before the general nonzero test, which would otherwise make it
  // fatal.
  const int result = channel.Load(path, forceStatic);
  if (result == CSoundObject::kLoadFailed) {
    ReportLoadError(fileId, reportedLine, static_cast<unsigned>(result));
  } else if (result != 0) {
    RaiseLoadError(fileId, failedLine, static_cast<unsigned>(result));
  }
}

}  // namespace

std::unique_ptr<CSoundChannel> CSoundImmediateAction::TakeReplacement() { return nullptr; }

// Out-of-range levels are pulled to the nearest bound, so a pan of -1.5 is kept as -1.0. The flow
// and overlap modes are stored as given; Apply rejects bad ones.
CSoundPlayAction::CSoundPlayAction(double volume, double pan, double ratio, int flow, int overlap,
                                   bool sync)
    : m_volume(std::clamp(volume, 0.0, 1.0)),
      m_pan(std::clamp(pan, -1.0, 1.0)),
      m_ratio(std::clamp(ratio, 0.0, 1.0)),
      m_flow(flow),
      m_overlap(overlap),
      m_sync(sync) {}

std::unique_ptr<CSoundAction> CSoundPlayAction::CloneAction() const {
  return std::make_unique<CSoundPlayAction>(*this);
}

// The flow mode is resolved first, so an invalid one is fatal even when the overlap mode would
// leave the channel alone.
void CSoundPlayAction::Apply(CSoundChannel& channel) {
  const bool loop = LoopsOn(channel, m_flow, kPlayFileId, kLinePlayFlow);
  switch (m_overlap) {
    case kPlayReplay: break;
    case kPlayContinue:
      if (channel.IsStarted()) return;
      break;
    case kPlayAuto:
      if (IsBgm(channel) && channel.IsStarted()) return;
      break;
    default: RaiseScriptInternalError(kPlayFileId, kLinePlayOverlap);
  }
  // The running play ends before the new loop mode and levels are set, so they are meant for the
  // new play alone.
  if (channel.IsStarted()) channel.Stop();
  channel.SetLoop(loop);
  channel.SetVolume(static_cast<float>(m_volume));
  channel.SetPan(static_cast<float>(m_pan));
  channel.SetFrequency(static_cast<float>(m_ratio));
  channel.Play(m_sync);
}

// The template has no general Apply. A further Kind needs its own specialization here and a
// declaration in the header, or the program will not link.
template <>
void CSoundStopAction::Apply(CSoundChannel& channel) {
  channel.Stop();
}
template <>
void CSoundPauseAction::Apply(CSoundChannel& channel) {
  channel.Pause();
}
template <>
void CSoundResumeAction::Apply(CSoundChannel& channel) {
  channel.Resume();
}
template <>
void CSoundClearAction::Apply(CSoundChannel&) {}

std::unique_ptr<CSoundAction> CSoundFlowAction::CloneAction() const {
  return std::make_unique<CSoundFlowAction>(*this);
}

// Changes the loop mode alone; the channel is neither stopped nor restarted.
void CSoundFlowAction::Apply(CSoundChannel& channel) {
  channel.SetLoop(LoopsOn(channel, m_flow, kFlowFileId, kLineFlowMode));
}

CSoundLoadAction::CSoundLoadAction(const CFilePath& path, int overlap, int buffer)
    : m_path(path), m_overlap(overlap), m_buffer(buffer) {}

std::unique_ptr<CSoundAction> CSoundLoadAction::CloneAction() const {
  return std::make_unique<CSoundLoadAction>(*this);
}

// An empty path makes the load do nothing, before the overlap mode is even checked. Just
// kBufferStatic forces a static buffer; the stream and auto modes both pass false and so load
// alike.
void CSoundLoadAction::Apply(CSoundChannel& channel) {
  if (m_path.GetRawName().empty()) return;
  if (SkipsLoad(channel, m_path, m_overlap, kLoadFileId, kLineLoadOverlap)) return;
  LoadInto(channel, m_path, m_buffer == kBufferStatic, kLoadFileId, kLineLoadApplyReported,
           kLineLoadApplyFailed);
}

CSoundPreloadAction::CSoundPreloadAction(const CFilePath& path, int overlap)
    : m_path(path), m_overlap(overlap) {}

// Defined here because destroying m_prepared needs the complete CSoundChannel, which the header
// merely forward-declares.
CSoundPreloadAction::~CSoundPreloadAction() = default;

std::unique_ptr<CSoundAction> CSoundPreloadAction::CloneAction() const {
  return std::make_unique<CSoundPreloadAction>(m_path, m_overlap);
}

// Preparing again destroys a channel still held and clears the hand-over mark, so the new channel
// waits for an Apply of its own.
int CSoundPreloadAction::Prepare() {
  if (m_path.GetRawName().empty()) return 0;
  m_prepared = std::make_unique<CSoundChannel>();
  m_handOver = false;
  LoadInto(*m_prepared, m_path, false, kPreloadFileId, kLinePrepareReported, kLinePrepareFailed);
  return 0;
}

// A skipped load leaves the prepared channel in place for a later Apply.
void CSoundPreloadAction::Apply(CSoundChannel& channel) {
  if (m_path.GetRawName().empty()) return;
  if (SkipsLoad(channel, m_path, m_overlap, kPreloadFileId, kLinePreloadOverlap)) return;
  if (m_prepared != nullptr) {
    // Apply has just a reference to the target and cannot replace it, so it marks the hand-over
    // and leaves the swap to the caller of TakeReplacement. If a command selects two channels, the
    // first gets the prepared one and the second loads the file itself.
    m_handOver = true;
    return;
  }
  LoadInto(channel, m_path, false, kPreloadFileId, kLinePreloadApplyReported,
           kLinePreloadApplyFailed);
}

std::unique_ptr<CSoundChannel> CSoundPreloadAction::TakeReplacement() {
  if (!m_handOver) return nullptr;
  m_handOver = false;
  // The move leaves m_prepared null, which sends later Apply calls to the direct load.
  return std::move(m_prepared);
}

CSoundTweenAction::CSoundTweenAction(double target, bool relative, unsigned timeMs,
                                     EaseFunction ease)
    : m_target(target), m_relative(relative), m_tween(timeMs, ease, 1) {}

// The end is not clamped here. A relative target of 0.5 on a volume of 0.8 gives an end of 1.3; on
// a linear curve over 1000 ms, Step's clamp then holds the volume at 1.0 from 400 ms on.
void CSoundTweenAction::Begin(CSoundChannel& channel) {
  m_start = Read(channel);
  m_end = m_relative ? m_start + m_target : m_target;
}

bool CSoundTweenAction::Step(CSoundChannel& channel, int elapsedMs) {
  // A negative elapsed time counts as zero; cast to unsigned it would become a huge advance.
  m_tween.Advance(static_cast<unsigned>(std::max(0, elapsedMs)));
  // The value is written before the running state is returned, so the step that ends the tween
  // still sets its last value.
  Write(channel, std::clamp(m_tween.InterpolateReal(m_start, m_end), Lowest(), 1.0));
  return m_tween.IsRunning();
}

// The Read and Write pairs tie the shared tween to one channel property. Tweens calculate in
// double and narrow to float just when writing.
double CSoundVolumeAction::Read(const CSoundChannel& channel) const { return channel.GetVolume(); }
void CSoundVolumeAction::Write(CSoundChannel& channel, double value) const {
  channel.SetVolume(static_cast<float>(value));
}
double CSoundPanAction::Read(const CSoundChannel& channel) const { return channel.GetPan(); }
void CSoundPanAction::Write(CSoundChannel& channel, double value) const {
  channel.SetPan(static_cast<float>(value));
}
double CSoundFrequencyAction::Read(const CSoundChannel& channel) const {
  return channel.GetFrequency();
}
void CSoundFrequencyAction::Write(CSoundChannel& channel, double value) const {
  channel.SetFrequency(static_cast<float>(value));
}
