/*
 * Gives the scene flow its way to the play screen: the installed link when there is one, otherwise
 * a built-in one that drives CPlayStage directly.
 */
#include "game/flow/scene_play_link.h"

#include <utility>

#include "game/play/play_stage.h"

namespace {

// The play screen itself.
class CPlayStageLink : public CScenePlayLink {
 public:
  std::unique_ptr<CStageBase> MakePlayStage(const CFilePath& script, const CCommandValue& entry,
                                            bool memoryMode) override {
    auto stage = std::make_unique<CPlayStage>(script, entry);
    stage->SetMemoryMode(memoryMode);
    return stage;
  }

  void ContinueScene(CStageBase& playStage, const CFilePath& script, const CCommandValue& entry,
                     bool removeDecors) override {
    // The cast is unchecked: playStage must really be a CPlayStage, as the ones MakePlayStage
    // returns here are.
    auto& play = static_cast<CPlayStage&>(playStage);
    play.ContinueScene(script, entry, removeDecors);
    play.Update(1);
  }

  void SwitchAutoModeOff() override { CPlayStage::SetSharedAutoMode(kAutoOff, 1.0f); }
};

CScenePlayLink* g_link = nullptr;

}  // namespace

// Handing back the old link lets a caller put it back afterwards.
CScenePlayLink* SetScenePlayLink(CScenePlayLink* link) { return std::exchange(g_link, link); }

CScenePlayLink& ScenePlayLink() {
  static CPlayStageLink playStageLink;
  return g_link != nullptr ? *g_link : playStageLink;
}
