/*
 * Connects the engine to the game's screens through a table of maker functions. InstallGameLayer
 * fills the table, and a screen then opens another through GameScreens() without knowing its
 * class, as the play screen does for the hide and history screens. The makers here return a stage
 * the caller owns, as a CStageBase, and move the pictures they receive into it.
 */
#include "game/game_layer.h"

#include <memory>
#include <string>
#include <utility>

#include "decor/core/stage_manager.h"
#include "game/backlog/backlog_stage.h"
#include "game/flow/scene_stage.h"
#include "game/gallery/gallery_stage.h"
#include "game/gallery/image_view_stage.h"
#include "game/hide/hide_stage.h"
#include "game/play/play_stage.h"
#include "game/saveload/save_load_stage.h"
#include "game/script/game_compiler.h"
#include "game/stage/game_run_state.h"
#include "game/stage/game_screens.h"
#include "game/stage/game_stage.h"
#include "game/title/title_stage.h"
#include "raster/surface.h"

namespace {

// The layout of the message history.
constexpr const char* kBackLogLayout = "General\\BackLog\\BackLog.txt";

std::unique_ptr<CStageBase> MakePlayStage(const CFilePath& script, const CCommandValue& entry,
                                          bool memoryMode) {
  auto stage = std::make_unique<CPlayStage>(script, entry);
  // Set while the pointer still has the play stage's type; the caller receives it as a CStageBase.
  stage->SetMemoryMode(memoryMode);
  return stage;
}

std::unique_ptr<CStageBase> MakeSaveLoadStage(std::unique_ptr<CSurface> oldVision, bool saveMode) {
  return std::make_unique<CSaveLoadStage>(std::move(oldVision), saveMode);
}

std::unique_ptr<CStageBase> MakeBackLogStage(std::unique_ptr<CSurface> oldVision,
                                             std::unique_ptr<CSurface> scene) {
  return std::make_unique<CBackLogStage>(CFilePath(kBackLogLayout), std::move(oldVision),
                                         std::move(scene));
}

std::unique_ptr<CStageBase> MakeHideStage(std::unique_ptr<CSurface> shown,
                                          std::unique_ptr<CSurface> textHidden,
                                          std::unique_ptr<CSurface> frameHidden, bool textShown) {
  return std::make_unique<CHideStage>(std::move(shown), std::move(textHidden),
                                      std::move(frameHidden), textShown);
}

std::unique_ptr<CStageBase> MakeGalleryStage() { return std::make_unique<CGalleryStage>(); }

std::unique_ptr<CStageBase> MakeImageViewStage(std::unique_ptr<CSurface> backdrop,
                                               const std::vector<CFilePath>& pictures,
                                               bool wrapAround) {
  auto view = std::make_unique<CImageViewStage>(wrapAround);
  view->SetBackdrop(std::move(backdrop));
  // Pictures are added in the order of the list; an empty list gives a view with a backdrop alone.
  for (const CFilePath& picture : pictures) view->AddImage(picture);
  return view;
}

// Fills the row when it is empty.
template <typename Maker>
void Fill(Maker& row, Maker maker) {
  // Both parameters share one type, so a maker whose signature differs from its row's does not
  // compile.
  if (row == nullptr) row = maker;
}

// Loads the scene list into a temporary flow stage that is not started, and drops it on return, so
// each call reads the list again. Index 0 is a valid find, hence the comparison with >= 0.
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
  // A reference to the shared table: the rows filled below are the ones the screens call through.
  CGameScreenMakers& screens = GameScreens();
  Fill(screens.title, &MakeTitleStage);
  Fill(screens.flow, &MakeSceneFlow);
  Fill(screens.play, &MakePlayStage);
  Fill(screens.saveLoad, &MakeSaveLoadStage);
  Fill(screens.history, &MakeBackLogStage);
  Fill(screens.hide, &MakeHideStage);
  Fill(screens.gallery, &MakeGalleryStage);
  Fill(screens.imageView, &MakeImageViewStage);
  Fill(screens.hasScenePoint, &HasScenePoint);
  // Set outright, not through Fill: a writer installed earlier is replaced, and a second call sets
  // the same function again.
  SetStageSwitchWriter(&CGameStage::SavePlayerDataAtSwitch);
}

// Assigns a fresh value to the existing object, so references to it stay valid and a field added
// later is reset too, without a change here.
void ResetGameRunState() { GameRunState() = CGameRunState(); }
