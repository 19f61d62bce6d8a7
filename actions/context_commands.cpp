/*
 * Compiles five script commands into instructions and runs them against the executing context.
 * Each compile function parses its keywords first, stops there if the compiler is deferred, and
 * otherwise appends one instruction holding its own copy of the values. At run time Execute asks
 * the context for the root decor, focus navigator or control group index it needs, and does
 * nothing when that is null.
 */
#include "actions/context_commands.h"

#include <memory>

#include "decor/core/control_groups.h"
#include "decor/core/decor.h"
#include "decor/core/focus_navigator.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

void CRequestInstruction::Execute(CExecutionContext& context) const {
  CDecor* root = context.GetRootDecor();
  if (root == nullptr) return;
  // The message is built anew on each run, so the stored order stays unchanged and the instruction
  // can execute repeatedly.
  CVariant message;
  message.SetCommand(m_order);
  root->SendMessageTo(m_targets, message);
}

std::string CFocusInstruction::MakeRequest(const std::string& rootPath, const std::string& names) {
  // An empty list must stay empty, since it is the request to clear the focus; joining it would
  // turn root "Main" into "Main/". Without a root path the names pass unchanged, while "Main" and
  // "ok" give "Main/ok".
  if (names.empty() || rootPath.empty()) return names;
  // Only the first entry of the list is taken below the root.
  return rootPath + "/" + names;
}

void CFocusInstruction::Execute(CExecutionContext& context) const {
  CFocusNavigator* navigator = context.GetFocusNavigator();
  if (navigator == nullptr) return;
  CDecor* root = context.GetRootDecor();
  // A missing root does not stop the command: the empty path makes MakeRequest hand over the names
  // as written.
  const std::string rootPath = root != nullptr ? root->GetFullPath() : std::string();
  navigator->SetFocus(nullptr, MakeRequest(rootPath, m_names), CFocusNavigator::kAngleRight);
}

void CSetControlGroupInstruction::Execute(CExecutionContext& context) const {
  if (CControlGroupIndex* index = context.GetControlGroupIndex()) index->SetGroup(m_groups);
}

void CPushControlGroupInstruction::Execute(CExecutionContext& context) const {
  if (CControlGroupIndex* index = context.GetControlGroupIndex()) index->PushGroup(m_groups);
}

void CPopControlGroupInstruction::Execute(CExecutionContext& context) const {
  if (CControlGroupIndex* index = context.GetControlGroupIndex()) index->PopGroup();
}

void CompileRequestCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  std::string targets;
  CCommandValue order;
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::DecorList("to", &targets), {"order", &order}});
  // Tested after parsing, so the keywords are read in deferred compilation too, but no instruction
  // is emitted.
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CRequestInstruction>(targets, order));
}

void CompileFocusCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string names;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &names)});
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CFocusInstruction>(names));
}

namespace {

// SetControlGroup and PushControlGroup read the same keyword.
template <class Instruction>
void CompileGroupCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  // The instruction type is the only difference between the two commands; it must be constructible
  // from the group string.
  std::string groups;
  compiler.ParseKeywordParameters(command, {{"group", &groups}});
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<Instruction>(groups));
}

}  // namespace

void CompileSetControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block) {
  CompileGroupCommand<CSetControlGroupInstruction>(compiler, command, block);
}

void CompilePushControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                    CCodeBlock& block) {
  CompileGroupCommand<CPushControlGroupInstruction>(compiler, command, block);
}

void CompilePopControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block) {
  // The empty list still sends the command through the parser, although there is no value to read.
  compiler.ParseKeywordParameters(command, {});
  if (compiler.IsDeferred()) return;
  block.Append(std::make_unique<CPopControlGroupInstruction>());
}
