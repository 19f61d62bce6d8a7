#pragma once
// The game layer's part in the engine's wiring.

// Installs what the game layer adds to the engine: the compiler of the game's screens for the
// compiles made at run time, the makers of the game's screens in the screens' table (each row
// that is still empty, so that a stand-in put there first stays), and the writer of the
// already-read record at the stage managers' switches. The engine's wiring calls it last; calling
// it again changes nothing.
void InstallGameLayer();

// Puts what the game's screens share for the length of a run (the reading mode, the save and load
// screen's page, the settings dialog's page) as a new process has it. The program calls it as a
// run begins, so that a second run in one process (a test's replay after its recording) starts
// where the first one started.
void ResetGameRunState();
