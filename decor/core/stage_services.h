#pragma once
// What the stages and their manager need of the layers above the decor tree, as small interfaces
// declared here and implemented there: the application shell (the main window's listener chain,
// the frame-time flags, the pointer, the present path and the input filters), the shared data
// of all play-throughs, and the sound system's channel groups and channels. The decor tree
// never includes the layers that implement them.

#include <cstdint>
#include <string>

#include "raster/geometry.h"

class CFilePath;
class CNativeFunctionTable;
class CVariable;
namespace platform {
class CMessageListener;
class CMessageListenerList;
}  // namespace platform

// The application shell, as the stage manager and the stages call it.
class CStageShell {
 public:
  virtual ~CStageShell() = default;

  // The main window's listener chain.
  virtual void AddMainWindowListener(platform::CMessageListener* listener, int priority) = 0;
  virtual void RemoveMainWindowListener(platform::CMessageListener* listener) = 0;
  // The key filter and the pointer tracker join and leave the manager's own chain; the tracker
  // counts the idle time of the pointer by each frame's milliseconds.
  virtual void StartInputFilters(platform::CMessageListenerList& list) = 0;
  virtual void StopInputFilters(platform::CMessageListenerList& list) = 0;
  virtual void TickInputFilters(unsigned elapsedMs) = 0;

  // The next frame counts 17 ms, whatever time passed (stage switches, activation, menus).
  virtual void SetSkipFrameTime() = 0;
  // A sound channel is the clock master: time follows its play position.
  virtual bool IsClockSyncMaster() = 0;
  // The pointer in 800 x 600 picture coordinates.
  virtual void GetCursorStagePos(int& x, int& y) = 0;
  // After a stage presented: the full-screen menu bar shows or hides by the pointer.
  virtual void UpdateMenuBarAutoShow() = 0;
  // The configuration asks to present in step with the display's refresh.
  virtual bool IsSyncReflesh() = 0;
  virtual void WaitForVerticalBlank() = 0;
  // The system functions scripts of stages call.
  virtual const CNativeFunctionTable& GetSystemFunctions() = 0;
  // The configuration lets "ready" blocks load their pictures ahead (IsReadyable, on by default).
  virtual bool IsReadyable() { return true; }

  // ---- What the controls, the text decors and the movie ask ----

  // The application's window is active; with IsAutoPause it gates hover tests and keys.
  virtual bool IsApplicationActive() = 0;
  // The configuration's IsAutoPause: nothing runs while the window is inactive.
  virtual bool IsAutoPause() = 0;
  // The player works with the keyboard (set by keys, cleared by the mouse): pending hover
  // re-tests wait.
  virtual bool IsKeyOperation() = 0;
  // The keyboard has the player's place again, as after a key: a question the keys asked and the
  // pointer answered gives the keys back the control that asked. The next move of the pointer
  // ends it, as any other.
  virtual void ResumeKeyOperation() = 0;
  // Counted capture of the pointer by the main window: the first request captures, the release
  // that brings the count back to 0 lets go; a release without a request does nothing.
  virtual void SetMouseCapture() = 0;
  virtual void ReleaseMouseCapture() = 0;
  virtual bool IsMouseCaptured() = 0;
  // The idle pointer is hidden (IsHideCursor, after 3000 ms without mouse input).
  virtual bool IsCursorHidden() = 0;
  // The key or button (virtual-key code) is held now.
  virtual bool IsVirtualKeyDown(int virtualKey) = 0;
  // A point on the screen in 800 x 600 picture coordinates, as the pointer is mapped.
  virtual void ScreenToPicture(int& x, int& y) = 0;
  // A point of the 800 x 600 picture in the main window's client area: the reverse of the
  // pointer's mapping (scaled with a stretched window; the same point in full screen, where
  // the window system scales the client area itself).
  virtual void PictureToClient(double& x, double& y) = 0;
  // The configuration's IsAntiText (four-times glyph drawing), IsPlayMovie, IsPlayBGM and
  // BGMVolume (0..100).
  virtual bool IsAntiText() = 0;
  virtual bool IsPlayMovie() = 0;
  virtual bool IsPlayBGM() = 0;
  virtual int GetBGMVolume() = 0;
};

// Where a stage presents the rectangles it redrew (the display-mode screen).
class CPresentTarget {
 public:
  // Copies the rectangle of the back surface to the window.
  virtual void Present(const CIntRect& rect) = 0;

 protected:
  ~CPresentTarget() = default;
};

// The file of the share variables, in the player's data folder.
inline constexpr const char* kSharedDataFile = "UserData\\Share.dat";

// The share variables of all play-throughs and their file.
class CSharedDataService {
 public:
  virtual ~CSharedDataService() = default;
  // The share variables differ from the copy last saved or loaded.
  virtual bool HasChanged() = 0;
  // Writes the share variables to the file; 0 done, else the writer's code.
  virtual int Save(const CFilePath& file) = 0;
  // The share variable of that name, or null.
  virtual CVariable* FindShareVariable(const std::string& name) = 0;
};

class CInstructionRoot;

// The channel groups of the sound system, by kind.
inline constexpr int kSoundGroupSE = 2;
inline constexpr int kSoundGroupBGM = 3;
inline constexpr int kSoundGroupVoice = 4;
inline constexpr int kSoundGroupSystem = 5;

// How CStageSound::Play starts a channel of a group.
struct CSoundPlayParams {
  int channel = 0;
  bool loop = false;
  float volume = 1.0f;  // 0..1
  float pan = 0.0f;     // -1 (left) .. 1 (right)
  float ratio = 1.0f;   // frequency ratio 0..1 (slower only)
};

// One numbered channel of a group, holding one loaded sound.
class CStageSoundChannel {
 public:
  virtual ~CStageSoundChannel() = default;
  // The channel's own volume, 0..1.
  virtual void SetVolume(float volume) = 0;
  virtual void Stop() = 0;
  // From the start, following the sound's own play cursor (not the clock).
  virtual void Play() = 0;
  // Whether the sound follows the clock (true) or its own play cursor (false); the clock master
  // gives it back with true.
  virtual void SetClockSync(bool sync) = 0;
  // The sound file the channel holds; an empty path when none is loaded.
  virtual const CFilePath& GetPath() const = 0;

  // ---- A player of whole pieces (the gallery's music room) ----
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Plays from the position in milliseconds.
  virtual void PlayFrom(int ms) = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsPaused() = 0;
  // The sound's length and the play cursor within the pass, in milliseconds.
  virtual int GetLength() = 0;
  virtual int GetCursorPosition() = 0;
  // `count` frames of levels (2 x |sample| as unsigned 16-bit numbers) from the play cursor into
  // left and right: 0 done, 1 no cursor, 2 no data.
  virtual int GetLevels(int count, uint16_t* left, uint16_t* right) = 0;
  // Brings the channel's volume to the target in the time, linearly, as a volume action does
  // (replacing a running one).
  virtual void FadeVolume(float volume, unsigned timeMs) = 0;
};

// The sound system's channel groups, addressed by kind (kSoundGroup*) and channel index. This
// base is a program without sound: it plays nothing, no channel exists, nothing is busy. The
// sound subsystem derives the real groups from it.
class CStageSound {
 public:
  virtual ~CStageSound() = default;
  // Which stage sound this is: 0 here and in stand-ins; the engine's sound system answers its own
  // kind, so its callers in sound/ can reach it without run-time type information.
  virtual int GetStageSoundKind() const { return 0; }
  // Joins the main window's chain and takes the configured volumes; leaves it and stops all.
  virtual void Start() {}
  virtual void Stop() {}
  // Advances every channel's actions by the milliseconds.
  virtual void Update(unsigned elapsedMs) {}
  // Releases every channel of every group (a screen that leaves for good drops its sounds).
  virtual void ReleaseAll() {}

  virtual bool HasChannel(int group, int channel) { return false; }
  // An empty channel under the index when there is none, with the group's mute and volume.
  virtual void CreateChannel(int group, int channel) {}
  // The channel, or null.
  virtual CStageSoundChannel* GetChannel(int group, int channel) { return nullptr; }
  // Creates the channel when missing and loads the sound file into it.
  virtual void LoadChannel(int group, int channel, const CFilePath& path) {}
  virtual void StopChannel(int group, int channel) {}
  // Plays the channel from the start; a channel started within the group's hold time (17 ms)
  // ignores the call.
  virtual void Play(int group, const CSoundPlayParams& params) {}

  // Runs a compiled sound action (the carrier of a sound command holds it) on every channel the
  // spec names ("BGM1", "SE*", "*", comma lists).
  virtual void RunActionOnSpec(const std::string& spec, CInstructionRoot& action) {}
  // The play position in milliseconds of the channel of the group, when it exists and plays.
  virtual bool GetPlayPosition(int group, int channel, unsigned& positionMs) { return false; }
  // The channels a spec names ("BGM1", "SE*", "*", comma lists) still run a sound action of the
  // kind (1 all, 2 play, 3 volume, 4 pan, 5 frequency): what WaitSound and Wait ask.
  virtual bool IsBusy(const std::string& spec, int action) { return false; }
  // The longest time in milliseconds those actions have left; 0xFFFFFFFF for an endless one.
  virtual unsigned GetRestTime(const std::string& spec, int action) { return 0; }

  // Deletes the channel of the group, when there is one.
  virtual void RemoveChannel(int group, int channel) {}
};
