#include "game/saveload/scene_flow_link.h"

namespace {

CSceneFlowMaker g_sceneFlowMaker = nullptr;

}  // namespace

CSceneFlowMaker SetSceneFlowMaker(CSceneFlowMaker maker) {
  const CSceneFlowMaker replaced = g_sceneFlowMaker;
  g_sceneFlowMaker = maker;
  return replaced;
}

CSceneFlowMaker GetSceneFlowMaker() { return g_sceneFlowMaker; }
