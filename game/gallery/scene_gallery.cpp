// The scene mode of the gallery: "System/GalleryScene.def" read into its entries, one page of
// twenty thumbnail panels, the question before a replay when the configuration asks it, and the
// replay itself: a scene flow in memory mode called over the gallery. The replay releases every
// sound; when it returns, the gallery's music starts again.

#include <memory>

#include "decor/core/stage_services.h"
#include "game/data/game_config.h"
#include "game/data/play_data.h"
#include "game/gallery/gallery_stage.h"
#include "game/stage/game_screens.h"
#include "script/values/command_value.h"

namespace {

constexpr int kScenePanels = 20;

CCommandValue NumberedEntry(const char* name, int number) {
  CCommandValue entry(name);
  entry.AddIntParam("number", number);
  return entry;
}

}  // namespace

void CGalleryStage::LoadSceneDefinition(const CFilePath& file) {
  // The reader empties the entries first; a fault in the file ends the program.
  m_sceneUnlocked = ReadSceneDefinition(file, *this, m_sceneEntries);
}

void CGalleryStage::ShowScenePage(int page) {
  if (page != 0) return;
  m_record.scenePage = 0;
  m_wheelCount = 0;
  LockPageButton(0);
  RemoveDecor("Panel*, Music*");
  ShowGridPanels(0, &CGalleryStage::CreateScenePanel);
  RunPageEntry("Act_ShowScenePage", 0, kScenePanels - 1);
}

void CGalleryStage::CreateScenePanel(int x, int y, int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_sceneEntries.size())) return;
  const CGallerySceneEntry& scene = m_sceneEntries[static_cast<std::size_t>(entry)];
  AddGridPanel(x, y, entry, scene.unlocked, scene.thumbnail);
}

void CGalleryStage::AskScenePlay(int entry) {
  m_selectedScene = entry;
  if (entry < 0 || entry >= static_cast<int>(m_sceneEntries.size())) return;
  if (!m_sceneEntries[static_cast<std::size_t>(entry)].unlocked) return;
  SendDecorMessage("Panel" + std::to_string(entry), "ButtonPressLock");
  if (GameConfig().IsCautionPlayScene()) {
    ChangeStateWithEntry(kStateSceneCaution, CCommandValue("Act_SceneCaution"));
    return;
  }
  RunEntry(CCommandValue("SelectPanel"));
  ChangeStateWithEntry(kStateSceneReplay, NumberedEntry("Act_ScenePlay", entry));
}

void CGalleryStage::OnCautionCommand(const CCommandValue& command) {
  const std::string& name = command.GetName();
  if (name == "Yes") {
    m_question.AnsweredNo(false);
    ChangeStateWithEntry(kStateSceneReplay, NumberedEntry("Act_ScenePlay", m_selectedScene));
  } else if (name == "No") {
    m_question.AnsweredNo(true);
    ChangeStateWithEntry(kStateScene, NumberedEntry("Act_SceneCancel", m_selectedScene));
  }
}

void CGalleryStage::PlayScene() {
  // The scene page comes back through "Act_SceneReturn" once the replay has returned
  // (OnReturned); without a replay, at once.
  if (StartSceneReplay(m_selectedScene)) return;
  ForceStateWithEntry(kStateScene, NumberedEntry("Act_SceneReturn", m_selectedScene));
}

bool CGalleryStage::StartSceneReplay(int entry) {
  if (entry < 0 || entry >= static_cast<int>(m_sceneEntries.size())) return false;
  const CGallerySceneEntry& scene = m_sceneEntries[static_cast<std::size_t>(entry)];
  if (!scene.unlocked) return false;
  std::unique_ptr<CStageBase> flow = GameScreens().flow(scene.sceneFile, true);
  // The replay starts in silence and from a fresh play.
  if (CStageSound* sound = GetSoundSystem()) sound->ReleaseAll();
  PlayData().Reset();
  m_sceneReplayOpen = true;
  CallStage(std::move(flow));
  return true;
}

void CGalleryStage::ReturnFromSceneReplay() {
  m_sceneReplayOpen = false;
  ForceStateWithEntry(kStateScene, NumberedEntry("Act_SceneReturn", m_selectedScene));
}
