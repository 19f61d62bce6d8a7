#include "game/stage/game_screens.h"

#include "foundation/file_path.h"
#include "game/data/play_data.h"

CGameScreenMakers& GameScreens() {
  static CGameScreenMakers makers;
  return makers;
}

int LoadResumablePlay(const CFilePath& file) {
  CPlayData loaded(false);
  int code = loaded.Load(file);
  const std::string& point = loaded.GetCurrent().title;
  const auto hasPoint = GameScreens().hasScenePoint;
  if (code == 0 && !point.empty() && hasPoint != nullptr &&
      !hasPoint(CFilePath(kSceneFlowFile), point))
    code = kPlayUnknownScenePoint;
  if (code == 0) PlayData() = loaded;
  return code;
}
