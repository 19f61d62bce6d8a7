// scratch_folders_child END: makes a scratch folder, writes its path and a line feed on standard
// output, and ends as END says:
//   exit    returns from main
//   int, term, hup, quit, abort
//           by that signal
//   kill    by SIGKILL, which leaves the folder
//   fork    a forked copy exits first; "kept" follows the path when the folder outlived it
//   own     SIGTERM had a handler of the program's own before the folder was made; the signal
//           reaches it, which writes "own" and ends with _exit (the folder stays)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/scratch_folders.h"

namespace {

void OwnHandler(int) {
  static const char kOwn[] = "own\n";
  (void)!write(STDOUT_FILENO, kOwn, sizeof kOwn - 1);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string end = argv[1];
  // The signals whose default action dumps core leave no core file behind.
  const rlimit noCore = {0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (end == "own") signal(SIGTERM, OwnHandler);
  const std::filesystem::path folder = test_support::MakeScratchFolder("velmora-end");
  std::FILE* inside = std::fopen((folder / "inside.txt").c_str(), "w");
  if (inside != nullptr) std::fclose(inside);
  std::printf("%s\n", folder.c_str());
  std::fflush(stdout);
  const struct {
    const char* name;
    int signal;
  } kSignals[] = {{"int", SIGINT},    {"term", SIGTERM}, {"hup", SIGHUP}, {"quit", SIGQUIT},
                  {"abort", SIGABRT}, {"kill", SIGKILL}, {"own", SIGTERM}};
  for (const auto& ending : kSignals) {
    if (end == ending.name) raise(ending.signal);
  }
  if (end == "fork") {
    const pid_t copy = fork();
    if (copy == 0) std::exit(0);
    int status = 0;
    waitpid(copy, &status, 0);
    if (std::filesystem::exists(folder)) std::printf("kept\n");
  }
  return end == "exit" || end == "fork" ? 0 : 3;
}
