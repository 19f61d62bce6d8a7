#pragma once
// A stage runner: one stage manager over the recording test shell, with the stage background and
// the actions' commands installed, the headless backend, frames on the virtual clock, input through
// the shell's main-window chain, and the notes of the test command "Note" run by stage and object
// scripts.
//
//   velmora_test::CStageRunner runner;  // or CStageRunner runner{myShell} with a derived shell
//   CStage& stage = runner.Start(velmora_test::ScriptStage(
//       "motion Main() { WaitKey(); Note(v = \"on\"); }"));
//   runner.RunFrame(16);                // the clock moves on 16 ms, then one frame of 16 ms
//   runner.PressKey(platform::VK_RETURN);
//   runner.RunFrames(16, 2);            // the wait ends in the first, the script goes on next
//   EXPECT_EQ(runner.notes, (std::vector<std::string>{"on@48"}));
//
// A test fixture holds a runner as a member (`runner.manager`, `runner.shell` and
// `runner.headless` are its parts); the runner shuts the manager down when it goes.

#include <memory>
#include <string>
#include <vector>

#include "decor/core/stage.h"
#include "decor/core/stage_manager.h"
#include "platform/headless/headless_platform.h"
#include "platform/message_listener.h"
#include "raster/geometry.h"
#include "tests/support/note_command.h"
#include "tests/support/script_packs.h"
#include "tests/support/stage_shell.h"

class CSurface;

namespace velmora_test {

// The path of "Main.txt" in a new script pack (a folder no other call used) that holds the
// script and the other members.
std::string PackMainScript(const std::string& script, const CPackMembers& others = {});

// A stage of the kind running "Main" of the script, packed as PackMainScript does.
template <class Stage = CStage>
std::unique_ptr<Stage> ScriptStage(const std::string& script, const CPackMembers& others = {}) {
  return std::make_unique<Stage>(CFilePath(PackMainScript(script, others)), CCommandValue("Main"));
}

// A stage without a script.
std::unique_ptr<CStage> EmptyStage();

class CStageRunner {
 public:
  // With a shell of the runner's own.
  CStageRunner();
  // With the test's shell, which outlives the runner.
  explicit CStageRunner(CTestStageShell& testShell);
  ~CStageRunner();
  CStageRunner(const CStageRunner&) = delete;
  CStageRunner& operator=(const CStageRunner&) = delete;

  // Makes the stage the manager's first (its start script runs to its first wait); the stage.
  template <class Stage>
  Stage& Start(std::unique_ptr<Stage> stage) {
    Stage& started = *stage;
    manager.SetFirstStage(std::move(stage));
    return started;
  }

  // Moves the virtual clock on by ms and runs one frame of ms: the manager's BeginFrame and Update.
  void RunFrame(unsigned ms);
  void RunFrames(unsigned ms, int count);
  // Prepares and draws the current stage on screen (the changed cells only) and presents them;
  // the rectangles presented.
  std::vector<CIntRect> DrawFrame(CSurface& screen);

  // Offers a window message to the main window's chain, as the shell's window does; its answer.
  int SendMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
  // A key press after the key filter (the private press message with the virtual-key code).
  int PressKey(int virtualKey);
  // A left click at the point of the picture (the pointer moves there first).
  int Click(int x, int y);
  // A turn of the wheel by delta (120 a notch, negative towards the user).
  int Wheel(int delta);

 private:
  // One of the two: the runner's own shell, or the test's.
  CStageRunner(std::unique_ptr<CTestStageShell> ownShell, CTestStageShell* testShell);

  std::unique_ptr<CTestStageShell> m_ownShell;

 public:
  CStageTestEnvironment environment;
  platform::headless::CHeadlessPlatform& headless;
  CTestStageShell& shell;
  CStageManager manager;
  // "<value>@<ms>" for every "Note(v = <value>)" a script ran, ms being the time of the frames run
  // so far, the one that ran it included (0 before the first frame).
  std::vector<std::string> notes;

 private:
  unsigned m_elapsed = 0;
  CNoteCommand m_noteCommand;
};

}  // namespace velmora_test
