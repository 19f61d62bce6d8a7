/*
 * Plays a movie file as a picture decor, with its sound following the background music settings.
 * Start opens the file and sets up the sound, OnEnter begins playback, and TickContent watches the
 * frame number and flags a change, which the next propagation or draw fetches from the player.
 * While listening, the decor also receives window messages that pause, resume, mute or refresh the
 * movie. m_opened tells that the player has a file, m_started that playback was begun, and
 * m_pausedByWindow that a window event caused the pause.
 */
#include "decor/library/movie.h"

#include "decor/core/decor_kind.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/exception.h"
#include "foundation/sound_volume.h"
#include "platform/audio_device.h"
#include "platform/window_messages.h"
#include "script/values/script_interfaces.h"

namespace {

// The change codes of the setting notification (WM_CONFIG_CHANGED) the movie follows.
constexpr platform::WPARAM kChangePlayBGM = 1022;
constexpr platform::WPARAM kChangeBGMVolume = 1026;

// Turns percent into a fraction, 50 into 0.5, ready for VolumeToAttenuation.
float VolumeFraction(int percent) { return static_cast<float>(percent * 0.01); }

// The high word of WM_ACTIVATE is non-zero for a minimised window, which therefore does not count
// as activated.
bool IsActivation(platform::WPARAM wParam) {
  const std::uint16_t state = platform::LoWord(wParam);
  return platform::HiWord(wParam) == 0 &&
         (state == platform::WA_ACTIVE || state == platform::WA_CLICKACTIVE);
}

}  // namespace

CMovie::CMovie(int x, int y, int orderKey, const CFilePath& path, bool audio, bool repeat,
               int blendMode, std::uint8_t sampling)
    : CPictureDecor(x, y, orderKey, blendMode, sampling),
      m_path(path),
      m_audio(audio),
      m_repeat(repeat) {}

CMovie::CMovie(const CMovie& other)
    : CPictureDecor(other),
      m_path(other.m_path),
      m_audio(other.m_audio),
      m_repeat(other.m_repeat) {}

CMovie::~CMovie() { CloseMovie(); }

// Null while the decor has no context or the context has no stage manager, so callers must test
// the result.
CStageShell* CMovie::FindShell() {
  CExecutionContext* context = GetContext();
  CStageManager* manager = context ? context->GetStageManager() : nullptr;
  return manager ? &manager->GetShell() : nullptr;
}

bool CMovie::IsPlayMovie() {
  CStageShell* shell = FindShell();
  return shell != nullptr && shell->IsPlayMovie();
}

void CMovie::Listen() {
  CExecutionContext* context = GetContext();
  // The flag keeps the decor from being registered twice. Without a context it stays false, so a
  // later call can still register.
  if (context == nullptr || m_listening) return;
  context->AddMessageListener(this, 0);
  m_listening = true;
}

void CMovie::StopListening() {
  CExecutionContext* context = GetContext();
  if (context != nullptr && m_listening) context->RemoveMessageListener(this);
  m_listening = false;
}

void CMovie::CloseMovie() {
  // Relies on m_opened still being set, which is why ReleaseActions clears that flag only after
  // calling this.
  if (m_opened) m_player.Close();
  m_started = false;
  StopListening();
}

void CMovie::Start() {
  // A restart first closes whatever an earlier start had opened.
  ReleaseActions();
  Listen();
  CPictureDecor::Start();
  CStageShell* shell = FindShell();
  // With movies switched off the decor starts normally but opens no file.
  if (shell == nullptr || !shell->IsPlayMovie()) {
    m_opened = false;
    return;
  }
  m_player.SetAudioEnabled(platform::SoundDeviceAvailable() && m_audio);
  // A failed open throws before m_opened is set, so the player is not closed later for a file it
  // never opened.
  if (m_player.Open(CFilePath(m_path.GetName())) != 0) throw CException_Movie();
  m_player.SetMute(!shell->IsPlayBGM());
  m_player.SetVolume(VolumeToAttenuation(VolumeFraction(shell->GetBGMVolume())));
  m_player.SetLoop(m_repeat);
  m_pausedByWindow = false;
  m_opened = true;
}

void CMovie::Stop() {
  StopListening();
  CPictureDecor::Stop();
}

void CMovie::ReleaseActions() {
  CloseMovie();
  CPictureDecor::ReleaseActions();
  m_opened = false;
  m_pausedByWindow = false;
}

CDecor* CMovie::Clone() const { return new CMovie(*this); }

void CMovie::FetchChangedFrame() {
  // Both the propagation and the draw call this; whichever comes first fetches the frame, and the
  // cleared flag makes the other a no-op.
  if (m_opened && m_frameChanged) m_player.UpdateFrame();
  m_frameChanged = false;
}

void CMovie::PropagateTransform(const CTransform2D& transform) {
  FetchChangedFrame();
  CPictureDecor::PropagateTransform(transform);
}

void CMovie::Suspend() {
  // The state is tested before the base call, so suspending an already suspended movie neither
  // pauses it again nor touches the listener.
  if (!IsSuspended()) {
    if (m_started) m_player.Pause();
    StopListening();
  }
  CPictureDecor::Suspend();
}

void CMovie::Resume() {
  if (IsSuspended()) {
    if (m_started) m_player.Resume();
    Listen();
  }
  CPictureDecor::Resume();
}

int CMovie::GetKind() const { return kDecorMovie; }

bool CMovie::HasContent(const CTransform2D& transform) {
  // Nothing is shown until OnEnter has begun playback.
  return m_started && CPictureDecor::HasContent(transform);
}

bool CMovie::IsActionRunning(int channel) {
  if (CPictureDecor::IsActionRunning(channel)) return true;
  // Only a movie that plays once counts as a running effect; a repeating one has no end to wait
  // for.
  return ChannelIncludesEffect(channel) && !m_repeat && m_player.IsPlaying();
}

unsigned CMovie::GetRestActionTime(int channel) {
  if (ChannelIncludesEffect(channel) && !m_repeat && m_player.IsPlaying()) {
    // While the movie plays, its remainder is the whole answer: length 10000 at position 4000
    // gives 6000.
    return static_cast<unsigned>(m_player.GetLength() - m_player.GetPosition());
  }
  return CPictureDecor::GetRestActionTime(channel);
}

void CMovie::OnEnter(int value) {
  CPictureDecor::OnEnter(value);
  if (!IsPlayMovie()) return;
  m_player.Play();
  m_started = true;
  // Setting the flag and resetting the last frame to -1 makes the first picture be fetched without
  // waiting for a frame change.
  m_frameChanged = true;
  m_lastFrame = -1;
  MarkDirty();
}

void CMovie::TickContent(unsigned scaledMs) {
  if (m_opened && m_player.IsPlaying()) {
    const int frame = m_player.GetFrameNumber();
    // A frame number of -1 counts as changed on every tick, so the movie keeps being redrawn even
    // when no number can be compared.
    if (frame != m_lastFrame || frame == -1) {
      m_lastFrame = frame;
      MarkDirty();
      m_frameChanged = true;
    }
  }
  CPictureDecor::TickContent(scaledMs);
}

void CMovie::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  FetchChangedFrame();
  CPictureDecor::DrawSelf(target, transform, clip);
}

void CMovie::PauseForWindow() {
  m_pausedByWindow = true;
  m_player.Pause();
}

void CMovie::ResumeFromWindow() {
  // Undoes only a pause made by PauseForWindow; a movie paused by Suspend alone is left as it is.
  if (!m_pausedByWindow) return;
  m_pausedByWindow = false;
  m_player.Resume();
}

int CMovie::OnMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_ACTIVATE: {
      CStageShell* shell = FindShell();
      const bool autoPause = shell != nullptr && shell->IsAutoPause();
      // Losing activation pauses only when the shell's auto pause is on; every other case tries to
      // resume, which does nothing unless the window had paused the movie.
      if (autoPause && !IsActivation(wParam) && m_player.IsPlaying()) {
        PauseForWindow();
      } else {
        ResumeFromWindow();
      }
      break;
    }
    case platform::WM_INITMENU:
      // Testing for playback first keeps a movie that was not running from being started when the
      // menu closes.
      if (m_player.IsPlaying()) PauseForWindow();
      break;
    case platform::WM_EXITMENULOOP: ResumeFromWindow(); break;
    case platform::WM_CONFIG_CHANGED:
      // For this change lParam is the new on/off value, and 0 mutes; for the volume change below
      // it is a percentage.
      if (wParam == kChangePlayBGM) m_player.SetMute(lParam == 0);
      if (wParam == kChangeBGMVolume) {
        m_player.SetVolume(VolumeToAttenuation(VolumeFraction(static_cast<int>(lParam))));
      }
      break;
    // Has the current frame fetched again at the next propagation or draw, even if its number has
    // not moved.
    case platform::WM_SCREEN_CHANGED: m_frameChanged = true; break;
    default: break;
  }
  return 0;
}
