#pragma once
// CGameSettingsDialog: the game's settings dialog. Three pages of the game's own come in front of
// the engine's system page: "基本設定" (speeds, waits, volumes, the screen mode), "拡張設定" (the
// base frame rate, skip and auto behaviour, which actions ask first) and "操作設定" (the game
// action of each mouse button, wheel direction and key). The dialog edits copies of the engine
// configuration, the game configuration and the key map; the caller applies and writes them when
// the player accepts. The page shown last is shown first at the next opening during the run (the
// run's state keeps it).

#include "app/settings_dialog.h"
#include "game/data/game_config.h"
#include "game/data/key_map.h"

class CGameSettingsDialog : public CSettingsDialog {
 public:
  // The pages' dialog ids, in the order of their tabs.
  static constexpr uint32_t kBasicPage = 166;
  static constexpr uint32_t kExtendedPage = 173;
  static constexpr uint32_t kKeyPage = 251;

  CGameSettingsDialog() = default;

  // Copies the three into the dialog and runs it over the owner: IDOK when the player accepted
  // (the edited copies are then in GetValues, GetGameValues and GetKeyMap), IDCANCEL, or
  // kRunFailed after telling the player the dialog could not be shown.
  int Run(platform::WindowHandle owner, const CSystemConfig& config, const CGameConfig& game,
          const CKeyMap& keys);

  CGameConfigValues& GetGameValues() { return m_gameValues; }
  CKeyMap& GetKeyMap() { return m_keyMap; }

 protected:
  // The basic, extended and key pages, then the system page.
  void AddPages() override;
  // The game values' and the key map's defaults (the engine copy is reset by the framework).
  void ResetExtraDefaults() override;
  int& SelectedPageIndex() override;

 private:
  CGameConfigValues m_gameValues;
  CKeyMap m_keyMap;
};
