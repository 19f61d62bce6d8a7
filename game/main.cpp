// velmora: the game's program (game/program.h).
#include <string>
#include <vector>

#include "game/program.h"

int main(int argc, char** argv) {
  return RunVelmora(std::vector<std::string>(argv + 1, argv + argc));
}
