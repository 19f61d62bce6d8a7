#pragma once
// The demo's screens opened one after another in one headless run of the game, each from the
// command that opens it to the first frame drawn with it open: the game's own frame loop runs as
// the program runs it, and an observer of its frames sends each screen's command before a frame
// (as a button's order or a key would) and notes the time of each frame presented until the
// screen shows. Each screen is opened several times, closed in between, and given a few frames
// of the screen under it before it opens again.

#include <map>
#include <string>
#include <vector>

namespace demo_screens {

// The time of each opening of a screen, from its command to its first frame drawn.
struct CScreenTimes {
  std::vector<double> milliseconds;
  // The processor time the process used meanwhile.
  std::vector<double> processorMilliseconds;
  // The frames each opening took to show (1: the frame of the command).
  std::vector<int> frames;
};

// The rows, in the order they are opened.
inline constexpr const char* kRows[] = {
    "play",        // "Start" on the title, to the play screen's first frame
    "quick menu",  // "QuickMenu" on the play screen
    "history",     // "BackLog"
    "hide",        // "HideText"
    "save/load",   // "Save": the save page, with the play's thumbnail taken and the saves'
                   // summaries read
    "settings",    // the window menu's settings command, to the dialog's pages shown
    "gallery",     // "Gallery" on the title
    "image view",  // the first CG panel of the gallery
};

// The processor time the process has used, in seconds: on a loaded machine the wall clock also
// counts the time others held the core.
double ProcessorSeconds();

// What the player's data holds before the run: the first `savedPlays` numbered save slots, each a
// play whose message log holds `logEntries` sentences (the save page shows their summaries).
struct CSavedPlays {
  int savedPlays = 0;
  int logEntries = 0;
};

// Runs the game in `dataFolder` (the player's data in `userDataFolder`, made afresh with the
// saves) headless and opens each screen `openings` times. A screen that cannot be reached, or that
// does not show within a few seconds of game time, has no times: `errors` says why, by row ("the
// run" when an error ended the game).
std::map<std::string, CScreenTimes> MeasureScreens(const std::string& dataFolder,
                                                   const std::string& userDataFolder, int openings,
                                                   const CSavedPlays& saves,
                                                   std::map<std::string, std::string>& errors);

}  // namespace demo_screens
