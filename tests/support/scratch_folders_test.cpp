// Scratch folders go with their maker: removed with all they hold when done with, however the
// process that made them ends, and never by another process.

#include "tests/support/scratch_folders.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the child program ending as `end`, with TMPDIR set to the folder: its standard output,
// and how it ended (the exit code, or 128 + the signal).
std::string RunChild(const std::string& end, const fs::path& tmpdir, int& ended) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> environment = {"TMPDIR=" + tmpdir.string()};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string(*variable).rfind("TMPDIR=", 0) != 0) environment.push_back(*variable);
  }
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = VELMORA_SCRATCH_CHILD, argument = end;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
    ended = -1;
    return output;
  }
  ended = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return output;
}

}  // namespace

// Removal takes what the folder holds, folders, read-only files and pipes, but not what a link
// in it points at; a folder already gone is no failure.
TEST(ScratchFoldersTest, RemovalTakesTheFolderWholeAndFollowsNoLink) {
  test_support::CTemporaryFolder outside;
  outside.Write("Kept/Target.txt", "kept");
  const fs::path folder = test_support::MakeScratchFolder("velmora-scratch");
  EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
  EXPECT_EQ(folder.filename().string().rfind("velmora-scratch-", 0), 0u) << folder;
  fs::create_directories(folder / "a/b/c");
  std::ofstream(folder / "a/b/c/deep.txt") << "deep";
  std::ofstream(folder / "read-only.txt") << "x";
  fs::permissions(folder / "read-only.txt", fs::perms::owner_read);
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  fs::create_directory_symlink(outside.File("Kept"), folder / "link");
  // Enough entries that one read of the folder does not hold them all.
  for (int i = 0; i < 300; ++i) std::ofstream(folder / ("file" + std::to_string(i))) << i;

  EXPECT_EQ(test_support::RemoveScratchFolder(folder), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(outside.Read("Kept/Target.txt"), "kept");
  EXPECT_EQ(test_support::RemoveScratchFolder(folder), 0);
}

// The folder a process made goes when it returns from main or is ended by a signal that has no
// handler of its own; a copy forked from it that exits first leaves it. A handler the program had
// before keeps the signal, and SIGKILL leaves the folder: nothing can remove it then.
TEST(ScratchFoldersTest, TheFolderGoesWithItsProcess) {
  const struct {
    const char* end;
    int ended;
    const char* said;  // after the folder's path
    bool left;
  } kCases[] = {
      {"exit", 0, "", false},
      {"int", 128 + SIGINT, "", false},
      {"term", 128 + SIGTERM, "", false},
      {"hup", 128 + SIGHUP, "", false},
      {"quit", 128 + SIGQUIT, "", false},
      {"abort", 128 + SIGABRT, "", false},
      {"fork", 0, "kept\n", false},
      {"own", 0, "own\n", true},
      {"kill", 128 + SIGKILL, "", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.end);
    test_support::CTemporaryFolder tmpdir("velmora-tmpdir");
    int ended = -1;
    const std::string output = RunChild(c.end, tmpdir.Path(), ended);
    const size_t line = output.find('\n');
    ASSERT_NE(line, std::string::npos) << output;
    const fs::path folder = output.substr(0, line);
    EXPECT_EQ(folder.parent_path(), tmpdir.Path());
    EXPECT_EQ(output.substr(line + 1), c.said);
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(
        test_support::NamesIn(tmpdir.Path()),
        c.left ? std::vector<std::string>{folder.filename().string()} : std::vector<std::string>{});
  }
}
