#include "script/values/expression_nodes.h"

#include "foundation/exception.h"
#include "script/values/builtin_functions.h"
#include "script/values/command_value.h"
#include "script/values/script_containers.h"
#include "script/values/eval_context.h"
#include "script/values/module_scope.h"
#include "script/values/native_function.h"
#include "script/values/script_interfaces.h"
#include "script/values/variant_operators.h"
#include "script/values/variable.h"

namespace {

// Every failed check of a node: the catcher adds the expression's text.
[[noreturn]] void Refuse() { throw CException_Operate(); }

CScriptType ResolveOperand(const ExprNodePtr& node, CEvalContext& context) {
  if (!node) Refuse();
  return node->Resolve(context);
}

// The text forms of operator nodes are empty when an operand is missing.
std::string Text(const ExprNodePtr& node) { return node ? node->ToString() : std::string(); }

std::string JoinTexts(const std::vector<ExprNodePtr>& nodes) {
  std::string text;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i != 0) text += ',';
    text += Text(nodes[i]);
  }
  return text;
}

std::vector<CScriptType> ResolveAll(const std::vector<ExprNodePtr>& nodes, CEvalContext& context) {
  std::vector<CScriptType> types;
  types.reserve(nodes.size());
  for (const ExprNodePtr& node : nodes) types.push_back(ResolveOperand(node, context));
  return types;
}

bool AnyHasSideEffects(const std::vector<ExprNodePtr>& nodes, CEvalContext& context) {
  for (const ExprNodePtr& node : nodes) {
    if (node->HasSideEffects(context)) return true;
  }
  return false;
}

// Gathers the argument values of a call in order. False as soon as one is empty (kind 0): the
// call is then not made and its result is an empty value.
bool EvaluateArguments(const std::vector<ExprNodePtr>& nodes, CEvalContext& context, CFunctionCall& call) {
  call.GetArguments().reserve(nodes.size());
  for (const ExprNodePtr& node : nodes) {
    CExprValue argument = node->Evaluate(context);
    if (argument.GetValue().GetKind() == kKindUnknown) return false;
    call.AddArgument(argument.TakeValue());
  }
  return true;
}

// A divisor of int 0, float 0.0 or percent 0.0 (either sign).
bool IsZeroDivisor(const CVariant& value) {
  switch (value.GetKind()) {
    case kKindInt:
      return value.GetInt() == 0;
    case kKindFloat:
      return value.GetFloat() == 0.0;
    case kKindPercent:
      return value.GetPercent() == 0.0;
    default:
      return false;
  }
}

const CVariableMap& MemberDeclarations(CEvalContext& context, const CScriptType& structType) {
  CModuleScope* scope = context.FindStruct(structType.GetClassName());
  if (scope == nullptr) Refuse();
  return scope->GetMemberDeclarations();
}

}  // namespace

// ---- CExprValue ----

const CVariant& CExprValue::EmptyValue() {
  static const CVariant empty;
  return empty;
}

CExprValue CExprValue::MakeConstant(const CVariant& value) {
  CExprValue constant;
  constant.m_constant = &value;
  return constant;
}

CVariant CExprValue::TakeValue() {
  if (m_reference != nullptr) return *m_reference;
  if (m_constant != nullptr) return *m_constant;
  if (!m_value.has_value()) return CVariant();
  return std::move(*m_value);
}

void CExprValue::MoveValueInto(CVariant& out) {
  if (m_reference == nullptr && m_constant == nullptr && m_value.has_value()) {
    out.Swap(*m_value);
    m_value.reset();
    return;
  }
  CVariant taken = TakeValue();
  out.Swap(taken);
}

CExprValue CExprValue::MakeVariableReference(CVariable* variable) {
  CExprValue value(variable->GetType(), &variable->GetValue());
  value.m_root = variable;
  return value;
}

void CExprValue::AddStep(const CLocationStep& step) {
  if (m_stepCount < kInlineSteps) {
    m_inlineSteps[m_stepCount] = step;
  } else {
    m_moreSteps.push_back(step);
  }
  ++m_stepCount;
}

void CExprValue::StepIntoMember(const std::string& name, const CScriptType& type, CVariant* member) {
  m_type = type;
  m_reference = member;
  AddStep(CLocationStep{&name, 0});
}

void CExprValue::StepIntoElement(int index, const CScriptType& type, CVariant* element) {
  m_type = type;
  m_reference = element;
  AddStep(CLocationStep{nullptr, index});
}

void CExprValue::Relocate() {
  if (m_reference == nullptr || m_root == nullptr) return;
  CVariant* storage = &m_root->GetValue();
  for (int i = 0; i < m_stepCount; ++i) {
    const CLocationStep& step =
        i < kInlineSteps ? m_inlineSteps[i] : m_moreSteps[static_cast<size_t>(i - kInlineSteps)];
    if (step.member != nullptr) {
      CVariableMap* members = storage->GetStruct();
      CVariable* member = members != nullptr ? members->Find(*step.member) : nullptr;
      if (member == nullptr) Refuse();
      storage = &member->GetValue();
    } else {
      CScriptVector* vector = storage->GetVector();
      CVariant* element = vector != nullptr ? vector->GetAt(step.index) : nullptr;
      if (element == nullptr) Refuse();
      storage = element;
    }
  }
  m_reference = storage;
}

// ---- CConstantNode ----

std::string CConstantNode::ToString() const { return m_value.ToString(); }

CScriptType CConstantNode::Resolve(CEvalContext&) { return m_value.GetType(); }

CExprValue CConstantNode::Evaluate(CEvalContext&) { return CExprValue::MakeConstant(m_value); }

// ---- CVariableNode ----

CScriptType CVariableNode::Resolve(CEvalContext& context) {
  CVariable* variable = context.FindVariable(m_name);
  if (variable == nullptr) Refuse();
  CScriptType type = variable->GetType();
  type.SetAssignable(true);
  return type;
}

CExprValue CVariableNode::Evaluate(CEvalContext& context) {
  CVariable* variable = context.FindVariable(m_name);
  if (variable == nullptr) Refuse();
  return CExprValue::MakeVariableReference(variable);
}

// ---- CIndexNode ----

std::string CIndexNode::ToString() const { return Text(m_object) + "[" + Text(m_index) + "]"; }

CScriptType CIndexNode::Resolve(CEvalContext& context) {
  if (!ResolveOperand(m_index, context).IsKind(kKindInt)) Refuse();
  const CScriptType objectType = ResolveOperand(m_object, context);
  if (objectType.GetKind() != kKindVector || objectType.GetElementCount() < 1) Refuse();
  CScriptType elementType = objectType.GetElementType(0);
  elementType.SetAssignable(objectType.IsAssignable());
  return elementType;
}

bool CIndexNode::HasSideEffects(CEvalContext& context) {
  return m_object->HasSideEffects(context) || m_index->HasSideEffects(context);
}

CExprValue CIndexNode::Evaluate(CEvalContext& context) {
  const CExprValue indexValue = m_index->Evaluate(context);
  if (indexValue.GetValue().GetKind() != kKindInt) Refuse();
  const int index = indexValue.GetValue().GetInt();
  CExprValue object = m_object->Evaluate(context);
  CScriptVector* vector = object.GetValue().GetVector();
  if (vector == nullptr) Refuse();
  CVariant* element = vector->GetAt(index);
  if (element == nullptr) Refuse();
  if (!object.IsReference()) return CExprValue(CVariant(*element));
  const CScriptType& declared = object.GetDeclaredType();
  const CScriptType elementType =
      declared.GetElementCount() > 0 ? declared.GetElementType(0) : CScriptType(kKindVariant);
  object.StepIntoElement(index, elementType, element);
  return object;
}

// ---- CCallNode ----

std::string CCallNode::ToString() const { return m_name + "(" + JoinTexts(m_arguments) + ")"; }

CScriptType CCallNode::Resolve(CEvalContext& context) {
  if (m_name.empty()) Refuse();
  const std::vector<CScriptType> types = ResolveAll(m_arguments, context);
  CScriptType result;
  context.GetFunctionResultType(result, m_name, types);
  m_builtin = RegisterBuiltinFunctions().Find(m_name);
  return result;
}

bool CCallNode::HasSideEffects(CEvalContext& context) {
  if (AnyHasSideEffects(m_arguments, context)) return true;
  bool sideEffects = false;
  context.HasSideEffects(m_name, &sideEffects);
  return sideEffects;
}

CExprValue CCallNode::Evaluate(CEvalContext& context) {
  CFunctionCall call(m_name);
  call.SetBuiltin(m_builtin);
  if (!EvaluateArguments(m_arguments, context, call)) return CExprValue();
  CVariant value;
  context.CallFunction(value, call);
  return CExprValue(std::move(value));
}

// ---- CCommandLiteralNode ----

std::string CCommandLiteralNode::ToString() const {
  std::string text = "@" + m_name + "(";
  bool first = true;
  for (const auto& [name, value] : m_parameters) {
    if (!first) text += ',';
    first = false;
    text += name + "=" + Text(value);
  }
  return text + ")";
}

CScriptType CCommandLiteralNode::Resolve(CEvalContext& context) {
  if (m_name.empty()) Refuse();
  for (const auto& [name, value] : m_parameters) {
    if (name.empty()) Refuse();
    ResolveOperand(value, context);
  }
  return CScriptType(kKindCommand);
}

bool CCommandLiteralNode::IsConstant() const {
  for (const auto& entry : m_parameters) {
    if (!entry.second->IsConstant()) return false;
  }
  return true;
}

bool CCommandLiteralNode::HasSideEffects(CEvalContext& context) {
  for (const auto& entry : m_parameters) {
    if (entry.second->HasSideEffects(context)) return true;
  }
  return false;
}

CExprValue CCommandLiteralNode::Evaluate(CEvalContext& context) {
  CCommandValue command(m_name);
  for (const auto& [name, node] : m_parameters) {
    CExprValue value = node->Evaluate(context);
    if (value.GetValue().GetKind() == kKindUnknown) return CExprValue();
    command.AddParam(name, value.TakeValue());
  }
  CVariant result;
  result.SetCommand(command);
  return CExprValue(std::move(result));
}

// ---- CListLiteralNode ----

std::string CListLiteralNode::ToString() const { return "{" + JoinTexts(m_elements) + "}"; }

CScriptType CListLiteralNode::Resolve(CEvalContext& context) {
  CScriptType elementType(kKindVariant);
  for (size_t i = 0; i < m_elements.size(); ++i) {
    const CScriptType type = ResolveOperand(m_elements[i], context);
    if (i == 0) {
      elementType = type;
      elementType.SetAssignable(false);
    } else if (type != elementType) {
      elementType = CScriptType(kKindVariant);
    }
  }
  CScriptType vectorType(kKindVector);
  vectorType.AddElementType(elementType);
  return vectorType;
}

bool CListLiteralNode::IsConstant() const {
  for (const ExprNodePtr& element : m_elements) {
    if (!element->IsConstant()) return false;
  }
  return true;
}

bool CListLiteralNode::HasSideEffects(CEvalContext& context) { return AnyHasSideEffects(m_elements, context); }

CExprValue CListLiteralNode::Evaluate(CEvalContext& context) {
  CScriptVector vector;
  for (const ExprNodePtr& element : m_elements) {
    CExprValue value = element->Evaluate(context);
    if (value.GetValue().GetKind() == kKindUnknown) return CExprValue();
    vector.PushBack(value.TakeValue());
  }
  CVariant result;
  result.SetVector(vector);
  return CExprValue(std::move(result));
}

// ---- CMemberNode ----

std::string CMemberNode::ToString() const { return Text(m_object) + "." + m_name; }

CScriptType CMemberNode::Resolve(CEvalContext& context) {
  if (m_name.empty()) Refuse();
  const CScriptType objectType = ResolveOperand(m_object, context);
  if (objectType.GetKind() != kKindStruct || !objectType.IsAssignable()) Refuse();
  const CVariable* declaration = MemberDeclarations(context, objectType).Find(m_name);
  if (declaration == nullptr) Refuse();
  CScriptType type = declaration->GetType();
  type.SetAssignable(true);
  return type;
}

bool CMemberNode::IsConstant() const { return m_object->IsConstant(); }

bool CMemberNode::HasSideEffects(CEvalContext& context) { return m_object->HasSideEffects(context); }

CExprValue CMemberNode::Evaluate(CEvalContext& context) {
  CExprValue object = m_object->Evaluate(context);
  if (!object.IsReference() || object.GetDeclaredType().GetKind() != kKindStruct) Refuse();
  const CVariable* declaration = MemberDeclarations(context, object.GetDeclaredType()).Find(m_name);
  if (declaration == nullptr) Refuse();
  CVariableMap* members = object.GetReference()->GetStruct();
  CVariable* member = members != nullptr ? members->Find(m_name) : nullptr;
  if (member == nullptr) Refuse();
  object.StepIntoMember(m_name, declaration->GetType(), &member->GetValue());
  return object;
}

// ---- CMethodCallNode ----

std::string CMethodCallNode::ToString() const {
  return Text(m_object) + "." + m_name + "(" + JoinTexts(m_arguments) + ")";
}

CScriptType CMethodCallNode::Resolve(CEvalContext& context) {
  if (m_name.empty()) Refuse();
  CScriptType objectType = ResolveOperand(m_object, context);
  if (objectType.GetKind() == kKindVoid || !objectType.IsAssignable()) Refuse();
  objectType.SetAssignable(false);
  const std::vector<CScriptType> types = ResolveAll(m_arguments, context);
  CScriptType result;
  switch (objectType.GetKind()) {
    case kKindCommand:
      return CCommandValue::GetMethodResultType(result, m_name, types, objectType);
    case kKindVector:
      return CScriptVector::GetMethodResultType(result, m_name, types, objectType);
    case kKindList:
      return CScriptList::GetMethodResultType(result, m_name, types, objectType);
    case kKindSet:
      return CScriptSet::GetMethodResultType(result, m_name, types, objectType);
    case kKindMap:
      return CScriptMap::GetMethodResultType(result, m_name, types, objectType);
    case kKindStruct: {
      CModuleScope* scope = context.FindStruct(objectType.GetClassName());
      if (scope == nullptr) Refuse();
      const CCodeBlock* function = scope->FindFunction(m_name);
      if (function == nullptr) Refuse();
      return function->CheckArguments(types);
    }
    default:
      Refuse();
  }
}

CExprValue CMethodCallNode::Evaluate(CEvalContext& context) {
  CExprValue object = m_object->Evaluate(context);
  CFunctionCall call(m_name);
  if (!EvaluateArguments(m_arguments, context, call)) return CExprValue();
  if (!object.IsReference()) Refuse();
  // The arguments may have moved or freed the object's storage: find it again.
  object.Relocate();
  CVariant result;
  if (object.GetDeclaredType().GetKind() == kKindStruct) {
    context.CallMethod(result, object.GetReference()->GetStruct(), object.GetDeclaredType().GetClassName(), call);
    return CExprValue(std::move(result));
  }
  CMethodCallable* methods = object.GetReference()->GetMethodCallable();
  if (methods == nullptr) Refuse();
  methods->CallMethod(result, call);
  return CExprValue(std::move(result));
}

// ---- CIncDecNode ----

std::string CIncDecNode::ToString() const {
  if (!m_operand || m_operator == nullptr) return std::string();
  const std::string operand = m_operand->ToString();
  if (m_operator->level == EOperatorLevel::kPrefix) return std::string("(") + m_operator->symbol + operand + ")";
  return "(" + operand + m_operator->symbol + ")";
}

CScriptType CIncDecNode::Resolve(CEvalContext& context) {
  CScriptType type = ResolveOperand(m_operand, context);
  if (!type.IsAssignable()) Refuse();
  type.SetAssignable(false);
  if (m_operator == nullptr) Refuse();
  CScriptType result;
  return m_operator->resolve(result, type);
}

bool CIncDecNode::IsConstant() const { return m_operand->IsConstant(); }

CExprValue CIncDecNode::Evaluate(CEvalContext& context) {
  CExprValue operand = m_operand->Evaluate(context);
  if (!operand.IsReference() || m_operator == nullptr) Refuse();
  return CExprValue(m_operator->evaluate(operand.GetDeclaredType(), *operand.GetReference()));
}

// ---- CUnaryNode ----

std::string CUnaryNode::ToString() const {
  if (!m_operand || m_operator == nullptr) return std::string();
  return std::string("(") + m_operator->symbol + m_operand->ToString() + ")";
}

CScriptType CUnaryNode::Resolve(CEvalContext& context) {
  const CScriptType type = ResolveOperand(m_operand, context);
  if (m_operator == nullptr) Refuse();
  CScriptType result;
  m_operator->resolve(result, type);
  // The value of an operator is a temporary, whatever its operand denoted.
  result.SetAssignable(false);
  return result;
}

bool CUnaryNode::IsConstant() const { return m_operand->IsConstant(); }

bool CUnaryNode::HasSideEffects(CEvalContext& context) { return m_operand->HasSideEffects(context); }

CExprValue CUnaryNode::Evaluate(CEvalContext& context) {
  const CExprValue operand = m_operand->Evaluate(context);
  if (m_operator == nullptr) Refuse();
  return CExprValue(m_operator->evaluate(operand.GetValue()));
}

// ---- CAssignNode ----

std::string CAssignNode::ToString() const {
  if (!m_left || !m_right || m_operator == nullptr) return std::string();
  return "(" + m_left->ToString() + m_operator->symbol + m_right->ToString() + ")";
}

CScriptType CAssignNode::Resolve(CEvalContext& context) {
  CScriptType left = ResolveOperand(m_left, context);
  const CScriptType right = ResolveOperand(m_right, context);
  if (!left.IsAssignable()) Refuse();
  left.SetAssignable(false);
  if (m_operator == nullptr) Refuse();
  CScriptType result;
  return m_operator->resolve(result, left, right);
}

bool CAssignNode::IsConstant() const { return m_left->IsConstant() && m_right->IsConstant(); }

CExprValue CAssignNode::Evaluate(CEvalContext& context) {
  CExprValue left = m_left->Evaluate(context);
  const CExprValue right = m_right->Evaluate(context);
  if (!left.IsReference() || m_operator == nullptr) Refuse();
  // The right-hand side may have reassigned or emptied the container that held the target:
  // find the target again from its variable before writing.
  left.Relocate();
  return CExprValue(m_operator->evaluate(left.GetDeclaredType(), *left.GetReference(), right.GetValue()));
}

// ---- CBinaryNode ----

std::string CBinaryNode::ToString() const {
  if (!m_left || !m_right || m_operator == nullptr) return std::string();
  return "(" + m_left->ToString() + m_operator->symbol + m_right->ToString() + ")";
}

CScriptType CBinaryNode::Resolve(CEvalContext& context) {
  const CScriptType left = ResolveOperand(m_left, context);
  const CScriptType right = ResolveOperand(m_right, context);
  if (m_operator == nullptr) Refuse();
  // A constant divisor is checked now, so "1 / 0" never compiles.
  if (m_operator->divides && m_right->IsConstant() && IsZeroDivisor(m_right->Evaluate(context).GetValue())) Refuse();
  CScriptType result;
  m_operator->resolve(result, left, right);
  // The value of an operator is a temporary, whatever its operands denoted.
  result.SetAssignable(false);
  return result;
}

bool CBinaryNode::IsConstant() const { return m_left->IsConstant() && m_right->IsConstant(); }

bool CBinaryNode::HasSideEffects(CEvalContext& context) {
  return m_left->HasSideEffects(context) || m_right->HasSideEffects(context);
}

CExprValue CBinaryNode::Evaluate(CEvalContext& context) {
  // Both sides always: "&&" and "||" do not short-circuit.
  CExprValue leftValue = m_left->Evaluate(context);
  const CExprValue rightValue = m_right->Evaluate(context);
  // The right side may have moved or freed the storage the left side denotes: find it again.
  leftValue.Relocate();
  if (m_operator == nullptr) Refuse();
  const CVariant& divisor = rightValue.GetValue();
  if (m_operator->divides && IsZeroDivisor(divisor)) Refuse();
  return CExprValue(m_operator->evaluate(leftValue.GetValue(), divisor));
}

// ---- CConditionalNode ----

std::string CConditionalNode::ToString() const {
  if (!m_condition || !m_then || !m_else) return std::string();
  return "(" + m_condition->ToString() + "?" + m_then->ToString() + ":" + m_else->ToString() + ")";
}

CScriptType CConditionalNode::Resolve(CEvalContext& context) {
  const CScriptType condition = ResolveOperand(m_condition, context);
  const CScriptType thenType = ResolveOperand(m_then, context);
  const CScriptType elseType = ResolveOperand(m_else, context);
  if (!condition.IsKind(kKindBool) || thenType != elseType) Refuse();
  return thenType;
}

bool CConditionalNode::HasSideEffects(CEvalContext& context) {
  return m_condition->HasSideEffects(context) || m_then->HasSideEffects(context) ||
         m_else->HasSideEffects(context);
}

CExprValue CConditionalNode::Evaluate(CEvalContext& context) {
  const CExprValue condition = m_condition->Evaluate(context);
  if (condition.GetValue().GetKind() != kKindBool) Refuse();
  return condition.GetValue().GetBool() ? m_then->Evaluate(context) : m_else->Evaluate(context);
}
