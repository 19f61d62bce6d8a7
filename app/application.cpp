#include "app/application.h"

#include <exception>

#include "app/sound_device_link.h"
#include "app/startup_check.h"
#include "app/system_config.h"
#include "app/system_functions.h"
#include "app/window_app.h"
#include "app/window_menu.h"
#include "decor/core/library_lifetime.h"
#include "decor/core/stage.h"
#include "foundation/clock.h"
#include "foundation/exception.h"
#include "foundation/main_window_handle.h"
#include "foundation/math2d.h"
#include "foundation/random.h"
#include "foundation/shell.h"
#include "foundation/text_encoding.h"
#include "platform/audio_device.h"
#include "platform/platform.h"
#include "raster/image_cache.h"
#include "raster/pixel_operator.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/builtin_functions.h"

namespace {

// The frame time standing in for a gap that would disturb the animations.
constexpr unsigned kSkippedFrameMs = 17;
// A gap above this counts as 17 ms once; above the second, every time.
constexpr unsigned kLongGapMs = 3000;
constexpr unsigned kVeryLongGapMs = 10000;
// The depths of the full-screen modes, in the order of the availability flags.
constexpr int kFullScreenDepths[3] = {16, 24, 32};
// The sound groups that can be the clock master.
constexpr int kFirstSoundGroup = 2;
constexpr int kLastSoundGroup = 5;

// The frame-time flags (process-wide).
struct CFrameTimeFlags {
  bool skipFrameTime = false;
  bool longGap = false;
  bool clockSync = false;
  int clockSyncGroup = 0;
  int clockSyncChannel = 0;
  unsigned lastClockSyncPosition = 0;
};
CFrameTimeFlags g_flags;
// 800 x 600 full screen at 16, 24 and 32 bits, as the screen's set-up found it.
bool g_fullScreenAvailable[3] = {false, false, false};

// The pacer's calls read the clock; the observer hears of them.
class CPacing {
 public:
  explicit CPacing(CFrameObserver* observer) : m_observer(observer) {
    if (m_observer != nullptr) m_observer->SetPacing(true);
  }
  ~CPacing() {
    if (m_observer != nullptr) m_observer->SetPacing(false);
  }
  CPacing(const CPacing&) = delete;
  CPacing& operator=(const CPacing&) = delete;

 private:
  CFrameObserver* m_observer;
};

}  // namespace

// ---- Frame-time flags ----

void SetSkipFrameTime() { g_flags.skipFrameTime = true; }

void SetClockSyncMaster(int group, int channel, unsigned positionMs) {
  g_flags.clockSync = true;
  g_flags.clockSyncGroup = group;
  g_flags.clockSyncChannel = channel;
  g_flags.lastClockSyncPosition = positionMs;
}

void ClearClockSync() { g_flags.clockSync = false; }

bool IsClockSyncMaster() { return g_flags.clockSync; }

bool GetClockSyncMaster(int& group, int& channel) {
  if (!g_flags.clockSync) return false;
  group = g_flags.clockSyncGroup;
  channel = g_flags.clockSyncChannel;
  return true;
}

void ResetFrameTimeFlags() { g_flags = CFrameTimeFlags(); }

// ---- Life ----

CApplication::CApplication()
    : m_mainWindow(GetApplication() != nullptr ? &GetApplication()->GetMainWindow() : nullptr),
      m_screen(kPictureWidth, kPictureHeight, m_mainWindow),
      m_observer(GetApplication() != nullptr ? GetApplication()->GetFrameObserver() : nullptr) {
  AddMainWindowListener(&m_listener, 0);
  if (const platform::WindowHandle window = GetMainWindowHandle())
    platform::Dialogs().SetMenuBar(window, &WindowMenu());
  SetStopRequestHook(RequestExit);
}

CApplication::~CApplication() {
  SetStopRequestHook(nullptr);
  if (const platform::WindowHandle window = GetMainWindowHandle())
    platform::Dialogs().SetMenuBar(window, nullptr);
  // A destructor never throws: what fails here has shown its box, and the run is ending anyway.
  try {
    m_stageManager.Shutdown();
    // Nothing draws any more: the window is put back without a new back surface.
    m_screen.ReleaseBackSurface();
    m_screen.ChangeMode(false, SystemConfig().GetWidth(), SystemConfig().GetHeight(), 0);
  } catch (const CException&) {
  } catch (const std::exception&) {
  }
  if (m_holdsSoundDevice) SoundDeviceLink().ReleaseDevice();
  RemoveMainWindowListener(&m_listener);
}

int CApplication::Run() {
  if (!Startup()) return kStartupRefused;
  SetupScreen();
  Begin();
  MainLoop();
  // A session that ended inside the loop has shut down and saved already.
  if (m_sessionEnded) return m_sessionResult;
  Shutdown();
  return SaveData();
}

bool CApplication::Startup() {
  // The device is created by the application's use, which lasts its whole life; the check then
  // decides from it whether sound plays in this run.
  if (SystemConfig().IsUseSound() && !m_holdsSoundDevice) {
    SoundDeviceLink().AcquireDevice();
    m_holdsSoundDevice = true;
  }
  RunStartupCheck();
  // The display is usable when the main window exists and the desktop reports its mode.
  const platform::WindowHandle window = GetMainWindowHandle();
  m_screen.MeasureDesktopDepth();
  if (window != nullptr && m_screen.GetDesktopDepth() > 0) return true;
  if (window != nullptr) platform::Windows().Show(window, platform::ShowCommand::Hide);
  platform::MessageBoxRequest request;
  request.owner = window;
  request.caption = "Velmora!";
  request.text = ShiftJisFromUtf8(
      "DirectDrawがインストールされていないか正常ではありません。\nプログラムの起動を中止します。"
      "\n");
  request.icon = platform::MessageBoxIcon::Error;
  platform::MessageBoxes().Show(request);
  return false;
}

void CApplication::SetupScreen() {
  for (int i = 0; i < 3; ++i) {
    g_fullScreenAvailable[i] =
        m_screen.IsDisplayModeAvailable(kPictureWidth, kPictureHeight, kFullScreenDepths[i]);
  }
  if (CTextLibraryLink* text = GetTextLibraryLink()) text->DetectLargeMemory();
  SetupTimerResolution();
  // The first use of the blend operators fills the process-wide dissolve table from the
  // C-runtime-style generator. Done before the generator is seeded, it takes nothing from the
  // run's own stream, so a run draws the same numbers whether or not an earlier run of the
  // process filled the table (a replay after a recording in one test process).
  GetPixelOperator(FindBlendMode("Normal"));
  const unsigned clockSeed = GetTimeMs();
  const unsigned seed = m_observer != nullptr ? m_observer->TakeSeed(clockSeed) : clockSeed;
  CrtSrand(seed);
  // The scripts' random numbers start from the run's seed too: left to seed itself from the
  // clock when the built-in functions are first registered, the generator would read the clock
  // in the process's first run only, and a replay after a recording in one process would part
  // from its record.
  CScriptRandom::Shared().Seed(seed);
  DisableIme(GetMainWindowHandle());
  if (CMainWindow* window = m_mainWindow) window->SetSizeLock(SystemConfig().IsLockWindowSize());
  const int mode = SystemConfig().GetScreenMode();
  bool full = false;
  for (int i = 0; i < 3; ++i) {
    if (mode == kScreenFull16 + i && g_fullScreenAvailable[i]) {
      m_screen.ChangeMode(true, kPictureWidth, kPictureHeight, kFullScreenDepths[i]);
      full = true;
    }
  }
  if (!full) m_screen.ChangeMode(false, 0, 0, 0);
  m_appliedMode = full ? mode : kScreenWindow;
  CPacing pacing(m_observer);
  FrameLimiter().SetFrameRate(static_cast<unsigned>(SystemConfig().GetBaseFPS()));
  ApplyScreenSaverSetting();
  if (platform::SoundDeviceAvailable() && SystemConfig().IsNoiseCut()) {
    SoundDeviceLink().CreateKeepAlive();
    SoundDeviceLink().PlayKeepAlive();
  }
}

bool CApplication::IsFullScreenAvailable(int bitsPerPixel) const {
  return IsFullScreenModeAvailable(bitsPerPixel);
}

bool IsFullScreenModeAvailable(int bitsPerPixel) {
  for (int i = 0; i < 3; ++i) {
    if (kFullScreenDepths[i] == bitsPerPixel) return g_fullScreenAvailable[i];
  }
  return false;
}

void CApplication::MainLoop() {
  m_loopRunning = true;
  m_active = true;
  m_appActive = true;
  m_lastClock = GetTimeMs();
  CWindowApp* shell = GetApplication();
  for (int frame = 1;; ++frame) {
    if (m_observer != nullptr) m_observer->BeforeFrame(frame);
    if (shell == nullptr || !shell->PumpMessages()) break;
    m_stageManager.BeginFrame();
    const unsigned elapsed = FrameTime();
    if (!m_active && SystemConfig().IsAutoPause()) {
      if (::IsClockSyncMaster()) m_stageManager.Update(elapsed);
    } else {
      m_stageManager.Update(elapsed);
      DrawFrame();
    }
    const CSurface* picture = m_screen.GetBackSurface();
    if (m_observer != nullptr && picture != nullptr && !m_observer->AfterFrame(frame, *picture)) {
      shell->RequestStop();
      break;
    }
    PaceFrame();
  }
}

void CApplication::DrawFrame() {
  CSurface* back = m_screen.GetBackSurface();
  if (back == nullptr) return;
  const CTransform2D identity;
  const CIntRect all(0, 0, kPictureWidth, kPictureHeight);
  m_stageManager.PrepareStage(identity);
  m_stageManager.DrawStage(*back, identity, &all);
  m_stageManager.PresentStage(m_screen);
  if (CMainWindow* window = m_mainWindow) window->Flush();
}

void CApplication::PaceFrame() {
  CPacing pacing(m_observer);
  FrameLimiter().WaitNextFrame();
}

void CApplication::LoadSystemDefinitions() {
  if (CTextLibraryLink* text = GetTextLibraryLink()) text->LoadSystemDefinitions();
}

void CApplication::Shutdown() {
  m_stageManager.Shutdown();
  RunShutdownSteps();
  SoundDeviceLink().ReleaseKeepAlive();
  ClearClockSync();
  if (CTextLibraryLink* text = GetTextLibraryLink()) text->ClearCaches();
  GetImageCache().PurgeUnused();
  // Every table has given its modules back: the compiled scripts go while the program can
  // still report a module some table failed to give back.
  GetModuleCache().Clear();
}

unsigned CApplication::FrameTime() {
  const uint32_t now = GetTimeMs();
  // Unsigned: the counter's wrap still reads the true gap.
  unsigned raw = now - m_lastClock;
  m_lastClock = now;

  if (g_flags.clockSync) {
    unsigned position = 0;
    const int group = g_flags.clockSyncGroup;
    if (group >= kFirstSoundGroup && group <= kLastSoundGroup &&
        m_stageManager.GetSound().GetPlayPosition(group, g_flags.clockSyncChannel, position)) {
      const unsigned followed =
          position > g_flags.lastClockSyncPosition ? position - g_flags.lastClockSyncPosition : 0;
      g_flags.lastClockSyncPosition = position;
      return followed;
    }
    g_flags.clockSync = false;
  }

  if (raw > kLongGapMs && !g_flags.longGap) {
    g_flags.longGap = true;
    raw = kSkippedFrameMs;
  } else {
    g_flags.longGap = false;
    if (raw > kVeryLongGapMs) raw = kSkippedFrameMs;
  }
  if (g_flags.skipFrameTime) {
    g_flags.skipFrameTime = false;
    return kSkippedFrameMs;
  }
  return raw;
}

void CApplication::RedrawBackSurface() {
  CSurface* back = m_screen.GetBackSurface();
  if (back == nullptr) return;
  const CTransform2D identity;
  const CIntRect all(0, 0, kPictureWidth, kPictureHeight);
  m_stageManager.InvalidateStage();
  m_stageManager.DrawStage(*back, identity, &all);
}

void CApplication::PresentBackSurface() {
  RedrawBackSurface();
  if (IsFullScreen()) return;
  m_stageManager.PresentStage(m_screen);
}

void CApplication::RedrawFrame() {
  RedrawBackSurface();
  m_stageManager.PresentStage(m_screen);
}

// ---- CStageShell ----

void CApplication::AddMainWindowListener(platform::CMessageListener* listener, int priority) {
  ::AddMainWindowListener(listener, priority);
}

void CApplication::RemoveMainWindowListener(platform::CMessageListener* listener) {
  ::RemoveMainWindowListener(listener);
}

void CApplication::StartInputFilters(platform::CMessageListenerList& list) {
  m_mouseTracker.Start(list);
  m_keyFilter.Start(list);
}

void CApplication::StopInputFilters(platform::CMessageListenerList& list) {
  m_mouseTracker.Stop(list);
  m_keyFilter.Stop(list);
}

void CApplication::TickInputFilters(unsigned elapsedMs) { m_mouseTracker.Tick(elapsedMs); }

void CApplication::SetSkipFrameTime() { ::SetSkipFrameTime(); }

bool CApplication::IsReadyable() { return SystemConfig().IsReadyable(); }

bool CApplication::IsClockSyncMaster() { return ::IsClockSyncMaster(); }

void CApplication::GetCursorStagePos(int& x, int& y) {
  int position[2] = {0, 0};
  ::GetCursorStagePos(m_mainWindow, position);
  x = position[0];
  y = position[1];
}

void CApplication::UpdateMenuBarAutoShow() {
  if (CMainWindow* window = m_mainWindow) window->UpdateMenuBarAutoShow();
}

bool CApplication::IsSyncReflesh() { return SystemConfig().IsSyncReflesh(); }

bool CApplication::IsAutoPause() { return SystemConfig().IsAutoPause(); }

bool CApplication::IsKeyOperation() {
  return m_mainWindow != nullptr && m_mainWindow->IsKeyOperation();
}

void CApplication::ResumeKeyOperation() {
  if (m_mainWindow != nullptr) m_mainWindow->ResumeKeyOperation();
}

void CApplication::SetMouseCapture() {
  if (m_mainWindow != nullptr) m_mainWindow->SetMouseCapture();
}

void CApplication::ReleaseMouseCapture() {
  if (m_mainWindow != nullptr) m_mainWindow->ReleaseMouseCapture();
}

bool CApplication::IsMouseCaptured() {
  return m_mainWindow != nullptr && m_mainWindow->IsMouseCaptured();
}

bool CApplication::IsVirtualKeyDown(int virtualKey) { return ::IsVirtualKeyDown(virtualKey); }

void CApplication::ScreenToPicture(int& x, int& y) { ::ScreenToPicture(m_mainWindow, x, y); }

void CApplication::PictureToClient(double& x, double& y) { ::PictureToClient(m_mainWindow, x, y); }

bool CApplication::IsAntiText() { return SystemConfig().IsAntiText(); }

bool CApplication::IsPlayMovie() { return SystemConfig().IsPlayMovie(); }

bool CApplication::IsPlayBGM() { return SystemConfig().IsPlayBGM(); }

int CApplication::GetBGMVolume() { return SystemConfig().GetBGMVolume(); }

const CNativeFunctionTable& CApplication::GetSystemFunctions() { return SystemFunctions(); }
