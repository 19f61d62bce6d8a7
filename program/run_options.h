#pragma once
// The program's command line, and where the player's data lives.
//
//   velmora [--data DIR] [--user-data DIR] [--headless --frames N] [--record FILE]
//           [--replay FILE [--window]] [--frame-hashes FILE] [--capture DIR]

#include <string>
#include <vector>

struct CRunOptions {
  // The game's data folder; empty: the program's own folder.
  std::string dataFolder;
  // The UserData folder itself; empty: chosen by ChooseUserDataFolder.
  std::string userDataFolder;
  // Runs on the virtual clock without a window or sound device (so does a replay).
  bool headless = false;
  // A replay shown in the real window, on the record's clock, with the player's input ignored.
  bool window = false;
  // Frames to run before shutting down as a closed window does; 0: until the window closes.
  int frames = 0;
  std::string recordFile;
  std::string replayFile;
  std::string frameHashesFile;
  std::string captureFolder;
  bool help = false;
};

// Reads the arguments (without the program's name). False with the reason when one is unknown,
// lacks its value, or does not fit with the others.
bool ParseRunOptions(const std::vector<std::string>& arguments, CRunOptions& out,
                     std::string& error);
// The usage text.
const char* RunOptionsUsage();

// The player's UserData folder: the one given, else "UserData" beside the data when the data
// folder is writable, else $XDG_DATA_HOME (by default ~/.local/share) + "/velmora/<name of the
// data folder>/UserData".
std::string ChooseUserDataFolder(const std::string& dataFolder, const std::string& given);
