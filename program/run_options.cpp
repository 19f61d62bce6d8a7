/*
 * Turns the command line into a CRunOptions and works out the folder for the player's data.
 * ParseRunOptions walks the arguments once, filling flags, the frame count and the text fields,
 * and only then checks the combinations, so the order of the options does not matter. An empty
 * string or a frame count of 0 stands for "not given", and those checks rest on it.
 * ChooseUserDataFolder is separate: it looks at the file system and the environment, not at the
 * parsed options.
 */
#include "program/run_options.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The options that take a value, and where it goes.
struct CValueOption {
  const char* name;
  // A pointer to member, so one loop can store the value of any option in the table; a new text
  // option needs a row here and no new branch in the parser.
  std::string CRunOptions::*field;
};
constexpr CValueOption kValueOptions[] = {
    {"--data", &CRunOptions::dataFolder},
    {"--user-data", &CRunOptions::userDataFolder},
    {"--record", &CRunOptions::recordFile},
    {"--replay", &CRunOptions::replayFile},
    {"--frame-hashes", &CRunOptions::frameHashesFile},
    {"--capture", &CRunOptions::captureFolder},
};

bool ParseFrameCount(const std::string& text, int& out) {
  // Nine digits at most keep the number within an int (999999999 is below 2147483647), so atoi
  // below cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  out = std::atoi(text.c_str());
  // Zero is refused because a frame count of 0 means that no --frames was given.
  return out > 0;
}

}  // namespace

bool ParseRunOptions(const std::vector<std::string>& arguments, CRunOptions& out,
                     std::string& error) {
  // Starts from the defaults, so nothing of an earlier parse stays; after a failure, out holds
  // what was read up to the fault.
  out = CRunOptions();
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      out.help = true;
      continue;
    }
    if (argument == "--headless") {
      out.headless = true;
      continue;
    }
    if (argument == "--window") {
      out.window = true;
      continue;
    }
    const bool takesValue = argument == "--frames" ||
                            std::any_of(std::begin(kValueOptions), std::end(kValueOptions),
                                        [&](const CValueOption& o) { return argument == o.name; });
    if (!takesValue) {
      error = "unknown argument " + argument;
      return false;
    }
    // An empty value is refused here, so an empty field later surely means that the option was
    // absent.
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
      error = argument + " needs a value";
      return false;
    }
    // Steps past the value too, so the loop does not read it as an option; when an option is
    // repeated, the last value stands.
    const std::string& value = arguments[++i];
    if (argument == "--frames") {
      if (!ParseFrameCount(value, out.frames)) {
        error = "--frames needs a positive number of frames, not " + value;
        return false;
      }
      continue;
    }
    for (const CValueOption& option : kValueOptions) {
      if (argument == option.name) out.*option.field = value;
    }
  }
  if (!out.replayFile.empty() && !out.recordFile.empty()) {
    error = "--record and --replay exclude each other";
    return false;
  }
  // A replay passes without --frames because its record sets the number of frames.
  if (out.headless && out.replayFile.empty() && out.frames == 0) {
    error = "--headless needs --frames N: without a window nothing else ends the run";
    return false;
  }
  if (out.window && (out.replayFile.empty() || out.headless)) {
    error = "--window shows a replay in the window: it needs --replay and excludes --headless";
    return false;
  }
  if (!out.replayFile.empty() && out.frames != 0) {
    error = "a replay runs the frames of its record; --frames does not apply";
    return false;
  }
  return true;
}

const char* RunOptionsUsage() {
  return "usage: velmora [--data DIR] [--user-data DIR] [--headless --frames N] [--record FILE]\n"
         "               [--replay FILE [--window]] [--frame-hashes FILE] [--capture DIR]\n"
         "  --data DIR          the game's data folder (default: the program's folder)\n"
         "  --user-data DIR     the player's UserData folder\n"
         "  --headless          run on the virtual clock without a window or sound device\n"
         "                      (with --frames N, or as a replay)\n"
         "  --frames N          run N frames, then shut down as a closed window does\n"
         "  --record FILE       store the run's input, clock readings, seed and frame hashes\n"
         "  --replay FILE       play a recorded run back headless, comparing every frame\n"
         "  --window            show the replay in the window (its input the record's alone)\n"
         "  --frame-hashes FILE write one fingerprint of the presented picture per frame\n"
         "  --capture DIR       write each frame as DIR/frameNNNNN.png\n";
}

std::string ChooseUserDataFolder(const std::string& dataFolder, const std::string& given) {
  if (!given.empty()) return given;
  namespace fs = std::filesystem;
  const fs::path data =
      fs::absolute(dataFolder.empty() ? fs::path(".") : fs::path(dataFolder)).lexically_normal();
  // A folder that does not exist fails this test as well and goes on to the fallback below.
  if (access(data.c_str(), W_OK) == 0) return (data / "UserData").string();
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = fs::path(home) / ".local" / "share";
  } else {
    base = data;
  }
  // A path that ends in a slash has an empty filename: run from /opt/game, "." becomes
  // "/opt/game/", and the parent's filename gives "game".
  fs::path name = data.filename();
  if (name.empty()) name = data.parent_path().filename();
  return (base / "velmora" / name / "UserData").string();
}
