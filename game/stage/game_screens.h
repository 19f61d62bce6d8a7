#pragma once
// The table of how each screen of the game is made. The screens stand in rooms of their own that
// do not reach one another (the play screen does not include the save and load screen, the title
// does not include the scene flow): a screen that opens another asks this table. The game layer's
// wiring (InstallGameLayer) fills every row that is empty; a row put in place before (a test's
// stand-in) stays.

#include <memory>
#include <string>
#include <vector>

class CCommandValue;
class CFilePath;
class CPlayData;
class CStageBase;
class CSurface;

// The story's scene-flow file, on which a new play or a loaded game goes on.
inline constexpr const char* kSceneFlowFile = "System\\Scene.ssc";

struct CGameScreenMakers {
  // The title screen, with the long opening ("TitleLong") or the short one.
  std::unique_ptr<CStageBase> (*title)(bool longOpening) = nullptr;
  // The scene flow of a flow file ("System/Scene.ssc"), which starts on the live play (at its
  // scene point when it has one). In memory mode (a replay from the gallery) the file may also be
  // one scene script, which the flow plays alone.
  std::unique_ptr<CStageBase> (*flow)(const CFilePath& file, bool memoryMode) = nullptr;
  // The play screen on the scene script from the entry; a replay when memoryMode is set.
  std::unique_ptr<CStageBase> (*play)(const CFilePath& script, const CCommandValue& entry,
                                      bool memoryMode) = nullptr;
  // The save and load screen over the picture of the screen that opens it (null: none).
  std::unique_ptr<CStageBase> (*saveLoad)(std::unique_ptr<CSurface> oldVision,
                                          bool saveMode) = nullptr;
  // The message history over the screen as shown, with the scene as it shows without its menus.
  std::unique_ptr<CStageBase> (*history)(std::unique_ptr<CSurface> oldVision,
                                         std::unique_ptr<CSurface> scene) = nullptr;
  // The hide screen with the screen as shown, with its text hidden and with its frame hidden
  // (any may be null); textShown opens on the text-hidden picture.
  std::unique_ptr<CStageBase> (*hide)(std::unique_ptr<CSurface> shown,
                                      std::unique_ptr<CSurface> textHidden,
                                      std::unique_ptr<CSurface> frameHidden,
                                      bool textShown) = nullptr;
  // The gallery.
  std::unique_ptr<CStageBase> (*gallery)() = nullptr;
  // The image view over the backdrop (null: black), showing the pictures in turn; wrapAround
  // goes round at either end instead of closing.
  std::unique_ptr<CStageBase> (*imageView)(std::unique_ptr<CSurface> backdrop,
                                           const std::vector<CFilePath>& pictures,
                                           bool wrapAround) = nullptr;
  // Whether the flow file holds a statement labelled with the point (a save's scene title), where
  // a flow would resume it: a load is refused before it replaces the live play otherwise.
  bool (*hasScenePoint)(const CFilePath& file, const std::string& point) = nullptr;
};

// The game's one table.
CGameScreenMakers& GameScreens();

// Reads the save file into `loaded` (a play that does not announce) and answers 0 when the whole
// file is good and the scene flow can resume its scene point (the table's `hasScenePoint`, when
// filled); otherwise the reader's code or kPlayUnknownScenePoint.
int ReadResumablePlay(const CFilePath& file, CPlayData& loaded);
// The same, the live play taking what was read only when it answers 0.
int LoadResumablePlay(const CFilePath& file);
