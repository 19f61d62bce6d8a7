#pragma once
// CApplication: the engine's application object, built by the game inside the window
// application's body once the main window exists. It owns the display-mode screen with its back
// surface and the stage manager, runs the start-up sequence (start-up check, screen set-up, the
// game's first stage), the frame loop that updates and draws the current stage and paces the
// frames, and the shut-down. It is the stages' shell (CStageShell) and a listener in the main
// window's chain.
//
// Frame time: each frame's elapsed milliseconds come from the clock, except that one gap over
// 3000 ms counts as 17 ms, a gap over 10000 ms right after it too, and after a stage switch, an
// activation or a menu (the skip-frame-time flag) the next frame counts 17 ms; while a sound
// channel is the clock master, time follows its play position instead.

#include <cstdint>

#include "app/input_filters.h"
#include "app/screen.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "platform/dialogs.h"
#include "platform/message_listener.h"
#include "script/values/native_function.h"

class CSurface;

// What watches the frames of a run: the command line's frame limit, the recording and replay of
// a run, frame hashes and captures. The application calls it around each frame of its loop.
class CFrameObserver {
 public:
  virtual ~CFrameObserver() = default;
  // Before the messages of frame `frame` (counted from 1) are taken from the queue.
  virtual void BeforeFrame(int frame) {}
  // The frame has been drawn and presented from the picture. False ends the loop, as a closed
  // window does.
  virtual bool AfterFrame(int frame, const CSurface& picture) { return true; }
  // The frame pacer is about to read the clock and wait (true), or has done so (false).
  virtual void SetPacing(bool pacing) {}
  // The start-up seeds the C run-time generator: the seed to use (the clock's by default).
  virtual unsigned TakeSeed(unsigned clockSeed) { return clockSeed; }
};

class CApplication : public CStageShell {
 public:
  // Results of Run besides SaveData's: the start-up check refused to go on.
  static constexpr int kStartupRefused = 10;

  // Builds the screen (800 x 600) and the stage manager and joins the main window's chain;
  // "quit" in a script asks the main window to close from now on.
  CApplication();
  // Leaves the chain and restores the desktop's display mode.
  ~CApplication() override;
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  // Startup, SetupScreen, Begin, MainLoop, Shutdown and SaveData in this order; SaveData's
  // result. A refused start-up check ends it at once with kStartupRefused: nothing is drawn.
  virtual int Run();
  // The start-up check: false, after telling the player, when no display can be used.
  virtual bool Startup();
  // The text subsystem's definition files (through its hook); the game calls it from Begin.
  virtual void LoadSystemDefinitions();
  // The configured screen mode and frame rate, the timer and the random seed.
  virtual void SetupScreen();
  // The game sets its first stage here.
  virtual void Begin() {}
  // One frame per pass until the window closes: messages, frame start, update, prepare, draw,
  // present, then the pacer's wait.
  virtual void MainLoop();
  // Drops the stages, purges the caches and clears the compiled scripts.
  virtual void Shutdown();
  // The game writes its shared data here.
  virtual int SaveData() { return 0; }
  // Menu 詳細設定: the settings dialog, applied to the configuration on 適用 (the game puts its
  // own pages in front of the system page).
  virtual void RunSettingsDialog();

  // The application's window messages: activation, painting, the session's end, power and
  // screen-saver requests, Alt+Enter and maximise, the exit confirmation, the window menu, the
  // 4:3 sizing rule and the configuration changes. 0 lets the message go on down the chain.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam);
  // Switches the display to a screen-mode code, posting WM_SCREEN_CHANGING before and
  // WM_SCREEN_CHANGED after a change that succeeded. False when the display refused it: the
  // previous mode is back, in the display and in the configuration.
  bool ApplyScreenMode(int mode);
  // Asks the player when the configuration wants it: 0 (and the loop ends) when the program may
  // end, 1 when the player refused.
  int ConfirmExit();

  // The elapsed milliseconds of the frame that begins (see the file comment).
  unsigned FrameTime();
  // The whole current stage drawn into the back surface; RedrawFrame also presents it.
  void RedrawBackSurface();
  void RedrawFrame();

  CStageManager& GetStageManager() { return m_stageManager; }
  CScreen& GetScreen() { return m_screen; }
  // Not owned; null: none. The window application's observer, when it has one, is the
  // application's from its construction.
  void SetFrameObserver(CFrameObserver* observer) { m_observer = observer; }
  // The display offers full screen 800 x 600 at 16, 24 and 32 bits per pixel.
  bool IsFullScreenAvailable(int bitsPerPixel) const;
  bool IsActive() const { return m_active; }

  // ---- CStageShell ----

  void AddMainWindowListener(platform::CMessageListener* listener, int priority) override;
  void RemoveMainWindowListener(platform::CMessageListener* listener) override;
  void StartInputFilters(platform::CMessageListenerList& list) override;
  void StopInputFilters(platform::CMessageListenerList& list) override;
  void TickInputFilters(unsigned elapsedMs) override;
  void SetSkipFrameTime() override;
  bool IsClockSyncMaster() override;
  void GetCursorStagePos(int& x, int& y) override;
  void UpdateMenuBarAutoShow() override;
  bool IsSyncReflesh() override;
  // The picture reaches the screen through the renderer, which keeps to the display's pace.
  void WaitForVerticalBlank() override {}
  const CNativeFunctionTable& GetSystemFunctions() override;
  bool IsReadyable() override;
  bool IsApplicationActive() override { return m_active; }
  bool IsAutoPause() override;
  bool IsKeyOperation() override;
  void ResumeKeyOperation() override;
  void SetMouseCapture() override;
  void ReleaseMouseCapture() override;
  bool IsMouseCaptured() override;
  bool IsCursorHidden() override { return m_mouseTracker.IsCursorHidden(); }
  bool IsVirtualKeyDown(int virtualKey) override;
  void ScreenToPicture(int& x, int& y) override;
  void PictureToClient(double& x, double& y) override;
  bool IsAntiText() override;
  bool IsPlayMovie() override;
  bool IsPlayBGM() override;
  int GetBGMVolume() override;

 private:
  // The application's part of the window messages: activation and repainting.
  class CListener : public platform::CMessageListener {
   public:
    explicit CListener(CApplication& application) : m_application(application) {}
    int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                  platform::LPARAM lParam) override;

   private:
    CApplication& m_application;
  };

  // Draws and presents one frame of the current stage.
  void DrawFrame();
  // The parts of OnMessage.
  int OnCommand(int command);
  void OnInitMenu(platform::CMenu& menu);
  void OnSizing(uint32_t edge, platform::WindowRect& rect);
  int OnConfigChanged(int code, int value);
  void EndSession();
  // The resize the window manager made, held to the 4:3 rule.
  void FollowResize();
  // The back surface drawn anew and presented when windowed.
  void PresentBackSurface();
  // The pacer's wait, told to the observer.
  void PaceFrame();

  // The main window of the window application this one runs in, looked up once; null when there
  // is none (the screen and the pointer then act on no window). First: the members below use it.
  CMainWindow* const m_mainWindow;
  CListener m_listener{*this};
  bool m_loopRunning = false;
  // The application's own use of the sound device, taken at start-up when sound is on.
  bool m_holdsSoundDevice = false;
  bool m_active = false;
  bool m_appActive = false;
  bool m_sizing = false;
  // The screen mode the display is in.
  int m_appliedMode = 2;
  // The session ended inside the loop: the shut-down and the save are done.
  bool m_sessionEnded = false;
  int m_sessionResult = 0;
  CScreen m_screen;
  uint32_t m_lastClock = 0;
  CFrameObserver* m_observer = nullptr;
  CKeyFilter m_keyFilter;
  CMouseStateTracker m_mouseTracker{m_mainWindow};
  // Last: destroyed first, while everything it calls back still lives.
  CStageManager m_stageManager{*this};
};

// The flags of the frame time, process-wide.

// The next frame counts 17 ms.
void SetSkipFrameTime();
// The channel of the group (2 SE, 3 BGM, 4 VOICE, 5 SYSTEM) becomes the clock master, at its
// play position; until it stops playing, frame time follows that position.
void SetClockSyncMaster(int group, int channel, unsigned positionMs);
void ClearClockSync();
bool IsClockSyncMaster();
// The group and channel of the clock master; false (and nothing written) when there is none.
bool GetClockSyncMaster(int& group, int& channel);
// Back to the state of a program start (for tests).
void ResetFrameTimeFlags();

// The full-screen mode that suits the desktop's depth (kScreenFull16..32), or 0 when none is
// available.
int SelectFullScreenMode();

// The screen saver and the monitor's power-off are held off while the configuration asks.
void ApplyScreenSaverSetting();

// Full screen 800 x 600 at this depth (16, 24, 32) was found available when the screen was set
// up; process-wide, false before.
bool IsFullScreenModeAvailable(int bitsPerPixel);
