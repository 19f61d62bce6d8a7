#pragma once
// A journey's fixture: the game in its real window on a UserData folder of its own as a finished
// play of the demo leaves it, the title standing, and its picture.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "raster/surface.h"
#include "tests/program/display/journey_harness.h"
#include "tests/support/temporary_folder.h"

namespace journey {

class CFinishedPlayJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    userData = folder.File("UserData");
    ASSERT_EQ(PrepareFinishedPlay(userData), "");
    game = std::make_unique<CGameWindow>(userData);
    ASSERT_EQ(game->WaitForTitle(), "");
    ASSERT_TRUE(game->Shot(title));
  }

  test_support::CTemporaryFolder folder{"velmora-journey"};
  std::string userData;
  std::unique_ptr<CGameWindow> game;
  // The title's picture once it stood.
  CSurface title;
};

}  // namespace journey
