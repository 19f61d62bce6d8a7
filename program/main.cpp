// velmora: the game's program (program/program.h).
#include <string>
#include <vector>

#include "program/program.h"

int main(int argc, char** argv) {
  return RunVelmora(std::vector<std::string>(argv + 1, argv + argc));
}
