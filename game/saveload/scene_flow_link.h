#pragma once
// How the save and load screen reaches the scene flow, which stands beside it in the game layer:
// a load made while the screen is the only stage (called from the title before any play) hands
// the loaded play to a new scene flow that replaces the screen. The scene flow installs its
// maker when the game layer is wired.

#include <memory>
#include <string>

class CFilePath;
class CStageBase;

// A scene flow for the scene list file that resumes the live play.
using CSceneFlowMaker = std::unique_ptr<CStageBase> (*)(const CFilePath& sceneList);
// Installs the maker (null: none) and answers the one it replaces.
CSceneFlowMaker SetSceneFlowMaker(CSceneFlowMaker maker);
CSceneFlowMaker GetSceneFlowMaker();

// Whether the scene list holds a statement labelled with the point (a save's scene title), where
// a flow would resume it: a load is refused before it replaces the live play otherwise.
using CScenePointCheck = bool (*)(const CFilePath& sceneList, const std::string& point);
// Installs the check (null: none, every point passes) and answers the one it replaces.
CScenePointCheck SetScenePointCheck(CScenePointCheck check);
CScenePointCheck GetScenePointCheck();
