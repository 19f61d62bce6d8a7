#pragma once
// The statement instructions the compiler emits on its own around and inside routines: scope
// changes of the run-time variable stack, local variable declarations, and the three statement
// marks that tell a stage which statement of a motion runs.

#include <memory>
#include <string>

#include "script/compiler/instruction.h"
#include "script/values/expression.h"
#include "script/values/script_position.h"
#include "script/values/script_type.h"
#include "script/values/variable_symbols.h"

class CScopeStack;

// Operations of the scope instruction.
constexpr int kScopePushFrame = 1;
constexpr int kScopePopFrame = 2;
constexpr int kScopePushBlock = 3;
constexpr int kScopePopBlocks = 4;

// Opens or closes a frame or block of the running script's variables. Blocks carry their
// nesting depth; popping blocks at a depth closes every block at least that deep.
class CScopeInstruction : public CInstruction {
 public:
  // depth: the block depth for kScopePushBlock and kScopePopBlocks, 0 otherwise.
  CScopeInstruction(int operation, int depth) : m_operation(operation), m_depth(depth) {}

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CScopeInstruction>(*this);
  }
  int GetKind() const override { return kKindScope; }
  void Serialize(CSerialStream&) override {}
  // An unknown operation does nothing.
  void Execute(CExecutionContext& context) const override;
  // Execute on the running script's variable stack.
  void Apply(CScopeStack& stack) const;

  int GetOperation() const { return m_operation; }
  int GetDepth() const { return m_depth; }

 private:
  int m_operation;
  int m_depth;
};

// A statement mark: reports the position of the marked statement (file, script version, routine
// as the label, statement number) to one operation of the context. Kind picks which.
template <int Kind>
class CStatementMarkInstruction : public CInstruction {
 public:
  explicit CStatementMarkInstruction(const CScriptPosition& position) : m_position(position) {}

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CStatementMarkInstruction>(*this);
  }
  int GetKind() const override { return Kind; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override;

  const CScriptPosition& GetPosition() const { return m_position; }

 private:
  CScriptPosition m_position;
};

// The marked statement begins, ends, and the next one is due.
using CEnterStatementInstruction = CStatementMarkInstruction<kKindEnterStatement>;
using CLeaveStatementInstruction = CStatementMarkInstruction<kKindLeaveStatement>;
using CStatementDoneInstruction = CStatementMarkInstruction<kKindStatementDone>;

class CStructDeclaration;
class CVariable;

// The variable a declaration without an initial value makes: for a struct type a fresh struct
// value holding copies of the members that structDeclaration declares (it must be given),
// otherwise the type's own default (int 0 for a variant).
CVariable MakeDefaultVariable(const CScriptType& type, const CStructDeclaration* structDeclaration);

// A local variable declaration: each run creates the variable in the innermost block of the
// running script's variables, with its initial value evaluated then (or the type's default, a
// fresh struct value for a struct type).
class CDeclareVariableInstruction : public CInstruction {
 public:
  // name without the "$"; initial may be empty.
  CDeclareVariableInstruction(const std::string& name, const CScriptType& type,
                              const CExpression& initial)
      : m_name(name), m_symbol(InternVariableName(name)), m_type(type), m_initial(initial) {}

  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CDeclareVariableInstruction>(*this);
  }
  int GetKind() const override { return kKindDeclareVariable; }
  void Serialize(CSerialStream&) override {}
  void Execute(CExecutionContext& context) const override;

  const std::string& GetName() const { return m_name; }
  const CScriptType& GetType() const { return m_type; }
  const CExpression& GetInitial() const { return m_initial; }

 private:
  std::string m_name;
  int m_symbol;  // the name's number, under which the variable is declared
  CScriptType m_type;
  CExpression m_initial;
};
