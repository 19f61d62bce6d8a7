/*
 * Replaces the maker of play screens with one that logs each request and returns a simple stage.
 * That stage runs its scene script, asks its caller for the next scene when the script has
 * finished, and returns "EndGame" when there is none. Makers and stages reach the live
 * CStandInPlayScreens through a file-level pointer, which is null outside its lifetime.
 */
#include "tests/game/support/stand_in_play.h"

#include <memory>

#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/file_path.h"
#include "game/play/play_stage.h"
#include "game/stage/game_stage.h"

namespace game_test {

namespace {

CStandInPlayScreens* g_screens = nullptr;

class CStandInPlayStage : public CGameStage {
 public:
  // A stand-in that runs no scene stays until something else ends it.
  CStandInPlayStage(const CFilePath& script, const CCommandValue& entry, bool runs)
      : CGameStage(runs ? script : CFilePath(), runs ? entry : CCommandValue("Main")),
        m_runs(runs) {}

  int GetStageKind() const override { return kPlayStageKind; }
  void Start(CStageManager& manager) override {
    CGameStage::Start(manager);
    m_running = m_runs;
  }
  // Every sound channel is released as the screen retires, as the play screen does.
  void OnRetired() override {
    CGameStage::OnRetired();
    if (CStageManager* manager = GetManager()) manager->GetSound().ReleaseAll();
  }
  void Update(unsigned elapsedMs) override {
    CGameStage::Update(elapsedMs);
    // A loop, because a scene may finish within the 1 ms update that follows its start; the one
    // after it then begins in the same frame.
    while (m_running && IsEntryFinished()) {
      CNextScene next;
      if (!AskNextScene(next)) {
        ReturnStage("EndGame");
        return;
      }
      if (g_screens != nullptr) {
        g_screens->continued.push_back(GetFilePart(next.script.GetName()) +
                                       (next.removeDecors ? " cleared" : " kept"));
      }
      RunStartScript(next.script, next.entry);
      CGameStage::Update(1);
    }
  }

 private:
  bool m_runs;
  bool m_running = false;
};

std::unique_ptr<CStageBase> MakeStandIn(const CFilePath& script, const CCommandValue& entry,
                                        bool memoryMode) {
  // Read when the stage is made, so changing runsScenes later affects only stages made afterwards.
  const bool runs = g_screens == nullptr || g_screens->runsScenes;
  if (g_screens != nullptr)
    g_screens->made.push_back(GetFilePart(script.GetName()) + (memoryMode ? " replay" : ""));
  return std::make_unique<CStandInPlayStage>(script, entry, runs);
}

}  // namespace

CStandInPlayScreens::CStandInPlayScreens(bool runsScenes)
    : runsScenes(runsScenes), m_kept(GameScreens().play) {
  g_screens = this;
  GameScreens().play = &MakeStandIn;
}

CStandInPlayScreens::~CStandInPlayScreens() {
  GameScreens().play = m_kept;
  g_screens = nullptr;
}

}  // namespace game_test
