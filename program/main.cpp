// velmora-game: the game's program (program/program.h), which velmora (launcher.c) becomes.
#include <signal.h>

#include <string>
#include <vector>

#include "program/program.h"

namespace {

// From the program's first moment, before the libraries' own set-up, SIGTERM, SIGINT and SIGHUP
// are held back: RunVelmora lets them through once its handler is there, so one that came early
// ends the run like any later one instead of killing the process unsaved. A pre-initialiser runs
// before any shared library's initialisers.
void HoldStopSignals(int, char**, char**) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

}  // namespace

using CPreInitialiser = void (*)(int, char**, char**);
__attribute__((section(".preinit_array"), used)) const CPreInitialiser g_holdStopSignals =
    HoldStopSignals;

int main(int argc, char** argv) {
  return RunVelmora(std::vector<std::string>(argv + 1, argv + argc));
}
