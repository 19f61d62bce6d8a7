#pragma once
// The commands that act on the running script's context rather than on one decor: Request sends
// a command value as a message to decors, Focus moves the keyboard focus, SetControlGroup,
// PushControlGroup and PopControlGroup switch the control groups that take input. Each compiles
// to one statement instruction that runs against the context executing it.

#include <string>

#include "script/compiler/statement_instructions.h"
#include "script/values/command_value.h"

class CCodeBlock;
class CCommandInterface;
class CScriptCompiler;

// Sends the command value to every decor the pattern names under the context's root decor (the
// root itself for an empty pattern).
class CRequestInstruction : public CStatementKind<CRequestInstruction, kKindRequest> {
 public:
  CRequestInstruction(const std::string& targets, const CCommandValue& order)
      : m_targets(targets), m_order(order) {}
  void Execute(CExecutionContext& context) const override;

 private:
  std::string m_targets;
  CCommandValue m_order;
};

// Moves the focus to the first control of the list that can take it; the first name is taken
// below the context's root decor. An empty list clears the focus.
class CFocusInstruction : public CStatementKind<CFocusInstruction, kKindFocus> {
 public:
  explicit CFocusInstruction(const std::string& names) : m_names(names) {}
  void Execute(CExecutionContext& context) const override;
  // The request the navigator receives from the context's root path and the list.
  static std::string MakeRequest(const std::string& rootPath, const std::string& names);

 private:
  std::string m_names;
};

// The group list becomes the current selection of the stage's control groups (SetControlGroup),
// or does so after the current one was kept (PushControlGroup).
class CSetControlGroupInstruction
    : public CStatementKind<CSetControlGroupInstruction, kKindSetControlGroup> {
 public:
  explicit CSetControlGroupInstruction(const std::string& groups) : m_groups(groups) {}
  void Execute(CExecutionContext& context) const override;

 private:
  std::string m_groups;
};

class CPushControlGroupInstruction
    : public CStatementKind<CPushControlGroupInstruction, kKindPushControlGroup> {
 public:
  explicit CPushControlGroupInstruction(const std::string& groups) : m_groups(groups) {}
  void Execute(CExecutionContext& context) const override;

 private:
  std::string m_groups;
};

// The selection kept last comes back; nothing when none was kept.
class CPopControlGroupInstruction
    : public CStatementKind<CPopControlGroupInstruction, kKindPopControlGroup> {
 public:
  void Execute(CExecutionContext& context) const override;
};

// Request: "to" (decor paths), "order" (command value).
void CompileRequestCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block);
// Focus: "to" (decor paths).
void CompileFocusCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block);
// SetControlGroup and PushControlGroup: "group"; PopControlGroup: nothing.
void CompileSetControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block);
void CompilePushControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                    CCodeBlock& block);
void CompilePopControlGroupCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                   CCodeBlock& block);
