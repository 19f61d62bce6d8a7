#pragma once
// The game's two application classes. CGameShell is the window application: the window's
// settings, the player's UserData folder and the engine configuration "UserData/Config.ini" (read
// at start, written at the end), and a message box for every exception that escapes the game.
// CGameApplication is the engine application: its first stage is the title screen with the long
// opening; it loads the declarations of "System/Data.def" and the share variables of
// "UserData/Share.dat" at the beginning and writes them at the end, and its settings command runs
// the game's settings dialog. Before anything, the start-up sweeps the UserData folder of the
// temporary files that writes interrupted by an earlier end of the program left behind.

#include "app/application.h"
#include "app/window_app.h"

class CGameApplication : public CApplication {
 public:
  // The stage manager writes the program's shared data before its switches.
  CGameApplication();
  // Drops every stage, loads the system definitions and makes the title stage the first stage.
  void Begin() override;
  // The engine's definitions, then "System/Data.def" (when the System archive holds it) and the
  // share variables: reset, then read from "UserData/Share.dat" when it exists. A file that
  // cannot be read asks whether to reset them: No ends the program quietly, and so does any
  // answer in a run that no one watches.
  void LoadSystemDefinitions() override;
  // Writes "UserData/Share.dat"; a failure is shown with the save-error box. Its result.
  int SaveData() override;
  // The game's settings dialog over the window; accepted, its three copies become the engine
  // configuration, the game configuration and the key map, which are written to
  // "UserData/Config.ini", "UserData/VLConfig.ini" and "UserData/Key.dat" (each whatever became
  // of the one before, a failure shown once). Cancelled, nothing changes.
  void RunSettingsDialog() override;
};

class CGameShell : public CWindowApp {
 public:
  // What the game application's Run answered; -1 when it did not finish.
  int GetApplicationResult() const { return m_applicationResult; }
  // Run, as the program's entry calls it: an exception that escapes the shell's own start-up is
  // shown (an internal one was shown where it was raised, or needs no box) and the answer is then
  // kRunStartupRefused; running out of memory is shown, then passed on.
  int RunShowingFailures();

 protected:
  // Builds the game application and runs it; every exception that escapes is shown (an internal
  // exception was shown already) and ends the run.
  void RunBody() override;
  // "Velmora!", class "KR07_GAME", 800 x 600, with the game's style, icons and menu.
  int GetWindowSettings(CWindowSettings& settings) override;
  // The UserData folder, the engine configuration, the window's size and place.
  int OnStartup() override;
  // The window's place and size go into the configuration, which is written.
  int OnExit() override;

 private:
  int m_applicationResult = -1;
};
