// velmora: the program's first image. It holds SIGTERM, SIGINT and SIGHUP back and becomes the
// game's program (velmora-game, in the same folder), which lets them through once its handler is
// there (program.cpp). The signal mask outlives exec, so a stop signal that comes while the game's
// program is still being loaded and linked (tens of milliseconds on a busy machine) waits for that
// handler instead of killing the process unsaved. This image is linked statically: no loader
// runs before its first instructions.

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char kGameProgram[] = "velmora-game";

int main(int argc, char** argv) {
  (void)argc;
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGHUP);
  sigprocmask(SIG_BLOCK, &stops, NULL);

  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    fprintf(stderr, "velmora: cannot find the program's folder: %s\n", strerror(errno));
    return 127;
  }
  path[length] = '\0';
  char* name = strrchr(path, '/');
  const size_t folderLength = name != NULL ? (size_t)(name - path) + 1 : 0;
  if (folderLength + sizeof kGameProgram > sizeof path) {
    fputs("velmora: the program's folder has too long a name\n", stderr);
    return 127;
  }
  memcpy(path + folderLength, kGameProgram, sizeof kGameProgram);
  execv(path, argv);
  fprintf(stderr, "velmora: cannot start %s: %s\n", path, strerror(errno));
  return 127;
}
