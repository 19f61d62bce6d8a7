#include "game/play/play_stage.h"

#include "decor/core/decor.h"
#include "decor/core/decor_kind.h"
#include "decor/core/sub_stage.h"

CPlayStage::CPlayStage(const CFilePath& sceneFile, const CCommandValue& entry)
    : CGameStage(sceneFile, entry), m_sceneFile(sceneFile), m_sceneEntry(entry) {}

CPlayStage::~CPlayStage() = default;

CSubStage* CPlayStage::FindSubStage(const char* name) {
  CDecor* root = GetRootDecor();
  CDecor* found = root != nullptr ? root->FindDescendant(name) : nullptr;
  if (found == nullptr || found->GetKind() != kDecorSubStage) return nullptr;
  return static_cast<CSubStage*>(found);
}

void CPlayStage::ContinueScene(const CFilePath& sceneFile, const CCommandValue& entry,
                               bool removeDecors) {
  m_sceneFile = sceneFile;
  m_sceneEntry = entry;
  if (CSubStage* game = FindSubStage("Game")) game->Restart(sceneFile, entry, removeDecors);
}

CVariant CPlayStage::GetProperty(const std::string& name) {
  return MakeBoolVariant(name == "IsMemoryMode" && m_memoryMode);
}
