#pragma once
// CStageManager: owns the stages of the running game: the current one, the stack of stages
// suspended under called ones, and the stages just replaced, which are deleted at the next
// update so that a stage may switch from inside its own script. The main loop reaches the
// current stage only through it, each frame in the order begin frame, update, prepare, draw,
// present. It is itself a listener list in the main window's chain, holding the pointer
// tracker, the key filter and the current stage, and it owns the sound channel groups.
//
// Before every switch the shared data is written to "UserData/Share.dat" when the share
// variables changed, then the switch writer runs (the game's own player files), and the next
// frame counts 17 ms.

#include <list>
#include <memory>
#include <string>

#include "decor/core/stage_services.h"
#include "platform/message_listener.h"

class CStageBase;
class CSurface;
class CTransform2D;

class CStageManager : public platform::CMessageListenerList {
 public:
  // No stage. The shell outlives the manager.
  explicit CStageManager(CStageShell& shell);
  // As Shutdown.
  ~CStageManager() override;
  CStageManager(const CStageManager&) = delete;
  CStageManager& operator=(const CStageManager&) = delete;

  // Joins the main window's chain, starts the sound groups and the input filters, then makes
  // the stage current and starts it (its start script runs to its first wait).
  void SetFirstStage(std::unique_ptr<CStageBase> stage);
  // Trims the image cache, then the current stage's frame start.
  void BeginFrame();
  // Deletes the retired stages, advances the pointer tracker, updates the current stage.
  void Update(unsigned elapsedMs);
  void PrepareStage(const CTransform2D& context);
  void DrawStage(CSurface& target, const CTransform2D& context, const CIntRect* clip);
  // The current stage presents, then the menu bar follows the pointer. False without a stage.
  bool PresentStage(CPresentTarget& screen);
  void InvalidateStage();
  // The current stage and the suspended ones.
  int GetStageCount() const;
  CStageBase* GetCurrentStage() const { return m_current.get(); }
  // The stage a return of the current one would resume (the last one suspended), or null.
  CStageBase* GetCallingStage() const {
    return m_suspended.empty() ? nullptr : m_suspended.back().get();
  }

  // The current stage is suspended under the new one: 0.
  int CallStage(std::unique_ptr<CStageBase> stage);
  // The current stage is retired for the new one: 0.
  int JumpStage(std::unique_ptr<CStageBase> stage);
  // The current stage is retired and its caller resumes, offered the result: 0; 1 when no stage
  // is suspended (nothing happens), 2 when the caller refuses (nothing happens). Callers that
  // pass the result on (with a stage under them) are retired too, the nearest first, and the
  // stage under them is the one offered the result.
  int ReturnStage(const std::string& result);
  // A switch inside the current stage that its caller hands it instead of a return (the next
  // scene on the play screen): as before a return, the shared data is written when it changed,
  // the switch writer runs, and the next frame counts 17 ms.
  void HandOverInPlace();
  // Suspends the stage and keeps it for deletion at the next update.
  void RetireStage(std::unique_ptr<CStageBase> stage);
  // Shuts the retired stages down and deletes them, first retired first.
  void ReleaseRetired();
  // Retires the current stage and every suspended one.
  void DropAllStages();
  // Drops and deletes every stage, stops the sound groups and the input filters, and leaves the
  // main window's chain.
  void Shutdown();

  CStageShell& GetShell() { return m_shell; }
  // The shared data written before switches (not owned; null: none yet).
  void SetSharedData(CSharedDataService* sharedData) { m_sharedData = sharedData; }
  CSharedDataService* GetSharedData() const { return m_sharedData; }
  // The sound channel groups: the installed maker's, or a silent stand-in.
  CStageSound& GetSound() { return *m_sound; }
  void SetSound(std::unique_ptr<CStageSound> sound) { m_sound = std::move(sound); }

 private:
  // Writes the shared data when it changed (a failure is reported with the switch's line), then
  // runs the switch writer.
  void SavePlayerFilesBeforeSwitch(int line);
  void MakeCurrent(std::unique_ptr<CStageBase> stage);

  CStageShell& m_shell;
  std::unique_ptr<CStageBase> m_current;
  std::list<std::unique_ptr<CStageBase>> m_suspended;
  std::list<std::unique_ptr<CStageBase>> m_retired;
  std::unique_ptr<CStageSound> m_sound;
  CSharedDataService* m_sharedData = nullptr;
  bool m_inMainWindow = false;
};

// What makes each new manager's sound system from its shell (the sound library installs it);
// null: the silent stand-in. Returns the maker installed before.
using CStageSoundMaker = std::unique_ptr<CStageSound> (*)(CStageShell& shell);
CStageSoundMaker SetStageSoundMaker(CStageSoundMaker maker);

// What every manager runs before each of its switches, after writing the shared data: the
// higher layer writes the player's files of its own that changed (the game layer installs it).
// Null: nothing. Returns the writer installed before.
using CStageSwitchWriter = void (*)();
CStageSwitchWriter SetStageSwitchWriter(CStageSwitchWriter writer);

// Asks the main window to close: the main loop ends at its next message pump.
void RequestExit();
