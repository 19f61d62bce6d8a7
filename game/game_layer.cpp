#include "game/game_layer.h"

#include <memory>

#include "game/flow/scene_stage.h"
#include "game/saveload/scene_flow_link.h"
#include "game/script/game_compiler.h"

namespace {

// A load from the save and load screen alone (from the title): the flow starts on the live play
// that the load filled, at its scene point.
std::unique_ptr<CStageBase> MakeSceneFlow(const CFilePath& sceneList) {
  return std::make_unique<CSceneStage>(sceneList);
}

}  // namespace

void InstallGameLayer() {
  // The game's statement and commands reach the compiles made at run time (commands whose
  // arguments became known, modules loaded on demand) of the game's screens.
  InstallGameScript();
  SetSceneFlowMaker(&MakeSceneFlow);
}
