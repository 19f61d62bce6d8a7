#pragma once
// A game screen that stands under the screen a test calls on top of it (as the play screen, the
// title or the gallery do): it keeps every result the called screen returns.

#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "game/stage/game_stage.h"
#include "script/values/variant.h"

namespace game_test {

class CResultCaller : public CGameStage {
 public:
  using CGameStage::CGameStage;
  // A caller without a script of its own.
  CResultCaller() : CGameStage(CFilePath(), CCommandValue("Main")) {}
  void OnReturned(CStageBase&, const std::string& result) override { results.push_back(result); }
  std::vector<std::string> results;
};

}  // namespace game_test
