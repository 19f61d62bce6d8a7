#pragma once
// A stand-in of the play screen, put in the play screen's row of the screens' table for the life
// of a CStandInPlayScreens. It runs the scene script as its own script (or nothing, for tests that
// only need the flow's first call) and, at the first update after the script stopped, asks its
// caller for the next scene and plays it in place, or returns "EndGame" when there is none, as the
// play screen does at the end of its scene; retiring, it releases every sound channel, as the play
// screen does.

#include <string>
#include <vector>

#include "game/stage/game_screens.h"

namespace game_test {

class CStandInPlayScreens {
 public:
  // runsScenes: the stand-ins run their scene scripts; otherwise they stay as they are made.
  explicit CStandInPlayScreens(bool runsScenes = true);
  ~CStandInPlayScreens();
  CStandInPlayScreens(const CStandInPlayScreens&) = delete;
  CStandInPlayScreens& operator=(const CStandInPlayScreens&) = delete;

  bool runsScenes;
  // The play screens made: the scene script's file name, " replay" added in memory mode.
  std::vector<std::string> made;
  // The scenes handed over: the scene script's file name, then " cleared" or " kept" (the
  // decors of the scene before).
  std::vector<std::string> continued;

 private:
  decltype(CGameScreenMakers::play) m_kept;
};

}  // namespace game_test
