#pragma once
// The engine's settings: window placement, frame rate, screen mode, sound switches and volumes,
// behaviour flags. One global object, filled from "UserData/Config.ini" at start-up, read by every
// layer, written back at exit. A change that others react to is announced to the main window's
// listeners with WM_CONFIG_CHANGED (0x8001, wParam = change code, lParam = new value).

#include <cstdint>

class CFilePath;

// Screen-mode codes. 2 and 6-8 are what the program offers; 1 and 3-5 (640 x 480) are read
// from a hand-written file and never offered. Every code but 6, 7 and 8 is the 800 x 600 window.
enum : int {
  kScreenWindow640 = 1,
  kScreenWindow = 2,
  kScreenFull640x16 = 3,
  kScreenFull640x24 = 4,
  kScreenFull640x32 = 5,
  kScreenFull16 = 6,
  kScreenFull24 = 7,
  kScreenFull32 = 8,
};
bool IsFullScreenMode(int screenMode);

// Change codes of WM_CONFIG_CHANGED.
enum : int {
  kConfigBaseFPS = 1000,
  kConfigIsNoiseCut = 1001,
  kConfigIsSyncReflesh = 1002,
  kConfigIsCancelScreenSave = 1003,
  kConfigIsCancelSleep = 1004,
  kConfigIsCancelMonitorOff = 1005,
  kConfigIsDiagnosis = 1006,
  kConfigIsAutoPause = 1007,
  kConfigIsAutoMute = 1008,
  kConfigIsValidExitDialog = 1009,
  kConfigIsUseMMX = 1010,
  kConfigIsUseSSE = 1011,
  kConfigIsReadyable = 1012,
  kConfigIsSyncable = 1013,
  kConfigIsHideCursor = 1014,
  kConfigIsLockWindowSize = 1015,
  kConfigScreenMode = 1016,
  kConfigIsAntiText = 1017,
  kConfigIsPlayMovie = 1018,
  kConfigIsUseSound = 1019,
  kConfigIsPlaySE = 1020,
  kConfigIsPlayVoice = 1021,
  kConfigIsPlayBGM = 1022,
  kConfigIsPlaySystem = 1023,
  kConfigSEVolume = 1024,
  kConfigVoiceVolume = 1025,
  kConfigBGMVolume = 1026,
  kConfigSystemVolume = 1027,
};

// Every value of the configuration; the fields carry the file's key names.
struct CSystemConfigValues {
  int posX;  // -10000: no stored position
  int posY;
  int width;  // client size
  int height;
  int baseFPS;  // 15, 30, 45 or 60
  bool isSyncReflesh;
  bool isCancelScreenSave;
  bool isCancelSleep;
  bool isCancelMonitorOff;
  bool isDiagnosis;
  bool isAutoPause;
  bool isAutoMute;
  bool isValidExitDialog;
  bool isUseMMX;
  bool isUseSSE;
  bool isReadyable;
  bool isSyncable;
  bool isHideCursor;
  bool isLockWindowSize;
  bool isAntiText;
  bool isPlayMovie;
  int screenMode;
  bool isUseSound;
  bool isNoiseCut;
  bool isPlaySE;
  bool isPlayVoice;
  bool isPlayBGM;
  bool isPlaySystem;
  int seVolume;  // 0..100
  int voiceVolume;
  int bgmVolume;
  int systemVolume;

  CSystemConfigValues() { SetDefaults(); }
  void SetDefaults();
};

inline constexpr int kNoStoredPosition = -10000;

class CSystemConfig {
 public:
  CSystemConfig();
  virtual ~CSystemConfig() = default;

  int GetPosX() const { return m_values.posX; }
  int GetPosY() const { return m_values.posY; }
  int GetWidth() const { return m_values.width; }
  int GetHeight() const { return m_values.height; }
  int GetBaseFPS() const { return m_values.baseFPS; }
  int GetScreenMode() const { return m_values.screenMode; }
  int GetSEVolume() const { return m_values.seVolume; }
  int GetVoiceVolume() const { return m_values.voiceVolume; }
  int GetBGMVolume() const { return m_values.bgmVolume; }
  int GetSystemVolume() const { return m_values.systemVolume; }
  bool IsSyncReflesh() const { return m_values.isSyncReflesh; }
  bool IsCancelScreenSave() const { return m_values.isCancelScreenSave; }
  bool IsCancelSleep() const { return m_values.isCancelSleep; }
  bool IsCancelMonitorOff() const { return m_values.isCancelMonitorOff; }
  bool IsDiagnosis() const { return m_values.isDiagnosis; }
  bool IsAutoPause() const { return m_values.isAutoPause; }
  bool IsAutoMute() const { return m_values.isAutoMute; }
  bool IsValidExitDialog() const { return m_values.isValidExitDialog; }
  bool IsReadyable() const { return m_values.isReadyable; }
  bool IsSyncable() const { return m_values.isSyncable; }
  bool IsHideCursor() const { return m_values.isHideCursor; }
  bool IsLockWindowSize() const { return m_values.isLockWindowSize; }
  bool IsAntiText() const { return m_values.isAntiText; }
  bool IsPlayMovie() const { return m_values.isPlayMovie; }
  bool IsUseSound() const { return m_values.isUseSound; }
  bool IsNoiseCut() const { return m_values.isNoiseCut; }
  bool IsPlaySE() const { return m_values.isPlaySE; }
  bool IsPlayVoice() const { return m_values.isPlayVoice; }
  bool IsPlayBGM() const { return m_values.isPlayBGM; }
  bool IsPlaySystem() const { return m_values.isPlaySystem; }

  // Stored when different; no message.
  void SetPosX(int x);
  void SetPosY(int y);
  // Clamped to 1..65535, stored when different; no message.
  void SetWidth(int width);
  void SetHeight(int height);
  // Clamped to 0..100; a changed value is stored and announced with its code.
  void SetSEVolume(int volume);
  void SetVoiceVolume(int volume);
  void SetBGMVolume(int volume);
  void SetSystemVolume(int volume);
  // A changed mode is stored and posted (code 1016): the switch happens when the queue is next
  // emptied. The Now form sends it, so the switch is done when the call returns.
  void SetScreenMode(int mode);
  void SetScreenModeNow(int mode);
  // Puts back the mode the display stayed in after it refused a change; nothing is announced.
  void RestoreScreenMode(int mode) { m_values.screenMode = mode; }

  // Every value; IsUseMMX and IsUseSSE from the raster switches.
  void GetValues(CSystemConfigValues& out) const;
  // Takes every value, announcing each change (the settings dialog's confirmation).
  void Assign(const CSystemConfigValues& in);
  // The defaults; the raster switches keep their state.
  void ResetToDefaults();
  // Clamps the size, the frame rate and the volumes; sends nothing.
  void Validate();

  // 0 after reading; 1 when the file cannot be opened (the defaults are in force then).
  int Load(const CFilePath& path);
  // 0 after writing; 1 when the file cannot be written (already reported to the player).
  int Save(const CFilePath& path);

 private:
  // Stores the value when it differs from the stored one; true when it did.
  template <typename T>
  bool Store(T& field, T value);
  void SetVolume(int& field, int volume, int code);

  CSystemConfigValues m_values;
};

// The engine's configuration.
CSystemConfig& SystemConfig();
// Where it is read from and saved to: "UserData/Config.ini" in the program's folder.
CFilePath SystemConfigFile();

// WM_CONFIG_CHANGED to the main window, sent (the listeners have run when it returns) or
// posted. Nothing when there is no main window (Send then answers 0).
int SendConfigMessage(int code, int value);
void PostConfigMessage(int code, int value);
