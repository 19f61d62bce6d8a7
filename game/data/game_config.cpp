/*
 * Keeps the game's settings in one record and loads, saves and changes them through a single table
 * that ties each file key to its change code and field. Loading resets the record, fills it from
 * the file and clamps it; saving clamps it again and writes the table in order. The setters clamp
 * to narrower ranges, then store and announce a value only when it differs. The table's order
 * therefore fixes both the layout of the file and the order in which Assign announces the flags.
 */
#include "game/data/game_config.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/config_values.h"
#include "app/system_config.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"

namespace {

constexpr int kSourceFileId = 50009;
constexpr int kLineCannotWrite = 256;

using Values = CGameConfigValues;

// The ranges of the three numbers: what a file may hold, and what a setter stores.
struct Range {
  double low;
  double high;
};
// The load ranges reach further than the setter ranges: a speed of 50 in the file stays 50, while
// SetGameSpeed(50) stores 32.
constexpr Range kSpeedLoad{0.5, 100.0};
constexpr Range kSpeedSet{0.5, 32.0};
constexpr Range kAutoWaitLoad{0.0, 100000.0};
constexpr Range kAutoWaitSet{0.0, 60000.0};
constexpr Range kActionWaitLoad{0.0, 100.0};
constexpr Range kActionWaitSet{0.0, 32.0};

// One value of the file: its key, its change code and the field that carries it (one of the
// three member pointers is set).
struct FieldSpec {
  const char* key;
  int code;
  // The pointer that is set also selects how the value is read and written: as a float, an int or
  // a bool.
  float Values::*real;
  int Values::*number;
  bool Values::*flag;
};

// One name yields both the key and the code, so they cannot drift apart: REAL(GameSpeed,
// gameSpeed) gives "GameSpeed", kConfigGameSpeed and &Values::gameSpeed.
#define REAL(key, field) \
  { #key, kConfig##key, &Values::field, nullptr, nullptr }
#define NUMBER(key, field) \
  { #key, kConfig##key, nullptr, &Values::field, nullptr }
#define FLAG(key, field) \
  { #key, kConfig##key, nullptr, nullptr, &Values::field }
// In the record's order, which is also the file's and the announcements'.
constexpr FieldSpec kFields[] = {
    REAL(GameSpeed, gameSpeed),
    NUMBER(AutoWait, autoWait),
    REAL(ActionWait, actionWait),
    FLAG(IsAutoSkip, isAutoSkip),
    FLAG(IsFullSkip, isFullSkip),
    FLAG(IsSaveAuto, isSaveAuto),
    FLAG(IsValidShortSkip, isValidShortSkip),
    FLAG(IsHideControl, isHideControl),
    FLAG(IsCautionSave, isCautionSave),
    FLAG(IsCautionLoad, isCautionLoad),
    FLAG(IsCautionOverwrite, isCautionOverwrite),
    FLAG(IsCautionDelete, isCautionDelete),
    FLAG(IsCautionEndGame, isCautionEndGame),
    FLAG(IsCautionGoTitle, isCautionGoTitle),
    FLAG(IsCautionGoGallery, isCautionGoGallery),
    FLAG(IsCautionQuickLoad, isCautionQuickLoad),
    FLAG(IsCautionReturn, isCautionReturn),
    FLAG(IsCautionPlayScene, isCautionPlayScene),
    FLAG(IsCautionRestart, isCautionRestart),
    FLAG(IsCautionBefore, isCautionBefore),
};
#undef REAL
#undef NUMBER
#undef FLAG
// The file's first section holds the speeds and the play flags, the second the caution flags.
constexpr int kFirstCautionField = 8;

// The match is exact, case included; null means that the key has no row in the table.
const FieldSpec* FindField(std::string_view key) {
  for (const FieldSpec& field : kFields) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

float ClampReal(float value, Range range) {
  return static_cast<float>(std::clamp(static_cast<double>(value), range.low, range.high));
}

// The wait bounds are whole numbers, so the casts to int lose nothing.
int ClampNumber(int value, Range range) {
  return std::clamp(value, static_cast<int>(range.low), static_cast<int>(range.high));
}

// Stores value in field when it differs and announces it with the code: true when it changed.
template <typename T>
bool StoreAndAnnounce(T& field, T value, int code) {
  if (field == value) return false;
  // Stored before the message goes out, so the record already holds the new value by then. A speed
  // going from 1.2 to 1.7 is announced as 1, so the exact value has to be read from the
  // configuration.
  field = value;
  // The integer part of a speed, the milliseconds, or 0 / 1.
  SendConfigMessage(code, static_cast<int>(std::trunc(static_cast<double>(value))));
  return true;
}

}  // namespace

void CGameConfig::Validate() {
  m_values.gameSpeed = ClampReal(m_values.gameSpeed, kSpeedLoad);
  m_values.autoWait = ClampNumber(m_values.autoWait, kAutoWaitLoad);
  m_values.actionWait = ClampReal(m_values.actionWait, kActionWaitLoad);
}

int CGameConfig::Load(const CFilePath& path) {
  // Starting from the defaults gives a key that the file lacks its default instead of the value
  // held before the call.
  m_values = Values();
  const int read = ReadConfigFile(path, [this](const std::string& key, CTokenSource& tokens) {
    const FieldSpec* field = FindField(key);
    if (field == nullptr) return false;
    if (field->real != nullptr) {
      m_values.*(field->real) = static_cast<float>(ReadConfigFloat(tokens));
    } else if (field->number != nullptr) {
      m_values.*(field->number) = ReadConfigInt(tokens);
    } else {
      m_values.*(field->flag) = ReadConfigBool(tokens);
    }
    return true;
  });
  if (read != 0) return 1;
  // The parsed numbers are stored as they come, so this step is what brings them into range: an
  // ActionWait of 250 becomes 100.
  Validate();
  return 0;
}

int CGameConfig::Save(const CFilePath& path) {
  // This clamps the live record, not a copy, so memory and file agree afterwards.
  Validate();
  CFileReader writer;
  const int opened = writer.OpenStream(path, "wt", true);
  if (opened != 0) {
    ReportSaveError(kSourceFileId, kLineCannotWrite, static_cast<unsigned>(opened), path);
    return 1;
  }
  // The section headings are placed by position, so a row added before the caution flags must also
  // move kFirstCautionField.
  int index = 0;
  for (const FieldSpec& field : kFields) {
    if (index == 0) writer.WriteString("// Game Config\n");
    if (index == kFirstCautionField) writer.WriteString("\n// Caution\n");
    if (field.real != nullptr) {
      WriteConfigFloat(writer, field.key, m_values.*(field.real));
    } else if (field.number != nullptr) {
      WriteConfigInt(writer, field.key, m_values.*(field.number));
    } else {
      WriteConfigBool(writer, field.key, m_values.*(field.flag));
    }
    ++index;
  }
  writer.WriteString("\n");
  // The file replaces the previous one only when every byte was written; a failed write keeps the
  // old file and is reported like a file that cannot be created.
  const int committed = writer.Commit();
  if (committed != 0) {
    ReportSaveError(kSourceFileId, kLineCannotWrite, static_cast<unsigned>(committed), path);
    return 1;
  }
  // Reached only after a complete commit; both failure paths return before it.
  ForgetFailedSave(path);
  return 0;
}

void CGameConfig::SetGameSpeed(float speed) {
  StoreAndAnnounce(m_values.gameSpeed, ClampReal(speed, kSpeedSet), kConfigGameSpeed);
}

void CGameConfig::SetAutoWait(int milliseconds) {
  StoreAndAnnounce(m_values.autoWait, ClampNumber(milliseconds, kAutoWaitSet), kConfigAutoWait);
}

void CGameConfig::SetActionWait(float scale) {
  StoreAndAnnounce(m_values.actionWait, ClampReal(scale, kActionWaitSet), kConfigActionWait);
}

// Finds the change code by comparing member pointers; rows of numbers hold a null flag and so
// never match. A flag without a row in the table would be neither stored nor announced.
void CGameConfig::SetFlag(bool Values::*flag, bool on) {
  for (const FieldSpec& field : kFields) {
    if (field.flag == flag) StoreAndAnnounce(m_values.*flag, on, field.code);
  }
}

void CGameConfig::SetIsCautionSave(bool on) { SetFlag(&Values::isCautionSave, on); }
void CGameConfig::SetIsCautionLoad(bool on) { SetFlag(&Values::isCautionLoad, on); }
void CGameConfig::SetIsCautionOverwrite(bool on) { SetFlag(&Values::isCautionOverwrite, on); }
void CGameConfig::SetIsCautionDelete(bool on) { SetFlag(&Values::isCautionDelete, on); }
void CGameConfig::SetIsCautionEndGame(bool on) { SetFlag(&Values::isCautionEndGame, on); }
void CGameConfig::SetIsCautionGoTitle(bool on) { SetFlag(&Values::isCautionGoTitle, on); }
void CGameConfig::SetIsCautionGoGallery(bool on) { SetFlag(&Values::isCautionGoGallery, on); }
void CGameConfig::SetIsCautionQuickLoad(bool on) { SetFlag(&Values::isCautionQuickLoad, on); }
void CGameConfig::SetIsCautionReturn(bool on) { SetFlag(&Values::isCautionReturn, on); }
void CGameConfig::SetIsCautionPlayScene(bool on) { SetFlag(&Values::isCautionPlayScene, on); }
void CGameConfig::SetIsCautionRestart(bool on) { SetFlag(&Values::isCautionRestart, on); }
void CGameConfig::SetIsCautionBefore(bool on) { SetFlag(&Values::isCautionBefore, on); }

// Every value passes through its setter, so the narrower ranges apply: a loaded speed of 50,
// copied out and assigned back, becomes 32 and is announced. Values are stored one at a time, so
// while an early change is announced the later fields still hold their old values.
void CGameConfig::Assign(const CGameConfigValues& values) {
  SetGameSpeed(values.gameSpeed);
  SetAutoWait(values.autoWait);
  SetActionWait(values.actionWait);
  for (const FieldSpec& field : kFields) {
    if (field.flag != nullptr) SetFlag(field.flag, values.*(field.flag));
  }
}

CGameConfig& GameConfig() {
  // Built on the first call and never destroyed, so code that runs during process exit can still
  // use it.
  static CGameConfig* config = new CGameConfig;  // lives until the process ends
  return *config;
}
