#include "actions/control_commands.h"

#include <memory>
#include <string>

#include "actions/create_commands.h"
#include "decor/core/script_object.h"
#include "decor/core/sub_stage.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/button_ex.h"
#include "decor/library/controls/hit.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kCreateFileId = 20508;
constexpr int kLineHitWidth = 563;
constexpr int kLineHitHeight = 566;

// What CreateButton and CreateButtonEx both read.
struct CButtonValues {
  CButtonValues() { tab.SetInt(0); }

  CCommandValue classCommand;
  CVariant tab;
  std::string groups;
  int pressBegin = 0;
  int pressCycle = 0;
  std::string keyLeft;
  std::string keyRight;
  std::string keyUp;
  std::string keyDown;
  bool tabValid = true;
  int tabIndex = 0;
};

// The common keywords, the Button's, then more; "tab" is checked also while deferred.
void ParseButtonKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                         CCreateCommonValues& common, CButtonValues& values,
                         std::initializer_list<CKeywordParameter> more = {}) {
  ParseCreateKeywords(compiler, command, common,
                      {{"class", &values.classCommand},
                       {"tab", &values.tab},
                       {"group", &values.groups},
                       {"press_begin", &values.pressBegin},
                       {"press_cycle", &values.pressCycle},
                       {"key_left", &values.keyLeft},
                       {"key_right", &values.keyRight},
                       {"key_up", &values.keyUp},
                       {"key_down", &values.keyDown}},
                      more);
  compiler.ParseIndexOrInvalid(values.tab, values.tabValid, values.tabIndex);
}

void EmitButton(CScriptCompiler& compiler, CCodeBlock& block, std::unique_ptr<CButton> button,
                const CCreateCommonValues& common, const CButtonValues& values) {
  button->SetKeyNeighbours(values.keyLeft, values.keyRight, values.keyUp, values.keyDown);
  button->SetGroups(values.groups);
  EmitCreateDecor(compiler, block, std::move(button), common);
}

}  // namespace

void CompileCreateButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CButtonValues values;
  ParseButtonKeywords(compiler, command, common, values);
  if (compiler.IsDeferred()) return;
  EmitButton(compiler, block,
             std::make_unique<CButton>(0, 0, common.z, compiler.GetFile(), values.classCommand,
                                       values.tabValid, values.tabIndex, values.pressBegin,
                                       values.pressCycle),
             common, values);
}

void CompileCreateButtonExCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreateCommonValues common;
  CButtonValues values;
  CButtonExLooks looks;
  std::string target;
  CCommandValue order;
  ParseButtonKeywords(compiler, command, common, values,
                      {{"normal", &looks.normal},
                       {"focus", &looks.focus},
                       {"down", &looks.down},
                       {"invalid", &looks.invalid},
                       {"sound", &looks.sound},
                       {"target", &target},
                       {"order", &order}});
  if (compiler.IsDeferred()) return;
  EmitButton(compiler, block,
             std::make_unique<CButtonEx>(0, 0, common.z, compiler.GetFile(), values.classCommand,
                                         values.tabValid, values.tabIndex, order, looks, target,
                                         values.pressBegin, values.pressCycle),
             common, values);
}

void CompileCreateHitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  CCreateCommonValues common;
  CVariant width = MakePercentVariant(100.0);
  CVariant height = MakePercentVariant(100.0);
  CCommandValue classCommand;
  bool hold = true;
  ParseCreateKeywords(compiler, command, common,
                      {{"w", &width}, {"h", &height}, {"class", &classCommand}, {"hold", &hold}});
  if (compiler.IsDeferred()) return;
  // The percent defaults stand for no size: both must be given as ints.
  if (width.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateFileId, kLineHitWidth);
  if (height.GetKind() != kKindInt) RaiseScriptSyntaxError(kCreateFileId, kLineHitHeight);
  auto hit = std::make_unique<CHit>(0, 0, common.z, width.GetInt(), height.GetInt(),
                                    compiler.GetFile(), classCommand, hold);
  EmitCreateDecor(compiler, block, std::move(hit), common);
}

void CompileCreateObjectCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CCommandValue classCommand;
  bool silent = false;
  ParseCreateKeywords(compiler, command, common, {{"class", &classCommand}, {"silent", &silent}});
  if (compiler.IsDeferred()) return;
  auto object = std::make_unique<CObject>(0, 0, common.z, compiler.GetFile(), classCommand);
  object->SetSilent(silent);
  EmitCreateDecor(compiler, block, std::move(object), common);
}

void CompileCreateSubStageCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  CCreateCommonValues common;
  CFilePath script;
  CCommandValue begin("Main");
  ParseCreateKeywords(compiler, command, common, {{"script", &script}, {"begin", &begin}});
  if (compiler.IsDeferred()) return;
  EmitCreateDecor(compiler, block, std::make_unique<CSubStage>(0, 0, common.z, script, begin),
                  common);
}
