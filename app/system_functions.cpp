/*
 * Makes engine settings, pointer, keyboard and stage state callable from scripts by name. Constant
 * rows pair a script name and its argument and result kinds with a plain function, and one adapter
 * class turns a row into the native function object that a table stores. A call brings the
 * execution context as an untyped pointer, which the adapter casts back before running the row's
 * body. Volume and screen-mode bodies go through the global configuration object, so its clamping
 * and change messages apply to scripts too. The function table and the key-name table are each
 * built once, on first use.
 */
#include "app/system_functions.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/application.h"
#include "app/input_filters.h"
#include "app/system_config.h"
#include "app/window_app.h"
#include "decor/core/decor_queries.h"
#include "decor/core/stage.h"
#include "platform/window_messages.h"
#include "script/values/named_value.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_type.h"
#include "script/values/variant.h"

namespace {

// The lines the fatal errors of the system functions point at.
constexpr int kLineUnknownScreenMode = 286;
// These two are handed to the decor queries through kStageSite, while the other two are raised
// directly in this file.
constexpr int kLineGlobalX = 176;
constexpr int kLineGlobalY = 199;
constexpr int kLineUnknownKey = 592;

using Arguments = std::vector<CVariant>;
// Only stages consult this table, and they pass themselves as their execution context.
using FunctionBody = CVariant (*)(CExecutionContext& context, const Arguments& arguments);

// A row can describe one argument at most. CSystemFunction keeps a reference to its row, so rows
// must outlive the function objects; the constants below do.
struct CFunctionRow {
  const char* name;
  int argumentKind;  // kKindUnknown: no argument
  int resultKind;
  bool sideEffects;
  FunctionBody body;
};

// The screen modes scripts name, with the depth whose availability they need (0: the window).
struct CScreenModeName {
  const char* name;
  int mode;
  int bitsPerPixel;
};
// In the order SetConfig_ScreenMode compares them.
constexpr CScreenModeName kScreenModeNames[] = {
    {"Full32", kScreenFull32, 32},
    {"Full24", kScreenFull24, 24},
    {"Full16", kScreenFull16, 16},
    {"Window", kScreenWindow, 0},
};

// The comparison is exact, so "full32" finds nothing. Null is fatal in SetScreenModeByName and
// simply false in IsValidScreenModeName.
const CScreenModeName* FindScreenModeName(const std::string& name) {
  for (const CScreenModeName& entry : kScreenModeNames) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// The window needs no depth, so the display is asked only about full-screen entries.
bool IsScreenModeOffered(const CScreenModeName& entry) {
  return entry.bitsPerPixel == 0 || IsFullScreenModeAvailable(entry.bitsPerPixel);
}

// A percent argument rounded half up to a whole volume.
int RoundedVolume(const CVariant& percent) {
  // 49.5 gives floor(50.0) = 50 and 49.4 gives floor(49.9) = 49. The range is not checked here:
  // 120 goes on as 120 and the configuration's setter clamps it to 100.
  return static_cast<int>(std::floor(percent.GetPercent() + 0.5));
}

// Taking the setter as a template argument gives each instance the plain FunctionBody type, so it
// can stand in a constant row. Reading arguments[0] relies on the row declaring an argument. A
// changed volume is sent, so the listeners have run before the script goes on.
template <void (CSystemConfig::*Setter)(int)>
CVariant SetVolume(CExecutionContext&, const Arguments& arguments) {
  (SystemConfig().*Setter)(RoundedVolume(arguments[0]));
  return MakeVoidValue();
}

template <int (CSystemConfig::*Getter)() const>
CVariant GetVolume(CExecutionContext&, const Arguments&) {
  return MakePercentVariant((SystemConfig().*Getter)());
}

// The 640 x 480 modes have no row in kScreenModeNames, so for them the loop ends without a match.
CVariant GetScreenModeName(CExecutionContext&, const Arguments&) {
  const int mode = SystemConfig().GetScreenMode();
  for (const CScreenModeName& entry : kScreenModeNames) {
    if (entry.mode == mode) return MakeStringVariant(entry.name);
  }
  return MakeStringVariant("");
}

CVariant SetScreenModeByName(CExecutionContext&, const Arguments& arguments) {
  const CScreenModeName* entry = FindScreenModeName(arguments[0].GetString());
  // The raise must not return, because the next statement dereferences entry.
  if (entry == nullptr) RaiseScriptInternalError(kStageFileId, kLineUnknownScreenMode);
  // A known mode that the display does not offer is passed over without an error and the current
  // mode stays. An offered one is posted, so the switch itself comes after this call.
  if (IsScreenModeOffered(*entry)) SystemConfig().SetScreenMode(entry->mode);
  return MakeVoidValue();
}

// The pointer is read anew on each call, so GetMouseX and GetMouseY in one script expression can
// belong to two different moments. The zeros give position a defined value before
// GetCursorStagePos is called.
CVariant CursorCoordinate(bool vertical) {
  int position[2] = {0, 0};
  CWindowApp* application = GetApplication();
  GetCursorStagePos(application != nullptr ? &application->GetMainWindow() : nullptr, position);
  return MakeIntVariant(position[vertical ? 1 : 0]);
}

CVariant IsKeyDownByName(CExecutionContext&, const Arguments& arguments) {
  const std::map<std::string, int>& keys = KeyNameTable();
  const auto found = keys.find(arguments[0].GetString());
  if (found == keys.end()) RaiseScriptInternalError(kStageFileId, kLineUnknownKey);
  return MakeBoolVariant(IsVirtualKeyDown(found->second));
}

// Unlike SetConfig_ScreenMode this does not raise on an unknown name, so a script can test a name
// before setting it.
CVariant IsValidScreenModeName(CExecutionContext&, const Arguments& arguments) {
  const CScreenModeName* entry = FindScreenModeName(arguments[0].GetString());
  return MakeBoolVariant(entry != nullptr && IsScreenModeOffered(*entry));
}

CVariant IsKeyOperation(CExecutionContext&, const Arguments&) {
  CWindowApp* application = GetApplication();
  return MakeBoolVariant(application != nullptr && application->GetMainWindow().IsKeyOperation());
}

// The downcast is not checked at run time; the context has to be a CStage.
CVariant IsFirstRunning(CExecutionContext& context, const Arguments&) {
  return MakeBoolVariant(static_cast<CStage&>(context).IsFirstRun());
}

CVariant Trace(CExecutionContext& context, const Arguments& arguments) {
  context.Trace(arguments[0].GetString(), 1);
  return MakeVoidValue();
}

// The functions before the decor queries, in the order they are registered.
constexpr CFunctionRow kLeadingFunctions[] = {
    {"SetConfig_SEVolume", kKindPercent, kKindVoid, true, SetVolume<&CSystemConfig::SetSEVolume>},
    {"SetConfig_BGMVolume", kKindPercent, kKindVoid, true, SetVolume<&CSystemConfig::SetBGMVolume>},
    {"SetConfig_VoiceVolume", kKindPercent, kKindVoid, true,
     SetVolume<&CSystemConfig::SetVoiceVolume>},
    {"SetConfig_SystemVolume", kKindPercent, kKindVoid, true,
     SetVolume<&CSystemConfig::SetSystemVolume>},
    {"GetConfig_SEVolume", kKindUnknown, kKindPercent, false,
     GetVolume<&CSystemConfig::GetSEVolume>},
    {"GetConfig_BGMVolume", kKindUnknown, kKindPercent, false,
     GetVolume<&CSystemConfig::GetBGMVolume>},
    {"GetConfig_VoiceVolume", kKindUnknown, kKindPercent, false,
     GetVolume<&CSystemConfig::GetVoiceVolume>},
    {"GetConfig_SystemVolume", kKindUnknown, kKindPercent, false,
     GetVolume<&CSystemConfig::GetSystemVolume>},
    {"GetConfig_ScreenMode", kKindUnknown, kKindString, false, GetScreenModeName},
    {"SetConfig_ScreenMode", kKindString, kKindVoid, true, SetScreenModeByName},
    {"GetMouseX", kKindUnknown, kKindInt, false,
     [](CExecutionContext&, const Arguments&) { return CursorCoordinate(false); }},
    {"GetMouseY", kKindUnknown, kKindInt, false,
     [](CExecutionContext&, const Arguments&) { return CursorCoordinate(true); }},
    {"IsKeyDown", kKindString, kKindBool, false, IsKeyDownByName},
    {"IsValidScreenMode", kKindString, kKindBool, false, IsValidScreenModeName},
    {"IsKeyOperation", kKindUnknown, kKindBool, false, IsKeyOperation},
    {"IsFirstRunning", kKindUnknown, kKindBool, false, IsFirstRunning},
};
// Kept out of kLeadingFunctions because it is registered after the decor queries.
constexpr CFunctionRow kTrace{"Trace", kKindString, kKindVoid, false, Trace};

class CSystemFunction : public CNativeFunction {
 public:
  explicit CSystemFunction(const CFunctionRow& row) : m_row(row) {}

  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>& argumentTypes,
                              const CScriptType*) const override {
    // kKindUnknown in a row is a marker for an empty parameter list, not a kind to compare with.
    // The result type is written only after the check, and it depends on the row alone, not on the
    // argument types.
    if (m_row.argumentKind == kKindUnknown) {
      CheckFunctionArguments(argumentTypes, {});
    } else {
      CheckFunctionArguments(argumentTypes, {m_row.argumentKind});
    }
    result = CScriptType(m_row.resultKind);
    return result;
  }
  bool HasSideEffects() const override { return m_row.sideEffects; }
  CVariant& Call(CVariant& result, void* object, const Arguments& arguments) const override {
    // The cast is right only if the pointer was a CExecutionContext pointer when it became void; a
    // derived class's pointer must be converted to that base first. The body finishes before
    // result is touched, so result keeps its old value if the body throws.
    CVariant value = m_row.body(*static_cast<CExecutionContext*>(object), arguments);
    result.Swap(value);
    return result;
  }

 private:
  const CFunctionRow& m_row;
};

// Follows the same pointer rule as CSystemFunction::Call, and the context must have a root decor
// because the pointer is dereferenced untested.
CDecor& StageRootDecor(void* object) {
  return *static_cast<CExecutionContext*>(object)->GetRootDecor();
}

constexpr CDecorQuerySite kStageSite{kStageFileId, kLineGlobalX, kLineGlobalY, StageRootDecor};

// Key names with codes of their own; digits, letters, the number pad's digits and the function
// keys follow as ranges.
constexpr CNamedValue kNamedKeys[] = {
    {"LButton", platform::VK_LBUTTON},
    {"RButton", platform::VK_RBUTTON},
    {"MButton", platform::VK_MBUTTON},
    {"BackSpace", platform::VK_BACK},
    {"Tab", platform::VK_TAB},
    {"Enter", platform::VK_RETURN},
    {"Shift", platform::VK_SHIFT},
    {"Ctrl", platform::VK_CONTROL},
    {"Alt", platform::VK_MENU},
    {"Pause", platform::VK_PAUSE},
    {"CapsLock", platform::VK_CAPITAL},
    {"Kana", platform::VK_KANA},
    {"Kanji", platform::VK_KANJI},
    {"Esc", platform::VK_ESCAPE},
    {"Convert", platform::VK_CONVERT},
    {"NonConvert", platform::VK_NONCONVERT},
    {"Space", platform::VK_SPACE},
    {"PageUp", platform::VK_PRIOR},
    {"PageDown", platform::VK_NEXT},
    {"End", platform::VK_END},
    {"Home", platform::VK_HOME},
    {"Left", platform::VK_LEFT},
    {"Up", platform::VK_UP},
    {"Right", platform::VK_RIGHT},
    {"Down", platform::VK_DOWN},
    {"PrintScreen", platform::VK_SNAPSHOT},
    {"Insert", platform::VK_INSERT},
    {"Delete", platform::VK_DELETE},
    {"LWin", platform::VK_LWIN},
    {"RWin", platform::VK_RWIN},
    {"Application", platform::VK_APPS},
    {"NumPadMultiply", platform::VK_MULTIPLY},
    {"NumPadAdd", platform::VK_ADD},
    {"NumPadSeparator", platform::VK_ADD + 1},
    {"NumPadSub", platform::VK_SUBTRACT},
    {"NumPadDecimal", platform::VK_DECIMAL},
    {"NumPadDivide", platform::VK_DIVIDE},
};

// The 37 named keys, 10 digits, 26 letters, 10 number-pad digits and 12 function keys make 95
// entries. emplace keeps the first entry for a name, so a later duplicate would be ignored without
// notice.
std::map<std::string, int> MakeKeyNameTable() {
  std::map<std::string, int> table;
  for (const CNamedValue& key : kNamedKeys) table.emplace(key.name, key.value);
  // The virtual-key codes of digits and capital letters equal their ASCII codes, so the character
  // serves as both name and code: "A" maps to 65. Small letters get no entry.
  for (char c = '0'; c <= '9'; ++c) table.emplace(std::string(1, c), c);
  for (char c = 'A'; c <= 'Z'; ++c) table.emplace(std::string(1, c), c);
  for (int i = 0; i < 10; ++i)
    table.emplace("NumPad" + std::to_string(i), platform::VK_NUMPAD0 + i);
  // Names count from 1 and codes from VK_F1, so i = 11 gives "F12" with VK_F1 + 11.
  for (int i = 0; i < 12; ++i) table.emplace("F" + std::to_string(i + 1), platform::VK_F1 + i);
  return table;
}

std::unique_ptr<CNativeFunctionTable> MakeSystemFunctions() {
  auto table = std::make_unique<CNativeFunctionTable>();
  AddSystemFunctions(*table);
  return table;
}

}  // namespace

void AddSystemFunctions(CNativeFunctionTable& table) {
  // The loop variable must stay a reference: CSystemFunction stores the row's address, and a copy
  // would be gone after its iteration.
  for (const CFunctionRow& row : kLeadingFunctions)
    table.Register(row.name, std::make_unique<CSystemFunction>(row));
  AddDecorQueries(table, kStageSite);
  table.Register(kTrace.name, std::make_unique<CSystemFunction>(kTrace));
}

// Initialisation of the local static runs once, even if several threads make the first call
// together. Callers get a const reference that stays valid until the program shuts down, so they
// need not copy the table.
const CNativeFunctionTable& SystemFunctions() {
  static const std::unique_ptr<CNativeFunctionTable> table = MakeSystemFunctions();
  return *table;
}

// IsKeyDownByName looks names up here on each call, so the map is built once and kept instead of
// being made anew each time.
const std::map<std::string, int>& KeyNameTable() {
  static const std::map<std::string, int> table = MakeKeyNameTable();
  return table;
}
