#include "actions/control_commands.h"

#include <memory>
#include <string>

#include "actions/create_commands.h"
#include "decor/core/script_object.h"
#include "decor/core/sub_stage.h"
#include "decor/library/controls/button.h"
#include "decor/library/controls/hit.h"
#include "foundation/file_path.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kCreateFileId = 20508;
constexpr int kLineHitWidth = 563;
constexpr int kLineHitHeight = 566;

}  // namespace

void CompileCreateButtonCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                CCodeBlock& block) {
  CCreateCommonValues common;
  CCommandValue classCommand;
  CVariant tab;
  tab.SetInt(0);
  std::string groups;
  int pressBegin = 0;
  int pressCycle = 0;
  std::string keyLeft;
  std::string keyRight;
  std::string keyUp;
  std::string keyDown;
  ParseCreateKeywords(compiler, command, common,
                      {{"class", &classCommand},
                       {"tab", &tab},
                       {"group", &groups},
                       {"press_begin", &pressBegin},
                       {"press_cycle", &pressCycle},
                       {"key_left", &keyLeft},
                       {"key_right", &keyRight},
                       {"key_up", &keyUp},
                       {"key_down", &keyDown}});
  bool tabValid = true;
  int tabIndex = 0;
  compiler.ParseIndexOrInvalid(tab, tabValid, tabIndex);
  if (compiler.IsDeferred()) return;
  auto button = std::make_unique<CButton>(0, 0, common.z, compiler.GetFile(), classCommand,
                                          tabValid, tabIndex, pressBegin, pressCycle);
  button->SetKeyNeighbours(keyLeft, keyRight, keyUp, keyDown);
  button->SetGroups(groups);
  EmitCreateDecor(compiler, block, std::move(button), common);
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
