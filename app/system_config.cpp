/*
 * Keeps one settings record in step with the configuration file, the raster library's switches and
 * the main window's listeners. A table ties file keys to member pointers; loading, saving and bulk
 * assignment look fields up through it, while separate lists fix the order of writing and
 * announcing. The volume and screen-mode setters announce a value only when it differs from the
 * stored one. The raster library holds the MMX and SSE state in force, so the record's two flags
 * are copies that can lag and are refreshed before being compared or saved. Loading and validating
 * announce nothing.
 */
#include "app/system_config.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/config_values.h"
#include "app/main_window.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "foundation/main_window_handle.h"
#include "platform/message_queue.h"
#include "raster/kernel_switches.h"

namespace {

constexpr int kSystemConfigFileId = 20405;
constexpr int kMaxVolume = 100;
// Stored window positions stay within this distance of the desktop's origin: far beyond any
// desktop, and far from overflowing the placement's sums of position and size.
constexpr int kMaxStoredPosition = 1 << 20;
constexpr int kMaxFramesPerSecond = 60;

using Values = CSystemConfigValues;

// One key of the file and the field that carries it: a flag or a number.
struct FieldSpec {
  const char* key;
  // Exactly one of the two member pointers is set. Load and Save test flag first and take number
  // when flag is null.
  bool Values::*flag;
  int Values::*number;
};

#define FLAG(key, field) \
  { key, &Values::field, nullptr }
#define NUMBER(key, field) \
  { key, nullptr, &Values::field }
// Lookup goes by key, so the order of rows carries no meaning; kSections and the Announced tables
// set the orders that matter. A new setting needs a row here, a default in SetDefaults, a key in
// kSections to be saved, and an entry in an announcement table or a line in Assign to be taken
// over from a dialog.
constexpr FieldSpec kFields[] = {
    FLAG("IsSyncReflesh", isSyncReflesh),
    FLAG("IsCancelScreenSave", isCancelScreenSave),
    FLAG("IsCancelSleep", isCancelSleep),
    FLAG("IsCancelMonitorOff", isCancelMonitorOff),
    FLAG("IsDiagnosis", isDiagnosis),
    FLAG("IsAutoPause", isAutoPause),
    FLAG("IsAutoMute", isAutoMute),
    NUMBER("BaseFPS", baseFPS),
    FLAG("IsValidExitDialog", isValidExitDialog),
    FLAG("IsUseMMX", isUseMMX),
    FLAG("IsUseSSE", isUseSSE),
    NUMBER("PosX", posX),
    NUMBER("PosY", posY),
    NUMBER("Width", width),
    NUMBER("Height", height),
    FLAG("IsReadyable", isReadyable),
    FLAG("IsSyncable", isSyncable),
    FLAG("IsHideCursor", isHideCursor),
    FLAG("IsLockWindowSize", isLockWindowSize),
    FLAG("IsPlayMovie", isPlayMovie),
    FLAG("IsAntiText", isAntiText),
    FLAG("IsUseSound", isUseSound),
    FLAG("IsNoiseCut", isNoiseCut),
    FLAG("IsPlaySE", isPlaySE),
    FLAG("IsPlayBGM", isPlayBGM),
    FLAG("IsPlayVoice", isPlayVoice),
    FLAG("IsPlaySystem", isPlaySystem),
    NUMBER("SEVolume", seVolume),
    NUMBER("VoiceVolume", voiceVolume),
    NUMBER("BGMVolume", bgmVolume),
    NUMBER("SystemVolume", systemVolume),
};
#undef FLAG
#undef NUMBER

// Exact, case-sensitive search. Load relies on null to move on to the screen keys, but Save,
// Assign and Validate use the result untested, so every key in kSections, the flag tables and
// kVolumes must have a row in kFields.
const FieldSpec* FindField(std::string_view key) {
  for (const FieldSpec& field : kFields) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

// The file's screen keys; Load turns them into a screen mode.
struct ScreenKeys {
  // These initial values stand in for keys the file leaves out. A file that holds only a true
  // ScreenIsFull therefore means 800 x 600 at depth 16, which becomes kScreenFull16.
  bool isFull = false;
  int depth = 16;
  int width = 800;
  int height = 600;
};

struct ScreenKeySpec {
  const char* key;
  bool ScreenKeys::*flag;
  int ScreenKeys::*number;
};
constexpr ScreenKeySpec kScreenKeys[] = {
    {"ScreenIsFull", &ScreenKeys::isFull, nullptr},
    {"ScreenDepth", nullptr, &ScreenKeys::depth},
    {"ScreenWidth", nullptr, &ScreenKeys::width},
    {"ScreenHeight", nullptr, &ScreenKeys::height},
};

// Screen modes by size and depth, and how each is written back.
struct ScreenModeSpec {
  int mode;
  int width;
  int height;
  bool full;
  int depth;  // 0 for the windows
};
// The 800 x 600 window has to stay first, because SavedFormOf falls back on the first row.
constexpr ScreenModeSpec kScreenModes[] = {
    {kScreenWindow, 800, 600, false, 0},     {kScreenFull16, 800, 600, true, 16},
    {kScreenFull24, 800, 600, true, 24},     {kScreenFull32, 800, 600, true, 32},
    {kScreenWindow640, 640, 480, false, 0},  {kScreenFull640x16, 640, 480, true, 16},
    {kScreenFull640x24, 640, 480, true, 24}, {kScreenFull640x32, 640, 480, true, 32},
};

// A window matches on size alone, so 640 x 480 with ScreenIsFull off and depth 32 gives
// kScreenWindow640. A full-screen row must match in depth too: 800 x 600 full at depth 8 finds no
// row and falls back to the 800 x 600 window, as does an unlisted size.
int ScreenModeOf(const ScreenKeys& keys) {
  for (const ScreenModeSpec& spec : kScreenModes) {
    if (spec.width == keys.width && spec.height == keys.height && spec.full == keys.isFull &&
        (!spec.full || spec.depth == keys.depth)) {
      return spec.mode;
    }
  }
  return kScreenWindow;
}

// How a mode is saved: the 640 x 480 modes, which the program never offers, are written as the
// 800 x 600 mode of the same kind, so a saved file only ever holds what the program can show.
ScreenModeSpec SavedFormOf(int mode) {
  // The outer loop finds the mode's own row, the inner one the 800-wide row with the same full
  // flag and depth. For example, kScreenFull640x24 becomes kScreenFull24, and an 800 x 600 mode
  // finds itself. A code outside the table ends as the 800 x 600 window.
  for (const ScreenModeSpec& spec : kScreenModes) {
    if (spec.mode == mode) {
      for (const ScreenModeSpec& same : kScreenModes) {
        if (same.width == 800 && same.full == spec.full && same.depth == spec.depth) return same;
      }
    }
  }
  return kScreenModes[0];
}

// Save's sections: a comment line, then the keys in order.
struct Section {
  const char* comment;
  std::initializer_list<const char*> keys;
};
// Together the sections name every key of kFields once. Save writes the whole file anew from this
// list, so a key dropped here would disappear from the file at the next save. The four screen keys
// are absent because Save derives them from the screen mode.
const Section kSections[] = {
    {"// System Config\n",
     {"PosX", "PosY", "Width", "Height", "IsSyncReflesh", "IsCancelScreenSave", "IsCancelSleep",
      "IsCancelMonitorOff", "IsDiagnosis", "IsAutoPause", "IsAutoMute", "BaseFPS",
      "IsValidExitDialog", "IsUseMMX", "IsUseSSE", "IsReadyable", "IsSyncable", "IsHideCursor",
      "IsLockWindowSize"}},
    {"// Graphic Config\n", {"IsAntiText", "IsPlayMovie"}},
    {"// Sound Config\n",
     {"IsUseSound", "IsNoiseCut", "IsPlaySE", "IsPlayVoice", "IsPlaySystem", "IsPlayBGM",
      "SEVolume", "VoiceVolume", "SystemVolume", "BGMVolume"}},
};

// Assign's order: the flags announced after the frame rate, and those after the screen mode.
struct Announced {
  const char* key;
  int code;
};
// Assign applies the flag pointer of each key without a test, so only keys declared with FLAG may
// stand here or in kFlagsAfterScreen.
constexpr Announced kFlagsBeforeScreen[] = {
    {"IsSyncReflesh", kConfigIsSyncReflesh},
    {"IsCancelScreenSave", kConfigIsCancelScreenSave},
    {"IsCancelSleep", kConfigIsCancelSleep},
    {"IsCancelMonitorOff", kConfigIsCancelMonitorOff},
    {"IsDiagnosis", kConfigIsDiagnosis},
    {"IsAutoPause", kConfigIsAutoPause},
    {"IsAutoMute", kConfigIsAutoMute},
    {"IsValidExitDialog", kConfigIsValidExitDialog},
    {"IsPlayMovie", kConfigIsPlayMovie},
    {"IsHideCursor", kConfigIsHideCursor},
    {"IsLockWindowSize", kConfigIsLockWindowSize},
    {"IsUseMMX", kConfigIsUseMMX},
    {"IsUseSSE", kConfigIsUseSSE},
    {"IsReadyable", kConfigIsReadyable},
    {"IsSyncable", kConfigIsSyncable},
    {"IsAntiText", kConfigIsAntiText},
};
constexpr Announced kFlagsAfterScreen[] = {
    {"IsUseSound", kConfigIsUseSound}, {"IsNoiseCut", kConfigIsNoiseCut},
    {"IsPlaySE", kConfigIsPlaySE},     {"IsPlayVoice", kConfigIsPlayVoice},
    {"IsPlayBGM", kConfigIsPlayBGM},   {"IsPlaySystem", kConfigIsPlaySystem},
};
// Serves Assign as the announcing order and Validate as the list of fields to clamp; each key must
// be declared with NUMBER.
constexpr Announced kVolumes[] = {
    {"SEVolume", kConfigSEVolume},
    {"VoiceVolume", kConfigVoiceVolume},
    {"BGMVolume", kConfigBGMVolume},
    {"SystemVolume", kConfigSystemVolume},
};

}  // namespace

// The 640 x 480 full-screen codes answer false: kScreenFull640x16 counts as a window here, even
// though ScreenModeOf can produce it from a file.
bool IsFullScreenMode(int screenMode) {
  return screenMode == kScreenFull16 || screenMode == kScreenFull24 || screenMode == kScreenFull32;
}

// The record's constructor relies on this to give every field a value; a field added without a
// line here would start out indeterminate.
void CSystemConfigValues::SetDefaults() {
  posX = posY = kNoStoredPosition;
  width = 800;
  height = 600;
  baseFPS = 60;
  isSyncReflesh = false;
  isCancelScreenSave = isCancelSleep = isCancelMonitorOff = true;
  isDiagnosis = isAutoPause = true;
  isAutoMute = false;
  isValidExitDialog = isUseMMX = isUseSSE = isReadyable = isSyncable = true;
  isHideCursor = false;
  isLockWindowSize = isAntiText = isPlayMovie = true;
  screenMode = kScreenWindow;
  isUseSound = isNoiseCut = isPlaySE = isPlayVoice = isPlayBGM = isPlaySystem = true;
  seVolume = voiceVolume = bgmVolume = systemVolume = kMaxVolume;
}

CSystemConfig::CSystemConfig() = default;

// T is deduced from both arguments, so field and value must have the same type. The result lets
// callers stay silent when a value is set again.
template <typename T>
bool CSystemConfig::Store(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

// Positions are stored as given. Their bound is applied in Validate, which Save runs before
// writing.
void CSystemConfig::SetPosX(int x) { Store(m_values.posX, x); }
void CSystemConfig::SetPosY(int y) { Store(m_values.posY, y); }
void CSystemConfig::SetWidth(int width) {
  Store(m_values.width, std::clamp(width, 1, kMaxClientSide));
}
void CSystemConfig::SetHeight(int height) {
  Store(m_values.height, std::clamp(height, 1, kMaxClientSide));
}

// Clamping comes before the comparison: with 100 stored, a request for 130 becomes 100 and sends
// nothing. Listeners are given the stored value, not the requested one.
void CSystemConfig::SetVolume(int& field, int volume, int code) {
  if (Store(field, std::clamp(volume, 0, kMaxVolume))) SendConfigMessage(code, field);
}

void CSystemConfig::SetSEVolume(int volume) {
  SetVolume(m_values.seVolume, volume, kConfigSEVolume);
}
void CSystemConfig::SetVoiceVolume(int volume) {
  SetVolume(m_values.voiceVolume, volume, kConfigVoiceVolume);
}
void CSystemConfig::SetBGMVolume(int volume) {
  SetVolume(m_values.bgmVolume, volume, kConfigBGMVolume);
}
void CSystemConfig::SetSystemVolume(int volume) {
  SetVolume(m_values.systemVolume, volume, kConfigSystemVolume);
}

// The stored mode changes at once, so GetScreenMode answers the new mode while the message still
// waits in the queue, and a second call with the same mode posts nothing.
void CSystemConfig::SetScreenMode(int mode) {
  if (Store(m_values.screenMode, mode)) PostConfigMessage(kConfigScreenMode, mode);
}

void CSystemConfig::SetScreenModeNow(int mode) {
  if (Store(m_values.screenMode, mode)) SendConfigMessage(kConfigScreenMode, mode);
}

// The plain copy is not enough for the last two flags: ResetToDefaults sets them to true in the
// record without touching the raster switches.
void CSystemConfig::GetValues(CSystemConfigValues& out) const {
  out = m_values;
  out.isUseMMX = IsUseMMX();
  out.isUseSSE = IsUseSSE();
}

void CSystemConfig::Assign(const CSystemConfigValues& in) {
  // The two switches live in the raster library; the record's copies stand in for them here.
  m_values.isUseMMX = IsUseMMX();
  m_values.isUseSSE = IsUseSSE();
  auto announceFlags = [this, &in](const auto& table) {
    for (const Announced& entry : table) {
      bool Values::*flag = FindField(entry.key)->flag;
      if (Store(m_values.*flag, in.*flag)) {
        // Both switches are set before the message goes out, so a listener runs with the new state
        // in place. When another flag changed, this only writes back the values the copies already
        // hold.
        SetUseMMX(m_values.isUseMMX);
        SetUseSSE(m_values.isUseSSE);
        SendConfigMessage(entry.code, m_values.*flag ? 1 : 0);
      }
    }
  };
  Store(m_values.posX, in.posX);
  Store(m_values.posY, in.posY);
  Store(m_values.width, std::clamp(in.width, 1, kMaxClientSide));
  Store(m_values.height, std::clamp(in.height, 1, kMaxClientSide));
  // Any rate from 1 to 60 passes here, so 20 stays 20 until Validate turns it into 60.
  if (Store(m_values.baseFPS, std::clamp(in.baseFPS, 1, kMaxFramesPerSecond))) {
    SendConfigMessage(kConfigBaseFPS, m_values.baseFPS);
  }
  announceFlags(kFlagsBeforeScreen);
  // This one is posted while the flags and volumes around it are sent, so the mode change goes
  // through the queue instead of being handled inside this call.
  SetScreenMode(in.screenMode);
  announceFlags(kFlagsAfterScreen);
  for (const Announced& entry : kVolumes) {
    int Values::*volume = FindField(entry.key)->number;
    SetVolume(m_values.*volume, in.*volume, entry.code);
  }
}

void CSystemConfig::ResetToDefaults() { m_values.SetDefaults(); }

void CSystemConfig::Validate() {
  // The bound leaves kNoStoredPosition intact, since -10000 lies well inside it.
  m_values.posX = std::clamp(m_values.posX, -kMaxStoredPosition, kMaxStoredPosition);
  m_values.posY = std::clamp(m_values.posY, -kMaxStoredPosition, kMaxStoredPosition);
  m_values.width = std::clamp(m_values.width, 0, kMaxClientSide);
  m_values.height = std::clamp(m_values.height, 0, kMaxClientSide);
  int fps = std::clamp(m_values.baseFPS, 1, kMaxFramesPerSecond);
  // Only four rates are kept; the rest become 60. A stored 20 turns into 60, and 0 is first raised
  // to 1 and then also becomes 60.
  if (fps != 15 && fps != 30 && fps != 45 && fps != 60) fps = kMaxFramesPerSecond;
  m_values.baseFPS = fps;
  for (const Announced& entry : kVolumes) {
    int& volume = m_values.*(FindField(entry.key)->number);
    volume = std::clamp(volume, 0, kMaxVolume);
  }
}

// Parsing fills local copies, and m_values takes them over only after a successful read. On
// failure the defaults set at the top remain and the raster switches are untouched.
int CSystemConfig::Load(const CFilePath& path) {
  ResetToDefaults();
  CSystemConfigValues values = m_values;
  // Starting from the live switches means a file without IsUseMMX or IsUseSSE leaves them as they
  // are, not at the record's defaults.
  values.isUseMMX = IsUseMMX();
  values.isUseSSE = IsUseSSE();
  ScreenKeys screen;
  const int read =
      ReadConfigFile(path, [&values, &screen](const std::string& key, CTokenSource& tokens) {
        if (const FieldSpec* field = FindField(key)) {
          if (field->flag != nullptr) {
            values.*(field->flag) = ReadConfigBool(tokens);
          } else {
            values.*(field->number) = ReadConfigInt(tokens);
          }
          return true;
        }
        for (const ScreenKeySpec& spec : kScreenKeys) {
          if (key != spec.key) continue;
          if (spec.flag != nullptr) {
            screen.*(spec.flag) = ReadConfigBool(tokens);
          } else {
            screen.*(spec.number) = ReadConfigInt(tokens);
          }
          return true;
        }
        return false;
      });
  if (read != 0) return 1;
  // The mode can be worked out only after the whole file is read, because the four screen keys may
  // come in any order.
  values.screenMode = ScreenModeOf(screen);
  m_values = values;
  SetUseMMX(values.isUseMMX);
  SetUseSSE(values.isUseSSE);
  Validate();
  return 0;
}

int CSystemConfig::Save(const CFilePath& path) {
  // This works on the live record, so saving can change settings in memory, and no listener is
  // told.
  Validate();
  CFileReader writer;
  const int opened = writer.OpenStream(path, "wt", true);
  if (opened != 0) {
    ReportSaveError(kSystemConfigFileId, __LINE__, static_cast<unsigned>(opened), path);
    return 1;
  }
  CSystemConfigValues values;
  GetValues(values);
  for (const Section& section : kSections) {
    writer.WriteString(section.comment);
    for (const char* key : section.keys) {
      const FieldSpec& field = *FindField(key);
      if (field.flag != nullptr) {
        WriteConfigBool(writer, key, values.*(field.flag));
      } else {
        WriteConfigInt(writer, key, values.*(field.number));
      }
    }
    writer.WriteString("\n");
  }
  // A window is saved with depth 0, which does no harm on reading because ScreenModeOf ignores the
  // depth of windows.
  const ScreenModeSpec saved = SavedFormOf(values.screenMode);
  writer.WriteString("// Screen Config\n");
  WriteConfigBool(writer, "ScreenIsFull", saved.full);
  WriteConfigInt(writer, "ScreenDepth", saved.depth);
  // The size can be constant because SavedFormOf returns only 800 x 600 rows.
  WriteConfigInt(writer, "ScreenWidth", 800);
  WriteConfigInt(writer, "ScreenHeight", 600);
  // The file replaces the previous one only when every byte was written: a failed write keeps
  // the old file and is reported like a file that cannot be created.
  const int committed = writer.Commit();
  if (committed != 0) {
    ReportSaveError(kSystemConfigFileId, __LINE__, static_cast<unsigned>(committed), path);
    return 1;
  }
  ForgetFailedSave(path);
  return 0;
}

// Built with the defaults on the first call and kept until the program ends; the file's values
// arrive only through Load.
CSystemConfig& SystemConfig() {
  static CSystemConfig config;
  return config;
}

CFilePath SystemConfigFile() { return CFilePath("UserData\\Config.ini"); }

// An answer of 0 does not tell a missing window from a listener's own 0.
int SendConfigMessage(int code, int value) {
  platform::WindowHandle window = GetMainWindowHandle();
  if (window == nullptr) return 0;
  return static_cast<int>(platform::SendMessage(window, platform::WM_CONFIG_CHANGED,
                                                static_cast<platform::WPARAM>(code), value));
}

// Without a main window the announcement is dropped, not kept for later, although SetScreenMode
// has already stored the mode.
void PostConfigMessage(int code, int value) {
  platform::WindowHandle window = GetMainWindowHandle();
  if (window != nullptr) {
    platform::PostMessage(window, platform::WM_CONFIG_CHANGED, static_cast<platform::WPARAM>(code),
                          value);
  }
}
