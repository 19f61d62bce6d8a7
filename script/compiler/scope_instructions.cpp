/*
 * Carries out the compiler's own instructions at run time, through the execution context. Scope
 * changes and declarations act on the context's variable stack, while statement marks only pass on
 * their stored position. A declaration without an initial value falls back on a default variable.
 */
#include "script/compiler/scope_instructions.h"

#include <utility>

#include "script/values/scope_stack.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/struct_declaration.h"
#include "script/values/variable.h"

namespace {

// Source-file id of the declaration's run-time errors, and their lines.
constexpr int kDeclareFileId = 20327;
constexpr int kLineInitialWithoutValue = 27;
constexpr int kLineUnknownStruct = 36;

}  // namespace

void CScopeInstruction::Execute(CExecutionContext& context) const {
  Apply(*context.GetScopeStack());
}

void CScopeInstruction::Apply(CScopeStack& stack) const {
  // Only the block operations use the depth: with blocks 1, 2 and 3 open, popping at 2 closes 3
  // and 2.
  switch (m_operation) {
    case kScopePushFrame: stack.PushFrame(); break;
    case kScopePopFrame: stack.PopFrame(); break;
    case kScopePushBlock: stack.PushBlock(m_depth); break;
    case kScopePopBlocks: stack.PopBlocks(m_depth); break;
    default: break;
  }
}

// The template gives Execute no body, so each mark kind needs a specialization of its own.
template <>
void CEnterStatementInstruction::Execute(CExecutionContext& context) const {
  context.EnterStatement(m_position);
}

template <>
void CLeaveStatementInstruction::Execute(CExecutionContext& context) const {
  context.LeaveStatement(m_position);
}

template <>
void CStatementDoneInstruction::Execute(CExecutionContext& context) const {
  context.StatementDone(m_position);
}

void CDeclareVariableInstruction::Execute(CExecutionContext& context) const {
  CScopeStack& stack = *context.GetScopeStack();
  if (m_initial.GetRoot() != nullptr) {
    // Evaluated before the declaration, so the new variable does not exist yet while its initial
    // value is worked out.
    CVariant value = context.Evaluate(m_initial);
    if (value.GetKind() == kKindUnknown)
      RaiseScriptInternalError(kDeclareFileId, kLineInitialWithoutValue);
    stack.DeclareVariable(m_symbol, m_type, std::move(value));
  } else {
    const CStructDeclaration* declaration = nullptr;
    if (m_type.GetKind() == kKindStruct) {
      declaration = context.GetVariableLookup()->FindStruct(m_type.GetClassName());
      // MakeDefaultVariable dereferences the declaration unchecked, so an unknown struct has to
      // stop here.
      if (declaration == nullptr) RaiseScriptInternalError(kDeclareFileId, kLineUnknownStruct);
    }
    stack.DeclareVariable(m_symbol, MakeDefaultVariable(m_type, declaration));
  }
}

CVariable MakeDefaultVariable(const CScriptType& type,
                              const CStructDeclaration* structDeclaration) {
  // Other types never touch structDeclaration, which may then be null.
  if (type.GetKind() != kKindStruct) return CVariable(type);
  CVariant value;
  value.SetStruct(type.GetClassName(), structDeclaration->GetMemberDeclarations());
  return CVariable(type, value);
}
