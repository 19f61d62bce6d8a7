// The demo's 3D scene: a red cube in a 3D stage makes a quarter turn in one second; its frames
// at 0, 500 and 1000 ms equal their golden pictures.

#include <gtest/gtest.h>

#include <string>

#include "raster/surface.h"
#include "tests/actions/action_test_support.h"
#include "tests/support/golden_pictures.h"
#include "tests/support/stage_runner.h"
#include "tools/mesh_writer/mesh_writer.h"

namespace {

TEST(Turn3DScene, GoldenFramesOfTheQuarterTurn) {
  CMeshWriter cube = LwobCube({}, 100);
  cube.Close();
  velmora_test::CStageRunner runner;
  runner.Start(velmora_test::ScriptStage(velmora_test::PackedDemoScene("turn3d.txt"),
                                         {{"Cube.lwo", cube.Bytes()}}));
  CSurface screen;
  screen.CreateFilled(800, 600, 0xFF000000u);
  const char* const kFrames[] = {"turn3d_0ms.png", "turn3d_500ms.png", "turn3d_1000ms.png"};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(kFrames[frame]);
    if (frame > 0) runner.RunFrames(50, 10);
    runner.DrawFrame(screen);
    EXPECT_EQ(
        velmora_test::CompareWithGolden(screen, std::string("actions/goldens/") + kFrames[frame]),
        "");
  }
  runner.manager.Shutdown();
}

}  // namespace
