// The recorded demo plays shown in the real window (run by tests/app/display/run_display_test.sh
// under Xvfb with openbox) show, frame for frame, what their headless replays draw: the program
// replays a record with --window and stops itself after each frame of a stretch where one line
// gives way to the next, the window's picture is read back from the X server and compared with
// the picture the headless replay presents at the same frame. A line whose previous text shows
// through after the typing point, or a window that misses a changed area, differs here; so does a
// replay, headless or in the window, that leaves its record.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "program/program.h"
#include "raster/surface.h"
#include "tests/program/display/demo_data_folder.h"
#include "tests/program/display/x_window_harness.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace {

using display_test::CChild;
using display_test::CXScreen;
using display_test::kPatience;

constexpr const char* kTitle = "Velmora!";
// The stretches compared, each cut from a record of the demo; the replay ends after its stretch.
struct CStretch {
  const char* what;
  std::string record;
  int firstFrame;
  int lastFrame;
};
const CStretch kStretches[] = {
    // The recorded play, clicked on: the heroine's first line types where the narration stood
    // (the narration is passed at frame 340, her line begins at frame 405 and a click shows it
    // whole at frame 420).
    {"clicked", VELMORA_GOLDENS "/demo_run.rec", 398, 430},
    // The auto-mode play: the narration, typed out, stands through its reading pause and gives
    // way to the heroine's line, whose first character stands where the narration stood at frame
    // 389; her voice ends and the narration after her line begins at frame 626 (the end of a
    // voice counts in the program's time, whichever device plays it).
    {"auto mode", VELMORA_GOLDENS "/demo_auto_run.rec", 380, 400},
    {"auto mode after a voice", VELMORA_GOLDENS "/demo_auto_run.rec", 618, 634},
    // The recorded play's third run, read by auto mode at its first speed: the heroine's first
    // line, voiced, stands until her voice has ended and gives way to the next at frame 6678.
    {"the recorded play in auto mode", VELMORA_GOLDENS "/demo_run.rec", 6670, 6686},
};

// The record cut after `lastFrame`, as a run its frame count stopped there records it.
std::string CutRecord(const std::string& record, int lastFrame) {
  std::ifstream in(record);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    int frame = 0;
    words >> kind >> frame;
    // A run its frame count stopped neither closed nor was asked to end.
    if (kind == "closed" || kind == "ended") continue;
    if ((kind == "input" || kind == "composition" || kind == "hash" || kind == "pointer") &&
        frame > lastFrame)
      continue;
    out << line << '\n';
  }
  return out.str();
}

// The pictures a headless replay of the record, run in this process, presents at the compared
// frames, by frame; with the replay's exit code.
std::map<int, CSurface> HeadlessFrames(const std::string& record, const std::string& userData,
                                       const CStretch& stretch, int& code) {
  std::map<int, CSurface> kept;
  platform::headless::CHeadlessPlatform& headless = platform::headless::InstallHeadless();
  int currentFrame = 0;
  CProgramHooks hooks;
  hooks.consoleBoxes = false;
  hooks.beforeFrame = [&](int frame) { currentFrame = frame; };
  hooks.afterInstall = [&] {
    headless.windows.SetFrameKeeping(platform::headless::FrameKeeping::kPicture);
    headless.windows.SetFrameSink([&](const platform::headless::WindowRecord& window) {
      if (currentFrame < stretch.firstFrame || currentFrame > stretch.lastFrame) return;
      CSurface& picture = kept[currentFrame];
      if (picture.Create(window.pictureWidth, window.pictureHeight) != CSurface::kOk) return;
      for (int y = 0; y < window.pictureHeight; ++y) {
        std::copy_n(window.picture.data() + static_cast<size_t>(y) * window.pictureWidth,
                    window.pictureWidth, picture.GetRow(y));
      }
    });
  };
  code = RunVelmora({"--replay", record, "--data", kDemoData, "--user-data", userData}, hooks);
  platform::headless::InstallHeadless();
  return kept;
}

}  // namespace

TEST(ReplayWindow, ShowsEveryFrameOfALineChangeAsTheHeadlessReplay) {
  for (const CStretch& stretch : kStretches) {
    SCOPED_TRACE(stretch.what);
    test_support::CTemporaryFolder folder;
    const std::string record =
        folder.Write("play.rec", CutRecord(stretch.record, stretch.lastFrame));
    int code = -1;
    const std::map<int, CSurface> frames =
        HeadlessFrames(record, folder.File("HeadlessUserData"), stretch, code);
    ASSERT_EQ(code, 0) << "the headless replay differs";

    CXScreen x;
    ASSERT_TRUE(x.IsOpen());
    // The replay's pointer stands where its record moves it; before the record's first move the
    // real one must not stand over a button (where the stretch before left it).
    x.ParkPointer();
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
      variables.push_back(*variable);
    variables.push_back("VELMORA_STOP_AFTER_FRAMES=" + std::to_string(stretch.firstFrame) + "-" +
                        std::to_string(stretch.lastFrame));
    std::vector<char*> environment;
    for (std::string& entry : variables) environment.push_back(entry.data());
    environment.push_back(nullptr);
    CChild program({"--replay", record, "--window", "--data", kDemoData, "--user-data",
                    folder.File("UserData")},
                   environment.data(), "");
    ASSERT_TRUE(program.Started());
    for (int frame = stretch.firstFrame; frame <= stretch.lastFrame; ++frame) {
      // The replay runs at the game's pace, over a hundred seconds to the last stretch: only a
      // stall fails it.
      ASSERT_TRUE(program.WaitForStop(kPatience, display_test::Wait::kLongWork))
          << "the replay did not reach frame " << frame << ": " << program.Where();
      const auto expected = frames.find(frame);
      ASSERT_NE(expected, frames.end()) << "the headless replay kept no frame " << frame;
      EXPECT_EQ(x.Compare(x.WaitForWindow(kTitle), expected->second), "") << "frame " << frame;
      ASSERT_TRUE(program.Signal(SIGCONT));
    }
    EXPECT_EQ(program.WaitForExit(kPatience), 0) << "the replay in the window differs";
  }
}
