#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/shell.h"
#include "platform/console_backend.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temporary_folder.h"

namespace {

using platform::headless::InstallHeadless;

// The first detached context is kept: a second DisableIme changes nothing, EnableIme gives it
// back once, and EnableIme with nothing kept does nothing.
TEST(Shell, InputMethodContextIsKeptOnce) {
  auto& headless = InstallHeadless();
  platform::WindowHandle window = headless.windows.OpenWindow();
  EnableIme(window);
  EXPECT_EQ(headless.inputMethods.AttachCount(), 0);

  platform::InputMethodContext kept = DisableIme(window);
  EXPECT_NE(kept, 0u);
  EXPECT_EQ(DisableIme(window), kept);
  EXPECT_EQ(headless.inputMethods.DetachCount(), 1);
  EXPECT_TRUE(headless.inputMethods.IsDetached(window));

  EnableIme(window);
  EXPECT_FALSE(headless.inputMethods.IsDetached(window));
  EnableIme(window);
  EXPECT_EQ(headless.inputMethods.AttachCount(), 1);
}

// Programs get an argument vector: text a shell would act on, and text of any length, arrive
// as they are; Shift-JIS becomes UTF-8.
TEST(Shell, ProgramsStartFromAnArgumentVector) {
  auto& headless = InstallHeadless();
  std::string longArgument(2000, 'x');
  EXPECT_EQ(RunProgram({"player", "a; rm -rf ~ $(id) `id` | cat", longArgument, "\x83\x65\x83\x58"},
                       true),
            0);
  headless.launcher.QueueResult(false);
  EXPECT_EQ(RunProgram({"missing"}, false), 1);
  EXPECT_EQ(RunProgram({}, false), 1);

  auto log = headless.launcher.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].arguments, (std::vector<std::string>{"player", "a; rm -rf ~ $(id) `id` | cat",
                                                        longArgument, "テス"}));
  EXPECT_TRUE(log[0].wait);
  EXPECT_FALSE(log[1].wait);
}

// Addresses go out as written; documents as the OS's names. The answer is true on failure.
TEST(Shell, ShellOpenTellsAddressesFromDocuments) {
  auto& headless = InstallHeadless();
  EXPECT_FALSE(ShellOpen("https://example.com/?a=1&b=$(id)"));
  EXPECT_FALSE(ShellOpen("mailto:someone@example.com"));
  EXPECT_FALSE(ShellOpen("\\tmp\\ReadMe.txt"));
  headless.launcher.QueueResult(false);
  EXPECT_TRUE(ShellOpen("https://example.com/"));
  EXPECT_TRUE(ShellOpen(""));

  auto log = headless.launcher.Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].opened, "https://example.com/?a=1&b=$(id)");
  EXPECT_EQ(log[1].opened, "mailto:someone@example.com");
  EXPECT_EQ(log[2].opened, "/tmp/ReadMe.txt");
  EXPECT_TRUE(log[0].arguments.empty());
}

// The real launcher runs the program itself, never a shell: the argument reaches it unchanged.
TEST(Shell, ProcessLauncherNeverInvolvesAShell) {
  const test_support::CTemporaryFolder folder("velmora-launch");
  const std::filesystem::path& root = folder.Path();
  platform::CProcessLauncher launcher;
  std::string literal = (root / "x$(touch injected);y").string();
  EXPECT_TRUE(launcher.Run({"touch", literal}, true));
  EXPECT_TRUE(std::filesystem::exists(literal));
  EXPECT_FALSE(std::filesystem::exists("injected"));
  EXPECT_FALSE(std::filesystem::exists(root / "x"));
  EXPECT_FALSE(launcher.Run({"/nonexistent/velmora-program"}, true));
  EXPECT_FALSE(launcher.Run({}, false));
}

}  // namespace
