#pragma once
// What the stages and their manager need of the layers above the decor tree, as small interfaces
// declared here and implemented there: the application shell (the main window's listener chain,
// the frame-time flags, the pointer, the present path and the input filters), the shared data
// of all play-throughs, and the sound system's channel groups. The decor tree never includes the
// layers that implement them.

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
};

// Where a stage presents the rectangles it redrew (the display-mode screen).
class CPresentTarget {
 public:
  // Copies the rectangle of the back surface to the window.
  virtual void Present(const CIntRect& rect) = 0;

 protected:
  ~CPresentTarget() = default;
};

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

// The sound system's channel groups (SE 2, BGM 3, VOICE 4, SYSTEM 5). This base plays nothing:
// it stands in until the sound subsystem derives the real groups from it.
class CStageSound {
 public:
  virtual ~CStageSound() = default;
  // Joins the main window's chain and takes the configured volumes; leaves it and stops all.
  virtual void Start() {}
  virtual void Stop() {}
  // Advances every channel's actions by the milliseconds.
  virtual void Update(unsigned elapsedMs) {}
  // The play position in milliseconds of the channel of the group, when it exists and plays.
  virtual bool GetPlayPosition(int group, int channel, unsigned& positionMs) { return false; }
};
