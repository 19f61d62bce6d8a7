#pragma once
// The game's own settings beside the engine configuration: speeds, skip and auto behaviour, and
// which actions ask for confirmation. One global object, read from and written to
// "UserData/VLConfig.ini" (lines "key<tabs>= value", CR LF). Every change made through a setter
// or Assign is announced to the main window with WM_CONFIG_CHANGED (codes 2000-2019, the value's
// integer part); loading announces nothing.

class CFilePath;

// Change codes, in the order of the values.
enum : int {
  kConfigGameSpeed = 2000,
  kConfigAutoWait = 2001,
  kConfigActionWait = 2002,
  kConfigIsAutoSkip = 2003,
  kConfigIsFullSkip = 2004,
  kConfigIsSaveAuto = 2005,
  kConfigIsValidShortSkip = 2006,
  kConfigIsHideControl = 2007,
  kConfigIsCautionSave = 2008,
  kConfigIsCautionLoad = 2009,
  kConfigIsCautionOverwrite = 2010,
  kConfigIsCautionDelete = 2011,
  kConfigIsCautionEndGame = 2012,
  kConfigIsCautionGoTitle = 2013,
  kConfigIsCautionGoGallery = 2014,
  kConfigIsCautionQuickLoad = 2015,
  kConfigIsCautionReturn = 2016,
  kConfigIsCautionPlayScene = 2017,
  kConfigIsCautionRestart = 2018,
  kConfigIsCautionBefore = 2019,
};

// Every value of the game configuration, in the file's order; the settings dialog edits a copy.
struct CGameConfigValues {
  float gameSpeed = 1.0f;   // base speed factor
  int autoWait = 0;         // milliseconds the auto mode waits
  float actionWait = 1.0f;  // scale of the flexible waits ("fwait")
  bool isAutoSkip = false;
  bool isFullSkip = false;
  bool isSaveAuto = false;
  bool isValidShortSkip = false;
  bool isHideControl = false;
  bool isCautionSave = true;
  bool isCautionLoad = true;
  bool isCautionOverwrite = true;
  bool isCautionDelete = true;
  bool isCautionEndGame = true;
  bool isCautionGoTitle = true;
  bool isCautionGoGallery = true;
  bool isCautionQuickLoad = true;
  bool isCautionReturn = true;
  bool isCautionPlayScene = true;
  bool isCautionRestart = true;
  bool isCautionBefore = true;

  bool operator==(const CGameConfigValues&) const = default;
};

class CGameConfig {
 public:
  // The defaults.
  CGameConfig() = default;
  virtual ~CGameConfig() = default;

  // The defaults, then the file's values, clamped to the load ranges: 0, or 1 when the file
  // cannot be read (the defaults stay). Unknown keys are skipped; a line without "=" ends the
  // reading quietly.
  int Load(const CFilePath& path);
  // Clamps to the load ranges and writes the file through a temporary, so a failed write keeps
  // the previous file: 0, or 1 after the save-error box when it cannot be written whole.
  int Save(const CFilePath& path);
  // The load ranges: GameSpeed 0.5-100, AutoWait 0-100000, ActionWait 0-100. Announces nothing.
  void Validate();

  float GetGameSpeed() const { return m_values.gameSpeed; }
  int GetAutoWait() const { return m_values.autoWait; }
  float GetActionWait() const { return m_values.actionWait; }
  bool IsAutoSkip() const { return m_values.isAutoSkip; }
  bool IsFullSkip() const { return m_values.isFullSkip; }
  bool IsSaveAuto() const { return m_values.isSaveAuto; }
  bool IsValidShortSkip() const { return m_values.isValidShortSkip; }
  bool IsHideControl() const { return m_values.isHideControl; }
  bool IsCautionSave() const { return m_values.isCautionSave; }
  bool IsCautionLoad() const { return m_values.isCautionLoad; }
  bool IsCautionOverwrite() const { return m_values.isCautionOverwrite; }
  bool IsCautionDelete() const { return m_values.isCautionDelete; }
  bool IsCautionEndGame() const { return m_values.isCautionEndGame; }
  bool IsCautionGoTitle() const { return m_values.isCautionGoTitle; }
  bool IsCautionGoGallery() const { return m_values.isCautionGoGallery; }
  bool IsCautionQuickLoad() const { return m_values.isCautionQuickLoad; }
  bool IsCautionReturn() const { return m_values.isCautionReturn; }
  bool IsCautionPlayScene() const { return m_values.isCautionPlayScene; }
  bool IsCautionRestart() const { return m_values.isCautionRestart; }
  bool IsCautionBefore() const { return m_values.isCautionBefore; }

  // The setter ranges: GameSpeed 0.5-32, AutoWait 0-60000, ActionWait 0-32. A value that differs
  // from the stored one is stored and announced.
  void SetGameSpeed(float speed);
  void SetAutoWait(int milliseconds);
  void SetActionWait(float scale);
  void SetIsCautionSave(bool on);
  void SetIsCautionLoad(bool on);
  void SetIsCautionOverwrite(bool on);
  void SetIsCautionDelete(bool on);
  void SetIsCautionEndGame(bool on);
  void SetIsCautionGoTitle(bool on);
  void SetIsCautionGoGallery(bool on);
  void SetIsCautionQuickLoad(bool on);
  void SetIsCautionReturn(bool on);
  void SetIsCautionPlayScene(bool on);
  void SetIsCautionRestart(bool on);
  void SetIsCautionBefore(bool on);

  // Takes every value of the record in order by the setter rules (the play flags included).
  void Assign(const CGameConfigValues& values);
  void CopyTo(CGameConfigValues& values) const { values = m_values; }

 private:
  void SetFlag(bool CGameConfigValues::*flag, bool on);

  CGameConfigValues m_values;
};

// The program's one game configuration.
CGameConfig& GameConfig();

// "UserData\VLConfig.ini".
inline constexpr const char* kGameConfigFile = "UserData\\VLConfig.ini";
