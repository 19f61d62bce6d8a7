/*
 * Keeps two process-wide function pointers, both null until one is installed. Each setter answers
 * the pointer it replaced, so a caller can put the earlier one back afterwards.
 */
#include "game/saveload/scene_flow_link.h"

namespace {

CSceneFlowMaker g_sceneFlowMaker = nullptr;
CScenePointCheck g_scenePointCheck = nullptr;

}  // namespace

CSceneFlowMaker SetSceneFlowMaker(CSceneFlowMaker maker) {
  const CSceneFlowMaker replaced = g_sceneFlowMaker;
  g_sceneFlowMaker = maker;
  return replaced;
}

CSceneFlowMaker GetSceneFlowMaker() { return g_sceneFlowMaker; }

CScenePointCheck SetScenePointCheck(CScenePointCheck check) {
  const CScenePointCheck replaced = g_scenePointCheck;
  g_scenePointCheck = check;
  return replaced;
}

CScenePointCheck GetScenePointCheck() { return g_scenePointCheck; }
