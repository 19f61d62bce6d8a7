#pragma once
// What the game's screens share for the length of a run: the play screens' auto mode and its
// speed, the save and load screen's page and the settings dialog's page. A screen keeps here what
// must outlive it; ResetGameRunState puts the whole as a new process has it.

// The shared auto mode.
inline constexpr int kAutoOff = 1;
inline constexpr int kAutoOn = 2;

struct CGameRunState {
  // kAutoOff or kAutoOn, and the speed of the auto ladder (1 to 32).
  int autoMode = kAutoOff;
  float autoSpeed = 1.0f;
  // The save and load screen's page (0-based), shown again at its next opening.
  int saveLoadPage = 0;
  // The settings dialog's page shown last, shown first at its next opening.
  int settingsPage = 0;
};

// The run's one state.
CGameRunState& GameRunState();
