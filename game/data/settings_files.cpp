#include "game/data/settings_files.h"

#include "app/system_config.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"

bool SaveGameSettingsFiles(int fileId, int keyMapLine) {
  // The configuration's writer shows its own box: reporting its answer again would ask the
  // player twice about one failure.
  const bool gameSaved = GameConfig().Save(CFilePath(kGameConfigFile)) == 0;
  const CFilePath keyMapFile(kKeyMapFile);
  const int keyMapCode = KeyMap().Save(keyMapFile);
  if (keyMapCode != 0)
    ReportSaveError(fileId, keyMapLine, static_cast<unsigned>(keyMapCode), keyMapFile);
  return gameSaved && keyMapCode == 0;
}

bool SaveSettingsFiles(int fileId, int keyMapLine) {
  const bool engineSaved = SystemConfig().Save(SystemConfigFile()) == 0;
  const bool gameSaved = SaveGameSettingsFiles(fileId, keyMapLine);
  return engineSaved && gameSaved;
}
