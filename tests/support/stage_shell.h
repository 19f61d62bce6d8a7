#pragma once
// Stand-ins for what stages need of the layers above the decor tree, for tests that run stages
// without an application: a shell whose "main window chain" is a list of its own and which
// counts what the stages ask of it, a shared-data service that records its saves, and a present
// target that records the rectangles presented. While a CStageTestEnvironment lives, stages stand
// on the decor library's white background and scripts compile with the actions' commands and waits.

#include <string>
#include <vector>

class CWaitActionFactory;

#include "decor/core/stage_services.h"
#include "platform/message_listener.h"
#include "raster/geometry.h"
#include "script/values/native_function.h"
#include "script/values/variable.h"

namespace velmora_test {

class CTestStageShell : public CStageShell {
 public:
  // The main window's chain as far as the manager sees it.
  platform::CMessageListenerList mainWindow;
  int skipFrameTimeRequests = 0;
  bool clockSync = false;
  int cursorX = 0;
  int cursorY = 0;
  int menuBarUpdates = 0;
  bool syncReflesh = false;
  int verticalBlanks = 0;
  int filterTicks = 0;
  bool filtersStarted = false;
  CNativeFunctionTable systemFunctions;
  // The answers the controls, texts and movies get: an active window, the configuration's
  // defaults, no keyboard operation, nothing held, the pointer shown, picture = screen.
  bool applicationActive = true;
  bool autoPause = true;
  bool keyOperation = false;
  int captureCount = 0;
  bool cursorHidden = false;
  std::vector<int> keysDown;
  int screenOffsetX = 0;
  int screenOffsetY = 0;
  // The client area is the picture scaled by these factors.
  double clientScaleX = 1.0;
  double clientScaleY = 1.0;
  bool antiText = true;
  bool playMovie = true;
  bool playBGM = true;
  int bgmVolume = 100;

  void AddMainWindowListener(platform::CMessageListener* listener, int priority) override {
    mainWindow.AddListener(listener, priority);
  }
  void RemoveMainWindowListener(platform::CMessageListener* listener) override {
    mainWindow.RemoveListener(listener);
  }
  void StartInputFilters(platform::CMessageListenerList&) override { filtersStarted = true; }
  void StopInputFilters(platform::CMessageListenerList&) override { filtersStarted = false; }
  void TickInputFilters(unsigned) override { ++filterTicks; }
  void SetSkipFrameTime() override { ++skipFrameTimeRequests; }
  bool IsClockSyncMaster() override { return clockSync; }
  void GetCursorStagePos(int& x, int& y) override {
    x = cursorX;
    y = cursorY;
  }
  void UpdateMenuBarAutoShow() override { ++menuBarUpdates; }
  bool IsSyncReflesh() override { return syncReflesh; }
  void WaitForVerticalBlank() override { ++verticalBlanks; }
  const CNativeFunctionTable& GetSystemFunctions() override { return systemFunctions; }
  bool IsApplicationActive() override { return applicationActive; }
  bool IsAutoPause() override { return autoPause; }
  bool IsKeyOperation() override { return keyOperation; }
  void ResumeKeyOperation() override { keyOperation = true; }
  void SetMouseCapture() override { ++captureCount; }
  void ReleaseMouseCapture() override {
    if (captureCount > 0) --captureCount;
  }
  bool IsMouseCaptured() override { return captureCount > 0; }
  bool IsCursorHidden() override { return cursorHidden; }
  bool IsVirtualKeyDown(int virtualKey) override;
  // The picture's corner lies at (screenOffsetX, screenOffsetY) on the screen, unscaled.
  void ScreenToPicture(int& x, int& y) override {
    x -= screenOffsetX;
    y -= screenOffsetY;
  }
  void PictureToClient(double& x, double& y) override {
    x *= clientScaleX;
    y *= clientScaleY;
  }
  bool IsAntiText() override { return antiText; }
  bool IsPlayMovie() override { return playMovie; }
  bool IsPlayBGM() override { return playBGM; }
  int GetBGMVolume() override { return bgmVolume; }
};

// Share variables that report a change once `changed` is set; every save is logged by the
// file's raw name, into `log` when one is given.
class CTestSharedData : public CSharedDataService {
 public:
  bool changed = false;
  int saveResult = 0;
  std::vector<std::string> saves;
  std::vector<std::string>* log = nullptr;
  CVariableMap variables;

  bool HasChanged() override { return changed; }
  int Save(const CFilePath& file) override;
  CVariable* FindShareVariable(const std::string& name) override { return variables.Find(name); }
};

class CPresentLog : public CPresentTarget {
 public:
  std::vector<CIntRect> rects;
  void Present(const CIntRect& rect) override { rects.push_back(rect); }
};

// Installs the stage background and the actions' commands for its lifetime.
class CStageTestEnvironment {
 public:
  CStageTestEnvironment();
  ~CStageTestEnvironment();
  CStageTestEnvironment(const CStageTestEnvironment&) = delete;
  CStageTestEnvironment& operator=(const CStageTestEnvironment&) = delete;

 private:
  CWaitActionFactory* m_keptWaits;
};

}  // namespace velmora_test
