#pragma once
// A game screen that stands under the screen a test calls on top of it: it takes every result
// the called screen returns and keeps it.

#include <string>
#include <vector>

#include "game/stage/game_stage.h"

namespace game_test {

class CResultCaller : public CGameStage {
 public:
  using CGameStage::CGameStage;
  bool AcceptsResult(CStageBase&, const std::string& result) override {
    results.push_back(result);
    return true;
  }
  std::vector<std::string> results;
};

}  // namespace game_test
