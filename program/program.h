#pragma once
// The program velmora: reads its command line, finds the game's data and the player's UserData
// folder, starts the real window (SDL2) or the headless backend, and runs the game; a run may be
// limited to a number of frames, recorded, replayed against its record, hashed and captured
// frame by frame (program/run_session.h).
//
// Exit codes: 0 after a normal end, or at once when another copy runs on the same UserData folder
// (its window is brought to the front); 1 when a replay differs from its record; 2 for a mistake on
// the command line, a data folder that is missing or holds no game, a record that cannot be read
// or is damaged, an output file that cannot be written, or no display; 3 when the window cannot be
// made or the player refused to start; 4 when an error ended the game (its box told why); 10 when
// the start-up check refused.

#include <functional>
#include <string>
#include <vector>

// What a test adds to a run of the program.
struct CProgramHooks {
  // Called once the platform's services are installed, before the window is made (a test sets
  // up the headless display here).
  std::function<void()> afterInstall;
  // Called before the messages of each frame are taken (a test injects input here).
  std::function<void(int frame)> beforeFrame;
  // Message boxes of a headless run go to standard error; off, they are recorded by the
  // headless backend as it is installed.
  bool consoleBoxes = true;
};

// Runs the program with its arguments (without the program's name).
int RunVelmora(const std::vector<std::string>& arguments, const CProgramHooks& hooks = {});
