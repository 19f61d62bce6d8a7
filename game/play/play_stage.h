#pragma once
// CPlayStage: the screen on which the story is read. Two sub-stages run side by side under its
// root: "Game" runs the scene script (pictures, text, voices, choices) and "Menu" runs the layout
// script "General/Menu/Game.txt" (the control bar, the icons, the menus and their boxes). The
// screen is a state machine whose states are the reading modes (reading, skip, choice, controls
// disabled, short skip) and the open menus; every change runs a labelled entry of the layout, so
// the look of a change belongs to the layout while the rules live here.
//
// The reading rules (reading_modes.cpp): the play speed is the "Game" sub-stage's tempo; the auto
// mode and its speed ladder (1, 2, 4, 8, 16, 32) are shared by every play screen of the run; key
// waits show the wait icon or are skipped through; read text may start a skip by itself; input is
// turned into commands through the player's key map. Every command, from the scripts or from the
// input, goes through OnAction: the system commands, then those of the current state, then the
// menu commands (OnMenuCommand, the menus' own hook).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/game_run_state.h"
#include "game/stage/game_stage.h"
#include "platform/message_listener.h"

class CPlayData;
class CSelectAction;
class CSubStage;
class CSurface;

// The kind a play screen answers (the scene flow tests for it).
inline constexpr int kPlayStageKind = 9;

// The states of the play screen besides the engine's 0 and 1 (a change in progress).
enum : int {
  kPlayReading = 100,
  kPlaySkip = 101,
  kPlayChoice = 102,
  kPlayControlDisabled = 103,
  kPlayShortSkip = 108,
};

class CPlayStage : public CGameStage {
 public:
  // The screen of the scene script and its entry; not in memory mode.
  CPlayStage(const CFilePath& sceneFile, const CCommandValue& entry);
  ~CPlayStage() override;

  // The next scene in the same screen: the "Game" sub-stage runs the file from the entry ("Main"
  // when it has no name), emptied first when removeDecors is set.
  void ContinueScene(const CFilePath& sceneFile, const CCommandValue& entry, bool removeDecors);

  // A scene replayed from the gallery (set by the scene flow after construction).
  void SetMemoryMode(bool memory) { m_memoryMode = memory; }
  bool IsMemoryMode() const { return m_memoryMode; }

  // The auto mode shared by every play screen of the run (kAutoOff or kAutoOn) and its speed,
  // kept in the run's state.
  static int GetAutoMode();
  static float GetAutoSpeed();
  // Sets both without running anything (the scene flow switches auto off before a run; tests).
  static void SetSharedAutoMode(int mode, float speed);

  // The speed factor of the scene (1.0 at start, 0 while stopped) and whether it is the tempo
  // itself rather than a factor of the configured GameSpeed.
  float GetSpeedFactor() const { return m_speedFactor; }
  bool IsSpeedAbsolute() const { return m_absoluteSpeed; }
  bool IsKeyWaitShown() const { return m_keyWaitShown; }
  bool IsControlBarHidden() const { return m_controlHidden; }

  // ---- Quick saves (quick_save.cpp) and the screen's pictures (play_captures.cpp) ----

  // Not in memory mode, and the play has a scene title.
  bool CanQuickSave() const;
  // When CanQuickSave, writes the live play as the newest quick save, the older ones moved one
  // number up: true when it was written. Any failure is reported, locks the save icon and loses
  // no earlier save.
  bool QuickSave();
  // Not in memory mode, and one of the quick saves the menu offers exists.
  bool HasQuickSave() const;
  // The quick saves the menu offers, counted up to 3.
  int CountQuickSaves() const;
  // The number (1..19) of the quick save at that position among the existing ones offered; 0
  // when there is none there.
  int FindQuickSave(int position) const;
  // The whole quick save of that number, read into a play of its own when the scene flow can
  // resume it; null when it cannot be read, which is reported. The live play is not touched.
  std::unique_ptr<CPlayData> ReadQuickSave(int number) const;
  // The quick menu's entries for the first three quick saves (nothing in memory mode).
  void BuildQuickPanel();
  // The surface becomes a width x height reduction of the "Game" sub-stage (blank without one).
  void MakeThumbnail(CSurface& surface, int width, int height);
  // Calls the hide screen with the pictures of the screen as shown, with its text hidden and
  // with its frame hidden.
  void OpenHideScreen(bool textShown);
  // Calls the message history with the pictures of the screen as shown and without its menus.
  void OpenBackLog();
  // The quick save a quick load takes, by position among the existing ones.
  int GetQuickLoadNumber() const { return m_quickLoadNumber; }

  // ---- CStageBase, CStage and CScriptStage ----

  std::unique_ptr<CStageBase> Clone() const override;
  // The screen runs for the time (RunFor); a scene that ended asks the caller for the next one
  // and plays it, or returns "EndGame" when there is none.
  void Update(unsigned elapsedMs) override;
  // The Skip button is updated.
  void OnReturned(CStageBase& self, const std::string& result) override;
  // A game loaded on the save and load screen this screen called ("Load") goes past it, straight
  // to the scene flow underneath, which resumes the loaded play on a new play screen.
  bool PassesResultOn(const std::string& result) override { return result == "Load"; }
  // The frame clock's sound sync is cleared and every sound channel released.
  void OnRetired() override;
  int GetStageKind() const override { return kPlayStageKind; }
  // Builds the two sub-stages, applies the shared auto mode and enters reading.
  void RunStartScript(const CFilePath& file, const CCommandValue& command) override;
  // The sound steps by the elapsed time scaled by the speed factor (unless "SoundGlobalize"),
  // the decors by the elapsed time.
  void Tick(unsigned elapsedMs) override;
  // At a choice one thing is lit at a time: a message that lights a choice puts out the lit
  // button of the control bar, one that lights a button of the bar puts out the lit choice, so
  // that Enter and Space press what the player sees lit.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;
  int PreMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;
  int PostMessageHook(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) override;
  // The entries of the state changes are labels of the "Menu" sub-stage's layout: true when it
  // has the label and started it.
  bool RunEntry(const CCommandValue& command) override;
  bool IsEntryFinished() override;
  void OnEnterState(int state) override;
  void OnLeaveState(int state) override;

  // ---- CGameStage ----

  void OnAction(const CCommandValue& command) override;
  // "IsMemoryMode" answers the memory mode; every other name bool false.
  CVariant GetProperty(const std::string& name) override;
  // "Menu/Caution" while a confirmation asks; the key map's actions answer it No.
  CScreenQuestion* GetOpenQuestion() override;

  // ---- CExecutionContext, as the scene reaches it through the "Game" sub-stage ----

  bool IsReadyAllowed() override;
  // A statement of the scene begins (its text position is marked) and ends (read).
  void EnterStatement(const CScriptPosition& position) override;
  void LeaveStatement(const CScriptPosition& position) override;
  void OnTextLogged(const std::string& key, const std::string& markup, const CFilePath& voice,
                    bool bracketed, bool sameKey) override;
  void OnWaitKeyBegin() override;
  void OnWaitKeyEnd() override;
  // Inputs decide when the key map gives them the decide action.
  bool IsWaitKeyMessage(int code) override { return IsDecideMouse(code); }
  bool IsWaitKeyKey(int virtualKey) override { return IsDecideKey(virtualKey); }
  bool IsSelectMessage(int code) override { return IsDecideMouse(code); }
  bool IsSelectKey(int virtualKey) override { return IsDecideKey(virtualKey); }
  void OnSelectBegin() override;
  void ChoiceMade() override;
  void ChoiceEnded() override;

 protected:
  // The menu commands, last in the dispatch: taken or not (play_menus.cpp).
  virtual bool OnMenuCommand(const CCommandValue& command);
  // The commands of the menus and confirmations (states 106, 107 and 109 to 114): taken or not.
  bool OnMenuStateCommand(const CCommandValue& command);
  // Entering the menus, the confirmations and the action states (106 to 120).
  void OnEnterMenuState(int state);
  // The input of the menus and confirmations: handled or not.
  int OnMenuInput(uint32_t message, platform::WPARAM wParam);
  // A menu, a confirmation or the action it leads to holds the screen (states 106, 107 and 109
  // to 120): the input is the menu's, and the scene's key waits and choices take none of it.
  bool IsMenuOpen() const;
  // The sub-stage under the root of that name, or null when there is none.
  CSubStage* FindSubStage(const char* name);
  // The select action the scene's choice holds the "Game" sub-stage with, or null.
  CSelectAction* FindChoiceSelect();
  // The screen's update on the scene's own time, then idling of the control bar. Ctrl does not
  // speed the story up: on this screen it is a key of the key map (the auto mode's ladder by
  // default), and the play speed alone sets the scene's pace.
  void RunFor(unsigned elapsedMs);

  // ---- Speed ----

  void SetSpeed(float factor);
  void SetSpeedAbsolute(float speed);
  void Stop();
  void RefreshSpeed();
  void ApplySpeed(float tempo);

  // ---- Auto mode, control bar and icons ----

  // Runs the entry (when named), stores the shared mode and speed, updates the Auto button and,
  // in reading, the speed and the scene's wait.
  void SetAutoMode(int mode, float speed, const CCommandValue& entry);
  void EndAuto();
  void SetControlBar(bool enabled);
  // The buttons the layout adds to the control bar beside the four above (the history, the quick
  // menu) follow the bar, so that a disabled bar shows none of its buttons available.
  void SetLayoutBarButtons(bool enabled);
  void LockControlButtons(bool lock);
  void ShowControl();
  void ShowWaitIcon(bool show);
  // The story goes on: a control-bar button that the keyboard lit (the arrows move the focus
  // among the bar's buttons) goes dark, so that the bar and the story never show two lit things.
  void DarkenControlBarFocus();
  // A button of the control bar has the focus (the keyboard or the pointer lit it): Enter and
  // Space are its, not the story's.
  bool IsControlBarLit();
  void SetIconTempo(float tempo);
  void UpdateSkipButton();

  // ---- Commands ----

  // Sends a command by name to OnAction.
  void SendCommand(const char* name);
  bool OnSystemCommand(const CCommandValue& command);
  bool OnStateCommand(const CCommandValue& command);

 private:
  // The steps of the auto commands of reading and choice.
  void StepAutoUp();
  void StepAutoDown();
  void ToggleAutoMax();
  // Skip begins (the commands "Skip" and "AutoSkip").
  void BeginSkip(bool automatic);
  // The command "EndSkip" with its parameters.
  CCommandValue EndSkipEntry(bool autoFlag, bool withSound, bool soundFlag) const;
  // Reading, choice and skip input: handled or not.
  int OnReadingInput(uint32_t message, platform::WPARAM wParam);
  int OnChoiceInput(uint32_t message, platform::WPARAM wParam);
  int OnSkipInput(uint32_t message, platform::WPARAM wParam);
  // The message's action code for reading and choice input: a left click over the Auto button is
  // left to the button (-1).
  int ReadingActionCode(uint32_t message, platform::WPARAM wParam);
  // The commands of the actions reading and choice share; false for an action neither takes.
  bool SendSharedActionCommand(int action);
  bool IsDecideMouse(int code) const;
  bool IsDecideKey(int virtualKey);
  bool IsAutoOn() const;
  // The "Game" sub-stage's wait ends (a key wait); its auto-wait switch stops when asked.
  void ReleaseGameWait(bool stopSwitch);
  // The decide input while the scene waits for something else than a key (a line that types):
  // every text of the scene shows itself whole, so that the next decide goes on.
  void TypeOutGameTexts();
  // The three 300 ms value actions of a state's entry.
  void TweenSubStages(double gameText, double gameValue, double menuValue);

  // The scene the screen runs: the one it was made with, then the one ContinueScene names.
  CFilePath m_sceneFile;
  CCommandValue m_sceneEntry;
  bool m_memoryMode = false;
  CFilePath m_layoutPath;
  float m_speedFactor = 1.0f;
  bool m_keyWaitShown = false;
  bool m_absoluteSpeed = false;
  bool m_herePassed = false;
  // "SoundGlobalize": the sound steps with the unscaled time.
  bool m_soundGlobalized = false;
  bool m_keyWaitsAllowed = false;
  bool m_skipStartedAutomatically = false;
  bool m_autoSkipHeldBack = false;
  // Milliseconds without input while the control bar shows.
  unsigned m_idleMs = 0;
  bool m_controlHidden = false;
  // The position of the quick save a quick load takes, and the number of its file.
  int m_quickLoadNumber = 0;
  int m_quickLoadFile = 0;
  // The numbers of the quick saves the open quick menu lists, by entry.
  std::vector<int> m_quickMenuSaves;
  // The quick save read as the load was asked for, which the live play takes once the way out of
  // the scene has covered it.
  std::unique_ptr<CPlayData> m_quickLoaded;
  // The confirmations' question, which remembers the control that asked it (the menu button) to
  // light it again as the menu it was asked from comes back after No.
  CScreenQuestion m_question{"Menu/Caution", true};

  // ---- The menus (play_menus.cpp) ----

  // "ClearFocus" to the system menu's button (none for an empty name), "ButtonUnFocus" to the
  // quick menu's buttons and "ButtonFocus" to the quick menu's button of the command.
  void SendFocusMessages(const char* clearFocus, const std::string& focus);
  // Closes the system menu: the window's placement and the three settings files are written.
  void StoreSettings();
  // Changes to the confirmation's state with its entry, the control that has the keys' focus
  // remembered as the one that asked.
  void AskQuestion(int state, const CCommandValue& entry);
  void OpenQuickMenu();
  void OpenSaveLoad(bool saveMode);
  // The command's entry back to the state before the confirmation.
  CCommandValue CancelEntry(int state) const;
  // The confirmation goes back to the state it was asked from, as No answers it.
  void AnswerNo(int state);
  // The chosen quick save is read before the way out of the scene (the entry "Play_QuickLoad")
  // covers it, and the screen changes to the quick load: true. A save that cannot be read is
  // reported over the screen as it stands, which stays: false.
  bool StartQuickLoad();
};
