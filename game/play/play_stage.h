#pragma once
// CPlayStage: the screen on which the story is read. Two sub-stages run side by side under its
// root: "Game" runs the scene script (pictures, text, voices, choices) and "Menu" runs the layout
// script "General/Menu/Game.txt" (the control bar, the icons, the menus and their boxes). The
// screen is a state machine whose states are the reading modes (reading, skip, choice, controls
// disabled, short skip) and the open menus; every change runs a labelled entry of the layout, so
// the look of a change belongs to the layout while the rules live here.

#include <string>

#include "game/stage/game_stage.h"

class CSubStage;

// The kind a play screen answers (the scene flow tests for it).
inline constexpr int kPlayStageKind = 9;

class CPlayStage : public CGameStage {
 public:
  // The screen of the scene script and its entry; not in memory mode.
  CPlayStage(const CFilePath& sceneFile, const CCommandValue& entry);
  ~CPlayStage() override;

  // The next scene in the same screen: the "Game" sub-stage runs the file from the entry ("Main"
  // when it has no name), emptied first when removeDecors is set.
  void ContinueScene(const CFilePath& sceneFile, const CCommandValue& entry, bool removeDecors);

  // A scene replayed from the gallery (set by the scene flow after construction).
  void SetMemoryMode(bool memory) { m_memoryMode = memory; }
  bool IsMemoryMode() const { return m_memoryMode; }

  int GetStageKind() const override { return kPlayStageKind; }
  // "IsMemoryMode" answers the memory mode; every other name bool false.
  CVariant GetProperty(const std::string& name) override;

 protected:
  // The sub-stage under the root of that name, or null when there is none.
  CSubStage* FindSubStage(const char* name);

 private:
  // The scene the screen runs: the one it was made with, then the one ContinueScene names.
  CFilePath m_sceneFile;
  CCommandValue m_sceneEntry;
  bool m_memoryMode = false;
};
