// The twelve game functions the scripts of every game screen reach in front of the stage's
// built-ins: the speed, wait and confirmation settings of the game configuration, the
// already-read test of the screen's marked text position, the return test of the live play and
// the screen's property query.

#include <memory>
#include <vector>

#include "game/data/game_config.h"
#include "game/data/pass_data.h"
#include "game/data/play_data.h"
#include "game/stage/game_stage.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_position.h"
#include "script/values/script_type.h"

namespace {

// The lines where an unknown confirmation name ends the program.
constexpr int kLineGetCautionName = 273;
// Differs from the line of the getter, so the report of an unknown name tells whether
// SetConfig_Caution or GetConfig_Caution was called with it.
constexpr int kLineSetCautionName = 310;

using Arguments = std::vector<CVariant>;
using FunctionBody = CVariant (*)(CGameStage& stage, const Arguments& arguments);

// One script function. CGameFunction answers the signature and side-effect questions from the row
// and runs body at the call. The bodies index their arguments without checking the count, so
// argumentCount and argumentKinds must agree with what body reads.
struct CGameFunctionRow {
  const char* name;
  int argumentCount;
  // A third argument needs a larger array here and a further case in
  // CGameFunction::CheckSignature.
  int argumentKinds[2];  // the first argumentCount are used
  int resultKind;
  // Handed out by CGameStage::QueryBuiltInSideEffects; the rows that write to the configuration
  // set it to true.
  bool sideEffects;
  FunctionBody body;
};

// The confirmation flags of the game configuration by the names scripts give them (exact case).
struct CCautionName {
  const char* name;
  // Member pointers, so that one getter body and one setter body serve every flag; they are
  // applied to GameConfig() at the call.
  bool (CGameConfig::*get)() const;
  void (CGameConfig::*set)(bool);
};
constexpr CCautionName kCautionNames[] = {
    {"Save", &CGameConfig::IsCautionSave, &CGameConfig::SetIsCautionSave},
    {"Load", &CGameConfig::IsCautionLoad, &CGameConfig::SetIsCautionLoad},
    {"Overwrite", &CGameConfig::IsCautionOverwrite, &CGameConfig::SetIsCautionOverwrite},
    {"Delete", &CGameConfig::IsCautionDelete, &CGameConfig::SetIsCautionDelete},
    {"QuickLoad", &CGameConfig::IsCautionQuickLoad, &CGameConfig::SetIsCautionQuickLoad},
    {"EndGame", &CGameConfig::IsCautionEndGame, &CGameConfig::SetIsCautionEndGame},
    {"GoTitle", &CGameConfig::IsCautionGoTitle, &CGameConfig::SetIsCautionGoTitle},
    {"GoGallery", &CGameConfig::IsCautionGoGallery, &CGameConfig::SetIsCautionGoGallery},
    {"Return", &CGameConfig::IsCautionReturn, &CGameConfig::SetIsCautionReturn},
    {"PlayScene", &CGameConfig::IsCautionPlayScene, &CGameConfig::SetIsCautionPlayScene},
    {"Restart", &CGameConfig::IsCautionRestart, &CGameConfig::SetIsCautionRestart},
    {"Before", &CGameConfig::IsCautionBefore, &CGameConfig::SetIsCautionBefore},
};

// The entry of the name; an unknown name is fatal at the line.
const CCautionName& FindCautionName(const std::string& name, int line) {
  for (const CCautionName& entry : kCautionNames) {
    // Compares the characters, not the pointers: "Save" finds the first entry, "save" finds none.
    if (name == entry.name) return entry;
  }
  // There is no entry to return at this point, so this call must not come back; running off the
  // end of the function would be undefined.
  RaiseScriptInternalError(kGameStageFileId, line);
}

// Serves two script names, GetFlexWaitRate and GetConfig_FlexWait, so a change here shows in both.
CVariant GetActionWait(CGameStage&, const Arguments&) {
  return MakeFloatVariant(GameConfig().GetActionWait());
}

CVariant GetGameSpeed(CGameStage&, const Arguments&) {
  return MakeFloatVariant(GameConfig().GetGameSpeed());
}

CVariant GetAutoWait(CGameStage&, const Arguments&) {
  return MakeIntVariant(GameConfig().GetAutoWait());
}

// Reading arguments[0] relies on the row, which declares exactly one float argument.
CVariant SetGameSpeed(CGameStage&, const Arguments& arguments) {
  GameConfig().SetGameSpeed(static_cast<float>(arguments[0].GetFloat()));
  return MakeVoidValue();
}

CVariant SetActionWait(CGameStage&, const Arguments& arguments) {
  GameConfig().SetActionWait(static_cast<float>(arguments[0].GetFloat()));
  return MakeVoidValue();
}

CVariant SetAutoWait(CGameStage&, const Arguments& arguments) {
  GameConfig().SetAutoWait(arguments[0].GetInt());
  return MakeVoidValue();
}

CVariant GetCaution(CGameStage&, const Arguments& arguments) {
  const CCautionName& entry = FindCautionName(arguments[0].GetString(), kLineGetCautionName);
  return MakeBoolVariant((GameConfig().*entry.get)());
}

CVariant SetCaution(CGameStage&, const Arguments& arguments) {
  // The lookup comes first, so an unknown name ends the call before any flag is changed.
  const CCautionName& entry = FindCautionName(arguments[0].GetString(), kLineSetCautionName);
  (GameConfig().*entry.set)(arguments[1].GetBool());
  return MakeVoidValue();
}

// With no return mark in the live play the answer is false; from one mark on it is true.
CVariant IsValidReturn(CGameStage&, const Arguments&) {
  return MakeBoolVariant(PlayData().GetReturnMarkCount() > 0);
}

CVariant IsHerePassed(CGameStage& stage, const Arguments&) {
  CScriptPosition position;
  // The order matters: GetRecordedStatement fills position, and the read record is asked only when
  // that succeeded. A screen without a recorded statement answers false.
  return MakeBoolVariant(stage.GetRecordedStatement(position) && PassData().IsPassed(position));
}

// The row declares a variant result, as the property is chosen by a name known only at the call.
CVariant GetStageValue(CGameStage& stage, const Arguments& arguments) {
  return stage.GetProperty(arguments[0].GetString());
}

// In the order they are registered.
const CGameFunctionRow kGameFunctions[] = {
    {"GetFlexWaitRate", 0, {}, kKindFloat, false, GetActionWait},
    {"GetConfig_BaseSpeed", 0, {}, kKindFloat, false, GetGameSpeed},
    {"GetConfig_FlexWait", 0, {}, kKindFloat, false, GetActionWait},
    {"GetConfig_AutoWait", 0, {}, kKindInt, false, GetAutoWait},
    {"SetConfig_BaseSpeed", 1, {kKindFloat}, kKindVoid, true, SetGameSpeed},
    {"SetConfig_FlexWait", 1, {kKindFloat}, kKindVoid, true, SetActionWait},
    {"SetConfig_AutoWait", 1, {kKindInt}, kKindVoid, true, SetAutoWait},
    {"GetConfig_Caution", 1, {kKindString}, kKindBool, false, GetCaution},
    {"SetConfig_Caution", 2, {kKindString, kKindBool}, kKindVoid, true, SetCaution},
    {"IsValidReturn", 0, {}, kKindBool, false, IsValidReturn},
    {"IsHerePassed", 0, {}, kKindBool, false, IsHerePassed},
    {"GetStageValue", 1, {kKindString}, kKindVariant, false, GetStageValue},
};

// A game function: its row's exact argument kinds, result kind and side-effect flag; the call's
// object is the calling game screen.
class CGameFunction : public CNativeFunction {
 public:
  explicit CGameFunction(const CGameFunctionRow& row) : m_row(row) {}

  CScriptType& CheckSignature(CScriptType& result, const std::vector<CScriptType>& argumentTypes,
                              const CScriptType*) const override {
    const int* kinds = m_row.argumentKinds;
    // Each list needs its length written out, hence a case per count. SetConfig_Caution, with
    // count 2, is checked against string and bool; with count 0 the kinds are not read at all.
    switch (m_row.argumentCount) {
      case 0: CheckFunctionArguments(argumentTypes, {}); break;
      case 1: CheckFunctionArguments(argumentTypes, {kinds[0]}); break;
      default: CheckFunctionArguments(argumentTypes, {kinds[0], kinds[1]}); break;
    }
    result = CScriptType(m_row.resultKind);
    return result;
  }
  bool HasSideEffects() const override { return m_row.sideEffects; }
  // The object arrives as a void pointer. CGameStage::CallBuiltIn passes its own this, a
  // CGameStage pointer, which is the exact type this cast needs.
  CVariant& Call(CVariant& result, void* object, const Arguments& arguments) const override {
    CVariant value = m_row.body(*static_cast<CGameStage*>(object), arguments);
    // The result is touched only after the body has returned.
    result.Swap(value);
    return result;
  }

 private:
  // A reference, not a copy: the row must outlive the function object, which the rows of the
  // static kGameFunctions do.
  const CGameFunctionRow& m_row;
};

}  // namespace

// Built at the first call and shared by all game screens afterwards. CGameStage looks here before
// asking CScriptStage, so a name registered here hides a built-in of the same name.
const CNativeFunctionTable& CGameStage::GameFunctions() {
  static const std::unique_ptr<CNativeFunctionTable> table = [] {
    auto made = std::make_unique<CNativeFunctionTable>();
    // Each row gets a function object of its own, even where two rows share a body.
    for (const CGameFunctionRow& row : kGameFunctions)
      made->Register(row.name, std::make_unique<CGameFunction>(row));
    return made;
  }();
  return *table;
}
