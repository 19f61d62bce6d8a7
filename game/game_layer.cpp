#include "game/game_layer.h"

#include <memory>
#include <string>

#include "game/flow/scene_stage.h"
#include "game/play/play_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/saveload/scene_flow_link.h"
#include "game/script/game_compiler.h"
#include "game/title/title_stage.h"

namespace {

// A load from the save and load screen alone (from the title): the flow starts on the live play
// that the load filled, at its scene point.
std::unique_ptr<CStageBase> MakeSceneFlow(const CFilePath& sceneList) {
  return std::make_unique<CSceneStage>(sceneList);
}

bool HasScenePoint(const CFilePath& sceneList, const std::string& point) {
  CSceneStage flow(sceneList);
  flow.LoadScript();
  return flow.FindScenePoint(point) >= 0;
}

}  // namespace

void InstallGameLayer() {
  // The game's statement and commands reach the compiles made at run time (commands whose
  // arguments became known, modules loaded on demand) of the game's screens.
  InstallGameScript();
  SetSceneFlowMaker(&MakeSceneFlow);
  SetScenePointCheck(&HasScenePoint);
  // The title screen the flow goes back to; a maker put in its place (a test's) stays, so that
  // wiring the engine again changes nothing.
  if (const CTitleStageMaker kept = SetTitleStageMaker(&MakeTitleStage)) SetTitleStageMaker(kept);
}

void ResetGameRunState() {
  CPlayStage::SetSharedAutoMode(kAutoOff, 1.0f);
  CSaveLoadStage::ResetCurrentPage();
}
