/*
 * Keeps one stage under a root node and steps it by hand, so a test calls Frame after a change and
 * before Draw or HitPath.
 */
#include "tests/scene3d/decors3d_support.h"

#include <vector>

#include "platform/headless/headless_platform.h"
#include "raster/image_cache.h"
#include "raster/image_png.h"

namespace velmora_test {

std::string PngOfColour(int width, int height, std::uint32_t colour) {
  CSurface picture;
  picture.CreateFilled(width, height, colour);
  std::vector<unsigned char> bytes;
  EncodePng(picture, bytes);
  return std::string(bytes.begin(), bytes.end());
}

C3DStageFixture::C3DStageFixture() {
  platform::headless::InstallHeadless();
  // The cache outlives each fixture, so it is emptied here and again in the destructor to keep
  // tests independent.
  GetImageCache().Clear();
  root.Start();
  root.Appear();
  stage = new C3DStage(0, 800, 600, 400, 300);
  root.AddChild("s", stage);
  stage->Start();
  stage->Appear();
}

C3DStageFixture::~C3DStageFixture() {
  root.RemoveAllChildren();
  root.PurgeRemovedChildren();
  GetImageCache().Clear();
}

void C3DStageFixture::Frame(unsigned ms) {
  root.Tick(ms);
  root.PropagateTransform(CTransform2D());
}

const CSurface& C3DStageFixture::Draw() {
  // Wipes the previous drawing; callers hold a reference to this same surface, so the next Draw
  // changes what they see.
  screen.CreateFilled(800, 600, 0xFFFFFFFFu);
  stage->DrawSelf(screen, CTransform2D(), nullptr);
  return screen;
}

std::string C3DStageFixture::HitPath(double x, double y) {
  std::string path;
  return stage->HitTestPath(x, y, CTransform2D(), false, path) ? path : "-";
}

}  // namespace velmora_test
