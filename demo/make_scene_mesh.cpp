// Makes the 3D object of the demo's title and writes it into the folder given:
//   Gem.lwo   a gold octahedron of half size kHalf (its six corners on the axes), one surface
//             "Gem", as a mesh object of the older form.
//
//   demo_scene_mesh OUTPUT-FOLDER

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/mesh_writer/mesh_writer.h"

namespace {

constexpr float kHalf = 120;

// The octahedron: corners 0/1 on +x/-x, 2/3 on +y/-y, 4/5 on +z/-z; one triangle per octant,
// counter-clockwise seen from outside.
CMeshWriter Gem() {
  CMeshWriter w;
  w.Form("LWOB");
  const float h = kHalf;
  w.Points({h, 0, 0, -h, 0, 0, 0, h, 0, 0, -h, 0, 0, 0, h, 0, 0, -h});
  w.Open("SRFS");
  w.S0("Gem");
  w.Close();
  w.Open("POLS");
  for (int octant = 0; octant < 8; ++octant) {
    const int sx = octant & 1, sy = (octant >> 1) & 1, sz = (octant >> 2) & 1;
    const int x = sx, y = 2 + sy, z = 4 + sz;
    // (x, y, z) turns counter-clockwise seen from outside in the octants where an even number of
    // axes point negative; in the others its mirror image does.
    const bool even = (sx + sy + sz) % 2 == 0;
    w.U2(3);
    w.U2(static_cast<unsigned>(x));
    w.U2(static_cast<unsigned>(even ? y : z));
    w.U2(static_cast<unsigned>(even ? z : y));
    w.I2(1);
  }
  w.Close();
  w.Open("SURF");
  w.S0("Gem");
  w.Open("COLR", true);
  w.U1(232), w.U1(184), w.U1(72), w.U1(0);
  w.Close();
  w.Open("DIFF", true);
  w.I2(230);
  w.Close();
  w.Close();
  w.Close();
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_scene_mesh OUTPUT-FOLDER\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/Gem.lwo";
  std::ofstream out(path, std::ios::binary);
  out << Gem().Bytes();
  if (!out.flush()) {
    std::fprintf(stderr, "demo_scene_mesh: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
