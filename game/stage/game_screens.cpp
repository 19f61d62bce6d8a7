/*
 * Keeps the one table of screen makers, and reads a save into a separate play first, so that the
 * live play is replaced only when the file and its scene point pass.
 */
#include "game/stage/game_screens.h"

#include "foundation/file_path.h"
#include "game/data/play_data.h"

CGameScreenMakers& GameScreens() {
  static CGameScreenMakers makers;
  return makers;
}

int ReadResumablePlay(const CFilePath& file, CPlayData& loaded) {
  const int code = loaded.Load(file);
  if (code != 0) return code;
  const std::string& point = loaded.GetCurrent().title;
  const auto hasPoint = GameScreens().hasScenePoint;
  // An empty point needs no lookup.
  if (!point.empty() && hasPoint != nullptr && !hasPoint(CFilePath(kSceneFlowFile), point))
    return kPlayUnknownScenePoint;
  return 0;
}

int LoadResumablePlay(const CFilePath& file) {
  CPlayData loaded(false);
  const int code = ReadResumablePlay(file, loaded);
  if (code == 0) PlayData() = loaded;
  return code;
}
