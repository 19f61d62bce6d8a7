#pragma once
// A 3D stage for the decor tests: an 800 x 600 stage "s" with its origin at the centre, under a
// started, shown root node, and the steps of a frame run by hand (tick, the transform pass that
// rebuilds the scene, drawing onto a white screen, the end of the frame).

#include <memory>
#include <string>

#include "decor/core/node.h"
#include "raster/surface.h"
#include "scene3d/stage3d.h"

namespace velmora_test {

// A PNG picture of one colour, as bytes for a pack.
std::string PngOfColour(int width, int height, std::uint32_t colour);

class C3DStageFixture {
 public:
  C3DStageFixture();
  ~C3DStageFixture();

  // Attaches the decor under the stage ("s/" + path), starts and shows it.
  template <class Decor>
  Decor& Add(const std::string& path, Decor* decor) {
    root.AddChild("s/" + path, decor);
    decor->Start();
    decor->Appear();
    return *decor;
  }
  // Tick, then the transform pass (which rebuilds a dirty stage).
  void Frame(unsigned ms = 16);
  // The scene drawn over a white 800 x 600 screen.
  const CSurface& Draw();
  // The hit test path of the stage at the screen point, "-" when nothing is hit.
  std::string HitPath(double x, double y);

  CNode root{0, 0, 0};
  C3DStage* stage;
  CSurface screen;
};

}  // namespace velmora_test
