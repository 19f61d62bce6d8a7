#pragma once
// The compiled form of a command whose parameters are expressions: a name and an ordered list of
// named arguments, each a compiled expression. Each evaluation, in the scope of the running
// script, yields a command value. It offers the read interface of a command value, so code that
// inspects commands reads a template's names and expressions the same way.

#include <memory>
#include <string>
#include <vector>

#include "script/values/command_value.h"
#include "script/values/expression.h"

class CExecutionContext;

class CCommandArgument : public CCommandParamInterface {
 public:
  CCommandArgument(const std::string& name, const CExpression& expression);
  // Shares the expression's tree.
  CCommandArgument(const CCommandArgument& other);
  CCommandArgument& operator=(const CCommandArgument&) = delete;
  ~CCommandArgument() override;

  bool IsExpression() const override { return true; }
  const std::string& GetName() const override { return m_name; }
  // The expression's result type.
  const CScriptType& GetType() const override { return m_expression.GetResultType(); }
  CVariant* GetValue() override { return nullptr; }
  CExpression* GetExpression() override { return &m_expression; }

 private:
  std::string m_name;
  CExpression m_expression;
};

class CCommandTemplate : public CCommandInterface {
 public:
  // Empty name, no arguments.
  CCommandTemplate();
  // Copies each argument; the expressions are shared, not recompiled.
  CCommandTemplate(const CCommandTemplate& other);
  // Takes the name and the arguments over; other is left without arguments.
  CCommandTemplate(CCommandTemplate&& other) noexcept = default;
  CCommandTemplate& operator=(const CCommandTemplate& other);
  ~CCommandTemplate() override;

  void SetName(const std::string& name) { m_name = name; }
  // Appends an argument; names need not be unique.
  void AddArgument(const std::string& name, const CExpression& expression);
  // Deletes every argument; the name stays.
  void ClearArguments();

  const std::string& GetName() const override { return m_name; }
  int GetParamCount() const override { return static_cast<int>(m_arguments.size()); }
  // index < GetParamCount().
  CCommandArgument* GetParam(int index) override {
    return m_arguments[static_cast<size_t>(index)].get();
  }

  // out becomes a command of this name whose parameters are the arguments' values in order,
  // each expression evaluated anew in scope. A value of kind 0 ends the program with an
  // internal error (the parameters added before it stay); evaluation failures pass through.
  void Evaluate(CCommandValue& out, CExecutionContext& scope) const;

 private:
  std::string m_name;
  std::vector<std::unique_ptr<CCommandArgument>> m_arguments;
};
