/*
 * Keeps a command whose arguments are expressions and turns it into a command value by evaluating
 * them in order in the running script's scope. Copies own separate argument objects, so changing
 * one template's list leaves the other's alone.
 */
#include "script/values/command_template.h"

#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

namespace {
constexpr int kCommandTemplateSourceFileId = 20622;
}  // namespace

CCommandArgument::CCommandArgument(const std::string& name, const CExpression& expression)
    : m_name(name), m_expression(expression) {}

CCommandArgument::CCommandArgument(const CCommandArgument& other) = default;

CCommandArgument::~CCommandArgument() = default;

CCommandTemplate::CCommandTemplate() = default;

CCommandTemplate::CCommandTemplate(const CCommandTemplate& other) : m_name(other.m_name) {
  m_arguments.reserve(other.m_arguments.size());
  for (const auto& argument : other.m_arguments)
    m_arguments.push_back(std::make_unique<CCommandArgument>(*argument));
}

CCommandTemplate& CCommandTemplate::operator=(const CCommandTemplate& other) {
  if (this != &other) {
    // Copying first and swapping afterwards leaves this template unchanged if the copy throws.
    CCommandTemplate copy(other);
    m_name.swap(copy.m_name);
    m_arguments.swap(copy.m_arguments);
  }
  return *this;
}

CCommandTemplate::~CCommandTemplate() = default;

void CCommandTemplate::AddArgument(const std::string& name, const CExpression& expression) {
  m_arguments.push_back(std::make_unique<CCommandArgument>(name, expression));
}

void CCommandTemplate::ClearArguments() { m_arguments.clear(); }

void CCommandTemplate::Evaluate(CCommandValue& out, CExecutionContext& scope) const {
  // Replaces whatever out held, so parameters from an earlier evaluation do not remain.
  out = CCommandValue(m_name);
  for (const auto& argument : m_arguments) {
    const CVariant value = scope.Evaluate(*argument->GetExpression());
    // Checked before AddParam, so a result without a value never becomes a parameter.
    if (value.GetKind() == kKindUnknown) RaiseScriptInternalError(kCommandTemplateSourceFileId, 75);
    out.AddParam(argument->GetName(), value);
  }
}
