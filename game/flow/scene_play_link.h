#pragma once
// What the scene flow asks of the play screen: a new one on a scene script, the next scene on an
// open one, and the reading state the play screens share. The flow reaches the play screen
// (CPlayStage) through a link, which tests replace with stand-ins that play a scene and end.

#include <memory>

class CCommandValue;
class CFilePath;
class CStageBase;

class CScenePlayLink {
 public:
  virtual ~CScenePlayLink() = default;
  // A new play screen on the scene script at the entry; a replay from the gallery when
  // memoryMode is set.
  virtual std::unique_ptr<CStageBase> MakePlayStage(const CFilePath& script,
                                                    const CCommandValue& entry,
                                                    bool memoryMode) = 0;
  // The next scene on the open play screen (a stage of the play screen's kind), its decors
  // removed first when removeDecors is set; the screen then runs once for 1 ms.
  virtual void ContinueScene(CStageBase& playStage, const CFilePath& script,
                             const CCommandValue& entry, bool removeDecors) = 0;
  // The play screens' shared auto mode off, at speed 1.
  virtual void SwitchAutoModeOff() = 0;
};

// Installs the link (not owned; null: the play screen's own); returns the one installed before.
CScenePlayLink* SetScenePlayLink(CScenePlayLink* link);
// The installed link, or the play screen's own.
CScenePlayLink& ScenePlayLink();
