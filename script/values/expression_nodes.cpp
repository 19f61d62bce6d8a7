/*
 * Checks and runs script expression trees: Resolve checks the operands and gives the expression's
 * type, and evaluation follows. Evaluate gives a CExprValue, which may refer to storage and
 * remember the steps that lead there, while EvaluateValue gives a plain value, either in place or
 * in the caller's scratch. Call nodes keep what Resolve found out about their function, so they
 * must be resolved before they run. Constructors and AddArgument prepare int and float forms for
 * simple operands, and evaluation takes the general path where a form does not fit. A failed check
 * throws.
 */
#include "script/values/expression_nodes.h"

#include <iterator>
#include <span>

#include "foundation/exception.h"
#include "script/values/builtin_functions.h"
#include "script/values/command_value.h"
#include "script/values/eval_context.h"
#include "script/values/native_function.h"
#include "script/values/script_containers.h"
#include "script/values/script_interfaces.h"
#include "script/values/struct_declaration.h"
#include "script/values/variable.h"
#include "script/values/variant_operators.h"

namespace {

// Every failed check of a node: the catcher adds the expression's text.
[[noreturn]] void Refuse() { throw CException_Operate(); }

// Missing operands are caught here, at resolve time. The evaluation methods dereference their
// operands without a null check, so a tree must pass Resolve before it is evaluated.
CScriptType ResolveOperand(const ExprNodePtr& node, CEvalContext& context) {
  if (!node) Refuse();
  return node->Resolve(context);
}

// The text forms of operator nodes are empty when an operand is missing.
std::string Text(const ExprNodePtr& node) { return node ? node->ToString() : std::string(); }

// A missing node leaves its place empty but keeps its comma: a, null, b gives "a,,b".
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

// Dereferences the nodes unchecked, unlike ResolveAll, and stops at the first node that reports an
// effect.
bool AnyHasSideEffects(const std::vector<ExprNodePtr>& nodes, CEvalContext& context) {
  for (const ExprNodePtr& node : nodes) {
    if (node->HasSideEffects(context)) return true;
  }
  return false;
}

// Makes scratch hold value (a copy, unless value is scratch itself) and returns scratch.
const CVariant& HoldIn(CVariant& scratch, const CVariant& value) {
  if (&value != &scratch) {
    // The copy is finished before scratch gives up its old content, because value may lie inside
    // it, as an element of a vector that scratch holds does.
    CVariant copy(value);
    scratch.Swap(copy);
  }
  return scratch;
}

// scratch, emptied (kind 0): the result of a call or literal with an empty operand.
const CVariant& MakeEmpty(CVariant& scratch) {
  CVariant empty;
  scratch.Swap(empty);
  return scratch;
}

// A temporary CExprValue of a node whose value is never a reference, through EvaluateValue.
CExprValue EvaluateTemporary(CExprNode& node, CEvalContext& context) {
  CVariant value;
  // EvaluateValue may return storage that belongs to a variable; HoldIn makes the value our own in
  // either case. A node that evaluates through this function must override EvaluateValue, since
  // the base version calls Evaluate and the two would call each other without end.
  HoldIn(value, node.EvaluateValue(context, value));
  return CExprValue(std::move(value));
}

// Evaluates the argument nodes in order into values, one each, all empty before. An argument
// with an int arithmetic form in intForms (null: none has) is computed by it where it applies.
// False as soon as one value is empty (kind 0): the call is then not made and its result is an
// empty value.
[[gnu::always_inline]] inline bool EvaluateArguments(const std::vector<ExprNodePtr>& nodes,
                                                     const CIntArithmetic* intForms,
                                                     CEvalContext& context,
                                                     std::span<CVariant> values) {
  // The count comes from values, so nodes, and intForms when given, must have at least that many
  // entries.
  for (size_t i = 0; i < values.size(); ++i) {
    CVariant& slot = values[i];
    int32_t number = 0;
    // When Compute gives no number, the argument falls through to the general evaluation below.
    if (intForms != nullptr && intForms[i].Applies() && intForms[i].Compute(context, number)) {
      slot.SetInt(number);
      continue;
    }
    const CVariant& value = nodes[i]->EvaluateValue(context, slot);
    // The arguments after an empty one are not evaluated, so their side effects do not happen
    // either.
    if (value.GetKind() == kKindUnknown) return false;
    // The value may still be a variable's own storage, which a later argument can change. With x
    // at 1, a call that passes x and then an expression raising x must still pass 1 first.
    HoldIn(slot, value);
  }
  return true;
}

// N empty values on the stack: the argument values of a call. Each is exactly a CVariant,
// destroyed in place without a virtual call.
template <size_t N>
struct CArgumentSlots {
  CArgumentSlots() : values() {}
  ~CArgumentSlots() {
    for (CVariant& value : values) value.CVariant::~CVariant();
  }
  CArgumentSlots(const CArgumentSlots&) = delete;
  CArgumentSlots& operator=(const CArgumentSlots&) = delete;

  // The language neither constructs nor destroys a union's class-type member by itself, so the
  // constructor and destructor above do both by hand.
  union {
    CVariant values[N];
  };
};

// Whether the value is a plain int: the int kind, without element types.
bool IsPlainInt(const CVariant& value) { return value.GetType().IsKind(kKindInt); }

// A divisor of int 0, float 0.0 or percent 0.0 (either sign).
bool IsZeroDivisor(const CVariant& value) {
  // Other kinds pass this test and are left to the operator's own evaluation.
  switch (value.GetKind()) {
    case kKindInt: return value.GetInt() == 0;
    case kKindFloat: return value.GetFloat() == 0.0;
    case kKindPercent: return value.GetPercent() == 0.0;
    default: return false;
  }
}

// Finds the struct by the class name that its type carries; a name the context does not know is
// refused.
const CVariableMap& MemberDeclarations(CEvalContext& context, const CScriptType& structType) {
  CStructDeclaration* scope = context.FindStruct(structType.GetClassName());
  if (scope == nullptr) Refuse();
  return scope->GetMemberDeclarations();
}

}  // namespace

// ---- CExprValue ----

const CVariant& CExprValue::EmptyValue() {
  static const CVariant empty;
  return empty;
}

// Keeps only the address, so the constant must outlive the result. CConstantNode passes its own
// member, which lives as long as the tree does.
CExprValue CExprValue::MakeConstant(const CVariant& value) {
  CExprValue constant;
  constant.m_constant = &value;
  return constant;
}

// A reference or a constant is copied, because the storage belongs to someone else. A value of our
// own is moved out, so it can be taken just once.
CVariant CExprValue::TakeValue() {
  if (m_reference != nullptr) return *m_reference;
  if (m_constant != nullptr) return *m_constant;
  if (!m_value.has_value()) return CVariant();
  return std::move(*m_value);
}

void CExprValue::MoveValueInto(CVariant& out) {
  // A value of our own changes hands by a swap, without a copy; the reset then frees what out held
  // before.
  if (m_reference == nullptr && m_constant == nullptr && m_value.has_value()) {
    out.Swap(*m_value);
    m_value.reset();
    return;
  }
  // The copy is complete before out changes, so out may even be the storage that is being copied.
  CVariant taken = TakeValue();
  out.Swap(taken);
}

// The root is the fixed starting point of the steps added later: Relocate walks from it when the
// direct pointer may have gone stale.
CExprValue CExprValue::MakeVariableReference(CVariable* variable) {
  CExprValue value(variable->GetType(), &variable->GetValue());
  value.m_root = variable;
  return value;
}

// The first kInlineSteps steps use the fixed array and the rest overflow into the vector, so step
// number kInlineSteps is m_moreSteps[0]. Relocate must split the index in the same way.
void CExprValue::AddStep(const CLocationStep& step) {
  if (m_stepCount < kInlineSteps) {
    m_inlineSteps[m_stepCount] = step;
  } else {
    m_moreSteps.push_back(step);
  }
  ++m_stepCount;
}

// The step stores the address of name, not a copy, so the string must outlive this value.
// CMemberNode passes its own m_name.
void CExprValue::StepIntoMember(const std::string& name, const CScriptType& type,
                                CVariant* member) {
  m_type = type;
  m_reference = member;
  AddStep(CLocationStep{&name, 0});
}

void CExprValue::StepIntoElement(int index, const CScriptType& type, CVariant* element) {
  m_type = type;
  m_reference = element;
  // The null member name is what marks a step as an element step; Relocate tells the two sorts
  // apart by it.
  AddStep(CLocationStep{nullptr, index});
}

// Finds the referenced storage again by walking the recorded steps from the root variable. For
// a.b[3] it starts at a, looks up member b and takes element 3. The index is the recorded number,
// so no index expression runs a second time. Values without a reference or a root are left as they
// are.
void CExprValue::Relocate() {
  if (m_reference == nullptr || m_root == nullptr) return;
  CVariant* storage = &m_root->GetValue();
  for (int i = 0; i < m_stepCount; ++i) {
    const CLocationStep& step =
        i < kInlineSteps ? m_inlineSteps[i] : m_moreSteps[static_cast<size_t>(i - kInlineSteps)];
    if (step.member != nullptr) {
      CVariableMap* members = storage->GetStruct();
      CVariable* member = members != nullptr ? members->Find(*step.member) : nullptr;
      // The member or its struct may have gone since the step was recorded; the expression is then
      // refused and the old pointer is not used.
      if (member == nullptr) Refuse();
      storage = &member->GetValue();
    } else {
      CScriptVector* vector = storage->GetVector();
      CVariant* element = vector != nullptr ? vector->GetAt(step.index) : nullptr;
      // A vector that has become too short for the recorded index, or a value that is no longer a
      // vector, ends here.
      if (element == nullptr) Refuse();
      storage = element;
    }
  }
  m_reference = storage;
}

// ---- CExprNode ----

const CVariant& CExprNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // The default for nodes that implement just Evaluate. A reference is returned in place, which
  // holds after the local value is gone because the storage lies outside it; anything else ends up
  // in the scratch.
  CExprValue value = Evaluate(context);
  if (value.IsReference()) return *value.GetReference();
  value.MoveValueInto(scratch);
  return scratch;
}

// ---- CConstantNode ----

std::string CConstantNode::ToString() const { return m_value.ToString(); }

CScriptType CConstantNode::Resolve(CEvalContext&) { return m_value.GetType(); }

CExprValue CConstantNode::Evaluate(CEvalContext&) { return CExprValue::MakeConstant(m_value); }

// Leaves the scratch untouched. Callers compare addresses with the scratch to learn whether a
// result lies there.
const CVariant& CConstantNode::EvaluateValue(CEvalContext&, CVariant&) { return m_value; }

// ---- CVariableNode ----

CVariable& CVariableNode::FindVariable(CEvalContext& context) const {
  CVariable* variable = context.FindVariable(m_symbol, m_name);
  // A name without a variable in this context refuses the expression, when resolving as well as
  // when evaluating.
  if (variable == nullptr) Refuse();
  return *variable;
}

CScriptType CVariableNode::Resolve(CEvalContext& context) {
  CScriptType type = FindVariable(context).GetType();
  // Assignable marks a type whose expression denotes storage. The assignment, increment, member
  // and method call nodes refuse an operand without it.
  type.SetAssignable(true);
  return type;
}

CExprValue CVariableNode::Evaluate(CEvalContext& context) {
  return CExprValue::MakeVariableReference(&FindVariable(context));
}

const CVariant& CVariableNode::EvaluateValue(CEvalContext& context, CVariant&) {
  // This is the variable's live storage, not a copy: a caller that runs other script code before
  // reading it sees any change made in between.
  return FindVariable(context).GetValue();
}

// Tells a binary node where its left value will lie. kStorage is a variable's cell, which the
// right side might change; kOwn is a constant or a value in the scratch, which just needs
// protection from reuse of the scratch; kEither promises nothing, so the careful path is taken.
EValueUse ValueUseOf(const ExprNodePtr& node) {
  if (!node) return EValueUse::kEither;
  switch (node->GetNodeClass()) {
    case kVariableNodeClass: return EValueUse::kStorage;
    case kConstantNodeClass:
    case kCallNodeClass:
    case kCommandLiteralNodeClass:
    case kListLiteralNodeClass:
    case kMethodCallNodeClass:
    case kIncDecNodeClass:
    case kUnaryNodeClass:
    case kAssignNodeClass:
    case kBinaryNodeClass: return EValueUse::kOwn;
    // An index node, for one, gives an element in place or a copy in the scratch, depending on its
    // object.
    default: return EValueUse::kEither;
  }
}

// ---- CIndexNode ----

std::string CIndexNode::ToString() const { return Text(m_object) + "[" + Text(m_index) + "]"; }

CScriptType CIndexNode::Resolve(CEvalContext& context) {
  // The index must be a plain int by type; a float or variant index is refused before anything
  // runs.
  if (!ResolveOperand(m_index, context).IsKind(kKindInt)) Refuse();
  const CScriptType objectType = ResolveOperand(m_object, context);
  if (objectType.GetKind() != kKindVector || objectType.GetElementCount() < 1) Refuse();
  CScriptType elementType = objectType.GetElementType(0);
  // An element can be assigned exactly when its vector can: v[0] of a variable v qualifies,
  // {1,2}[0] does not.
  elementType.SetAssignable(objectType.IsAssignable());
  return elementType;
}

bool CIndexNode::HasSideEffects(CEvalContext& context) {
  return m_object->HasSideEffects(context) || m_index->HasSideEffects(context);
}

// Returns the index as a number, which leaves the scratch free for the object. The kind is checked
// again because Resolve saw only types, not the value that is actually there.
int CIndexNode::EvaluateIndex(CEvalContext& context, CVariant& scratch) const {
  const CVariant& index = m_index->EvaluateValue(context, scratch);
  if (index.GetKind() != kKindInt) Refuse();
  return index.GetInt();
}

namespace {

// The element at index of the vector that value holds; refuses any other value and an index
// outside the vector.
CVariant& ElementAt(const CVariant& value, int index) {
  CScriptVector* vector = value.GetVector();
  if (vector == nullptr) Refuse();
  CVariant* element = vector->GetAt(index);
  if (element == nullptr) Refuse();
  return *element;
}

}  // namespace

CExprValue CIndexNode::Evaluate(CEvalContext& context) {
  CVariant indexScratch;
  // The index runs before the object, although it is written after it. The object's reference is
  // thus taken when the index's side effects are over and cannot be made stale by them.
  const int index = EvaluateIndex(context, indexScratch);
  CExprValue object = m_object->Evaluate(context);
  CVariant* element = &ElementAt(object.GetValue(), index);
  // The vector is a temporary that ends with this function, so its element is copied out.
  if (!object.IsReference()) return CExprValue(CVariant(*element));
  const CScriptType& declared = object.GetDeclaredType();
  // A declared type without element types, such as a variant that happens to hold a vector, says
  // nothing about the element, which then counts as variant.
  const CScriptType elementType =
      declared.GetElementCount() > 0 ? declared.GetElementType(0) : CScriptType(kKindVariant);
  // Extends the object's own reference by one step, so root and earlier steps are kept and
  // Relocate can find the element later.
  object.StepIntoElement(index, elementType, element);
  return object;
}

const CVariant& CIndexNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // The index is already a plain number when the next line hands the same scratch to the object.
  const int index = EvaluateIndex(context, scratch);
  const CVariant& object = m_object->EvaluateValue(context, scratch);
  // An element of a temporary vector is copied out before the vector goes.
  const CVariant& element = ElementAt(object, index);
  return &object == &scratch ? HoldIn(scratch, element) : element;
}

// ---- CCallNode ----

CCallNode::CCallNode(std::string name)
    : m_name(std::move(name)), m_call(&CCallNode::CallWithValuesInPlace<0>) {
  // Noted for a call whatever function it names. A binary node asks MayWrite of its right side
  // before it leaves the left value in storage.
  NoteWrites();
}

namespace {

// An argument's int arithmetic form: its own, or for a variable its value as it is (times 1, plus
// 0), which a call passes as the same plain int the variable's value would have given.
CIntArithmetic IntArithmeticOfArgument(const ExprNodePtr& argument) {
  // A missing argument gets a form that does not apply, so the call takes the path by values.
  if (!argument) return CIntArithmetic();
  const CVariableNode* variable = AsVariable(argument);
  if (variable == nullptr || !AreFastFormsEnabled()) return argument->GetIntArithmetic();
  return MakeIntArithmetic(*variable, EIntUpdate::kAdd, 0);
}

}  // namespace

void CCallNode::AddArgument(ExprNodePtr argument) {
  NoteOperand(argument);
  // The form is made before the argument is moved away. Both vectors grow together, so index i
  // means the same argument in each.
  m_intArguments.push_back(IntArithmeticOfArgument(argument));
  m_arguments.push_back(std::move(argument));
  // The usual few argument values live on the stack, so that calling a built-in allocates
  // nothing; more go to the heap. Arguments that all have int forms try them first.
  using Call = const CVariant& (CCallNode::*)(CEvalContext&, CVariant&);
  // Indexed by the argument count, so the template argument N matches the size of m_arguments.
  static constexpr Call kByValues[] = {
      &CCallNode::CallWithValuesInPlace<0>, &CCallNode::CallWithValuesInPlace<1>,
      &CCallNode::CallWithValuesInPlace<2>, &CCallNode::CallWithValuesInPlace<3>,
      &CCallNode::CallWithValuesInPlace<4>};
  // Entry 0 just keeps the index equal to the count: at least one argument has been added by the
  // time the table is read.
  static constexpr Call kByInts[] = {
      &CCallNode::CallWithValuesInPlace<0>, &CCallNode::CallWithIntsInPlace<1>,
      &CCallNode::CallWithIntsInPlace<2>, &CCallNode::CallWithIntsInPlace<3>,
      &CCallNode::CallWithIntsInPlace<4>};
  const size_t count = m_arguments.size();
  // The table has entries for 0 to 4, so five or more arguments use the heap.
  if (count >= std::size(kByValues)) {
    m_call = &CCallNode::CallWithValuesOnHeap;
    return;
  }
  bool ints = true;
  for (const CIntArithmetic& form : m_intArguments) ints = ints && form.Applies();
  // The choice is made anew after each added argument. Two int arguments select
  // CallWithIntsInPlace<2>; adding a third without an int form changes that to
  // CallWithValuesInPlace<3>.
  m_call = (ints ? kByInts : kByValues)[count];
}

std::string CCallNode::ToString() const { return m_name + "(" + JoinTexts(m_arguments) + ")"; }

CScriptType CCallNode::Resolve(CEvalContext& context) {
  if (m_name.empty()) Refuse();
  const std::vector<CScriptType> types = ResolveAll(m_arguments, context);
  CScriptType result;
  context.GetFunctionResultType(result, m_name, types);
  // Looked up once here and kept, so that evaluation can pass the pointer along. It is null when
  // the name is not a built-in's.
  m_builtin = RegisterBuiltinFunctions().Find(m_name);
  // The signature check above accepted the argument types, which the int form takes as plain
  // ints only when each is one.
  bool plainInts = m_builtin != nullptr;
  // One argument of another type, such as a float or a variant, is enough to give up the int form.
  for (const CScriptType& type : types) plainInts = plainInts && type.IsKind(kKindInt);
  m_builtinIntForm = plainInts ? m_builtin->GetIntForm() : nullptr;
  return result;
}

bool CCallNode::HasSideEffects(CEvalContext& context) {
  if (AnyHasSideEffects(m_arguments, context)) return true;
  // Stays false if the context does not set it.
  bool sideEffects = false;
  context.HasSideEffects(m_name, &sideEffects);
  return sideEffects;
}

CExprValue CCallNode::Evaluate(CEvalContext& context) { return EvaluateTemporary(*this, context); }

inline const CVariant& CCallNode::CallWith(CEvalContext& context, std::span<CVariant> values,
                                           CVariant& scratch) {
  // The argument values have slots of their own and never share the scratch, which is reserved for
  // the result.
  if (!EvaluateArguments(m_arguments, m_intArguments.data(), context, values))
    return MakeEmpty(scratch);
  return CallWithValues(context, values, scratch);
}

inline const CVariant& CCallNode::CallWithValues(CEvalContext& context, std::span<CVariant> values,
                                                 CVariant& scratch) {
  // The scratch is out of every function's reach: the result goes straight in, onto an empty
  // value as a function that gives nothing leaves it.
  scratch.ReleaseValue();
  // m_target goes by address here; CallWithIntsInPlace hands the same field to CallKeptWithInts
  // before it tries any other way.
  return context.CallFunctionInPlace(scratch, m_name, m_builtin, values, &m_target);
}

template <size_t N>
const CVariant& CCallNode::CallWithValuesInPlace(CEvalContext& context, CVariant& scratch) {
  // C++ has no arrays of length zero, so a call without arguments passes an empty span and needs
  // no slots.
  if constexpr (N == 0) {
    return CallWith(context, {}, scratch);
  } else {
    CArgumentSlots<N> slots;
    return CallWith(context, slots.values, scratch);
  }
}

template <size_t N>
const CVariant& CCallNode::CallWithIntsInPlace(CEvalContext& context, CVariant& scratch) {
  // Int forms read and change nothing, so computing them again for the values is no second
  // effect.
  int32_t numbers[N];
  for (size_t i = 0; i < N; ++i) {
    // One argument without a number sends the whole call to the general path, which starts again
    // from the first argument.
    if (!m_intArguments[i].Compute(context, numbers[i]))
      return CallWithValuesInPlace<N>(context, scratch);
  }
  scratch.ReleaseValue();
  // Three ways are tried in order: the kept target, the built-in's int form, and last a normal
  // call with values built from the numbers. The first two return false when they did not make the
  // call, so the function runs once.
  if (context.CallKeptWithInts(scratch, numbers, m_target)) return scratch;
  if (m_builtinIntForm != nullptr &&
      context.CallBuiltinIntForm(scratch, m_name, m_builtinIntForm, numbers)) {
    return scratch;
  }
  return CallWithNumbers<N>(context, numbers, scratch);
}

template <size_t N>
const CVariant& CCallNode::CallWithNumbers(CEvalContext& context, const int32_t* numbers,
                                           CVariant& scratch) {
  // The values the general path's int forms would make of them.
  CArgumentSlots<N> slots;
  for (size_t i = 0; i < N; ++i) slots.values[i].SetInt(numbers[i]);
  // No test for empty arguments is needed here, unlike in CallWith: a slot set to an int is not
  // empty.
  return CallWithValues(context, slots.values, scratch);
}

const CVariant& CCallNode::CallWithValuesOnHeap(CEvalContext& context, CVariant& scratch) {
  std::vector<CVariant> values(m_arguments.size());
  return CallWith(context, values, scratch);
}

const CVariant& CCallNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // AddArgument keeps m_call in step with the number and the sort of the arguments, so this one
  // jump replaces any test at run time.
  return (this->*m_call)(context, scratch);
}

// ---- CCommandLiteralNode ----

std::string CCommandLiteralNode::ToString() const {
  // A command c with a set to 1 and b set to 2 reads "@c(a=1,b=2)".
  std::string text = "@" + m_name + "(";
  bool first = true;
  for (const auto& [name, value] : m_parameters) {
    if (!first) text += ',';
    first = false;
    text += name + "=" + Text(value);
  }
  return text + ")";
}

// Parameters must have names and resolve without error, but their types are not compared with
// anything: the result is the command kind whatever they are.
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
  // A literal without parameters is constant too, as the loop finds nothing against it.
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
    // One empty parameter makes the whole literal empty, and the parameters after it are not
    // evaluated.
    if (value.GetValue().GetKind() == kKindUnknown) return CExprValue();
    // TakeValue copies when the parameter is a variable, so later changes to the variable do not
    // reach the command.
    command.AddParam(name, value.TakeValue());
  }
  CVariant result;
  result.SetCommand(command);
  return CExprValue(std::move(result));
}

// ---- CListLiteralNode ----

std::string CListLiteralNode::ToString() const { return "{" + JoinTexts(m_elements) + "}"; }

// The element type is the first element's, as long as the others agree: {1,2} is a vector of int,
// {1,2.5} a vector of variant. Once it is variant it stays so, since any other type differs from
// it again. An empty list is a vector of variant.
CScriptType CListLiteralNode::Resolve(CEvalContext& context) {
  CScriptType elementType(kKindVariant);
  for (size_t i = 0; i < m_elements.size(); ++i) {
    const CScriptType type = ResolveOperand(m_elements[i], context);
    if (i == 0) {
      elementType = type;
      // The vector holds copies, so the first element being a variable does not make the elements
      // assignable.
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

bool CListLiteralNode::HasSideEffects(CEvalContext& context) {
  return AnyHasSideEffects(m_elements, context);
}

// A list without elements gives a vector of length zero, which is a value. An empty element is
// different: it makes the whole result empty and stops the evaluation there.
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
  // The object must denote storage, so a member of a struct returned by a call is refused.
  if (objectType.GetKind() != kKindStruct || !objectType.IsAssignable()) Refuse();
  const CVariable* declaration = MemberDeclarations(context, objectType).Find(m_name);
  if (declaration == nullptr) Refuse();
  // The type comes from the struct's declaration, so it is known before there is any object.
  CScriptType type = declaration->GetType();
  type.SetAssignable(true);
  return type;
}

bool CMemberNode::IsConstant() const { return m_object->IsConstant(); }

bool CMemberNode::HasSideEffects(CEvalContext& context) {
  return m_object->HasSideEffects(context);
}

CExprValue CMemberNode::Evaluate(CEvalContext& context) {
  CExprValue object = m_object->Evaluate(context);
  // Evaluation repeats the checks of Resolve on what the object really gave, because the code
  // below dereferences the reference.
  if (!object.IsReference() || object.GetDeclaredType().GetKind() != kKindStruct) Refuse();
  // Two lookups are needed: the declaration supplies the member's declared type, the object's own
  // map its storage. The name must be in both.
  const CVariable* declaration = MemberDeclarations(context, object.GetDeclaredType()).Find(m_name);
  if (declaration == nullptr) Refuse();
  CVariableMap* members = object.GetReference()->GetStruct();
  CVariable* member = members != nullptr ? members->Find(m_name) : nullptr;
  if (member == nullptr) Refuse();
  // Turns the object's reference into one to the member. For a.b.c the inner node adds step b and
  // this one step c, both counted from the root a.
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
  // Methods work on storage, so a temporary object is refused even if its kind has methods.
  if (objectType.GetKind() == kKindVoid || !objectType.IsAssignable()) Refuse();
  // Cleared after the check, so the lookups below get the bare type of the object.
  objectType.SetAssignable(false);
  const std::vector<CScriptType> types = ResolveAll(m_arguments, context);
  CScriptType result;
  switch (objectType.GetKind()) {
    case kKindCommand: return CCommandValue::GetMethodResultType(result, m_name, types, objectType);
    case kKindVector: return CScriptVector::GetMethodResultType(result, m_name, types, objectType);
    case kKindList: return CScriptList::GetMethodResultType(result, m_name, types, objectType);
    case kKindSet: return CScriptSet::GetMethodResultType(result, m_name, types, objectType);
    case kKindMap: return CScriptMap::GetMethodResultType(result, m_name, types, objectType);
    // A struct's methods come from its script declaration, and that signature checks the arguments
    // and supplies the result type.
    case kKindStruct: {
      CStructDeclaration* scope = context.FindStruct(objectType.GetClassName());
      if (scope == nullptr) Refuse();
      const CFunctionSignature* function = scope->FindFunction(m_name);
      if (function == nullptr) Refuse();
      return function->CheckArguments(types);
    }
    default: Refuse();
  }
}

CExprValue CMethodCallNode::Evaluate(CEvalContext& context) {
  // The object is evaluated before the arguments, so an index inside it is fixed first: in
  // v[i].m(...) an argument that changes i does not change which element is used.
  CExprValue object = m_object->Evaluate(context);
  CFunctionCall call(m_name);
  std::vector<CVariant>& arguments = call.GetArguments();
  arguments.resize(m_arguments.size());
  // The method is not called when an argument is empty; the result is then empty as well. Without
  // int forms, the arguments all take the general evaluation.
  if (!EvaluateArguments(m_arguments, nullptr, context, arguments)) return CExprValue();
  if (!object.IsReference()) Refuse();
  // The arguments may have moved or freed the object's storage: find it again.
  object.Relocate();
  CVariant result;
  // The declared type decides, not the value: a struct held by a variable declared as variant goes
  // on to the callable below.
  if (object.GetDeclaredType().GetKind() == kKindStruct) {
    context.CallMethod(result, object.GetReference()->GetStruct(),
                       object.GetDeclaredType().GetClassName(), call);
    return CExprValue(std::move(result));
  }
  CMethodCallable* methods = object.GetReference()->GetMethodCallable();
  // Null means that the value there now has no methods, which the types alone could not show.
  if (methods == nullptr) Refuse();
  methods->CallMethod(result, call);
  return CExprValue(std::move(result));
}

// ---- CIncDecNode ----

std::string CIncDecNode::ToString() const {
  if (!m_operand || m_operator == nullptr) return std::string();
  const std::string operand = m_operand->ToString();
  // The operator's side shows in the text, as in "(++x)" and "(x++)".
  if (m_operator->level == EOperatorLevel::kPrefix)
    return std::string("(") + m_operator->symbol + operand + ")";
  return "(" + operand + m_operator->symbol + ")";
}

CScriptType CIncDecNode::Resolve(CEvalContext& context) {
  CScriptType type = ResolveOperand(m_operand, context);
  // Tested before the flag is cleared on the next line: the operand must denote storage, while the
  // operator resolves against the bare type.
  if (!type.IsAssignable()) Refuse();
  type.SetAssignable(false);
  if (m_operator == nullptr) Refuse();
  CScriptType result;
  return m_operator->resolve(result, type);
}

bool CIncDecNode::IsConstant() const { return m_operand->IsConstant(); }

CExprValue CIncDecNode::Evaluate(CEvalContext& context) {
  return EvaluateTemporary(*this, context);
}

const CVariant& CIncDecNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  if (m_operandVariable != nullptr) {
    // A variable's reference is the variable's own value with its declared type.
    CVariable& variable = m_operandVariable->FindVariable(context);
    if (m_operator == nullptr) Refuse();
    // The operator gets the declared type, the cell to change and the scratch for the expression's
    // value. The result is separate from the variable, so it does not follow later changes.
    m_operator->evaluate(variable.GetType(), variable.GetValue(), scratch);
    return scratch;
  }
  // The operand is evaluated once for both reading and writing, so a call inside an index runs a
  // single time. Nothing else runs before the write, so no Relocate is needed.
  CExprValue operand = m_operand->Evaluate(context);
  if (!operand.IsReference() || m_operator == nullptr) Refuse();
  m_operator->evaluate(operand.GetDeclaredType(), *operand.GetReference(), scratch);
  return scratch;
}

// m_operandVariable is taken from the member, since the parameter is empty after the move. Members
// are initialised in the order of their declaration, so m_operand has to stay declared before it.
CIncDecNode::CIncDecNode(int code, ExprNodePtr operand)
    : m_operator(FindIncDecOperator(code)),
      m_operand(std::move(operand)),
      m_operandVariable(AsVariable(m_operand)) {
  NoteOperand(m_operand);
  NoteWrites();
  if (m_operandVariable != nullptr && m_operator != nullptr && AreFastFormsEnabled()) {
    // The step as an int form, x times 1 plus the delta: with a delta of -1, 5 becomes 4.
    m_intUpdate = {MakeIntArithmetic(*m_operandVariable, EIntUpdate::kAdd, m_operator->delta)};
    m_floatUpdate = MakeFloatUpdate(*m_operandVariable, *m_operandVariable, EIntUpdate::kAdd, false,
                                    MakeFloatVariant(m_operator->delta));
  }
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

bool CUnaryNode::HasSideEffects(CEvalContext& context) {
  return m_operand->HasSideEffects(context);
}

CExprValue CUnaryNode::Evaluate(CEvalContext& context) { return EvaluateTemporary(*this, context); }

const CVariant& CUnaryNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // The operand may be the scratch itself, so evaluate must cope with the same object as input and
  // as output.
  const CVariant& operand = m_operand->EvaluateValue(context, scratch);
  if (m_operator == nullptr) Refuse();
  m_operator->evaluate(operand, scratch);
  return scratch;
}

// ---- CAssignNode ----

CAssignNode::CAssignNode(int code, ExprNodePtr left, ExprNodePtr right)
    : m_operator(FindAssignOperator(code)),
      m_left(std::move(left)),
      m_right(std::move(right)),
      m_leftVariable(AsVariable(m_left)) {
  NoteOperand(m_left);
  NoteOperand(m_right);
  NoteWrites();
  const CVariant* source = IntConstantOf(m_right);
  if (m_leftVariable != nullptr && m_operator != nullptr && source != nullptr &&
      m_operator->intUpdate != EIntUpdate::kNone && AreFastFormsEnabled()) {
    // The new value as one multiplication and one addition: adding the constant 3 gives x times 1
    // plus 3.
    m_intUpdate = {MakeIntArithmetic(*m_leftVariable, m_operator->intUpdate, source->GetInt())};
  }
  // The remaining forms all write straight to a variable, so an element or member as target ends
  // here.
  if (m_leftVariable == nullptr || m_operator == nullptr || !AreFastFormsEnabled()) return;
  // Plain assignment alone may skip the operator, since the other operators need the target's old
  // value.
  m_storesScalars = m_operator->code == kAssignPlain;
  // The pointer leads to the name inside the left node, so forms built from it last no longer than
  // m_left.
  const CIntAssign::CVariableRef target{m_leftVariable->GetSymbol(), &m_leftVariable->GetName()};
  if (m_operator->code != kAssignPlain) {
    if (const CVariant* constant = FloatConstantOf(m_right)) {
      // Target and source are the same variable here, as the operator reads the old value and
      // writes the new one. Division is passed as a flag of its own.
      m_floatUpdate = MakeFloatUpdate(*m_leftVariable, *m_leftVariable, m_operator->intUpdate,
                                      m_operator->code == kAssignDivide, *constant);
    }
    return;
  }
  if (const CVariableNode* source = AsVariable(m_right)) {
    // The whole of "x = y" is this copy, so no arithmetic form is looked for.
    m_copy = CVariableCopy{target, {source->GetSymbol(), &source->GetName()}};
    return;
  }
  // The cast on the next line is valid only because of this test of the node class.
  if (!m_right || m_right->GetNodeClass() != kBinaryNodeClass) return;
  const auto& binary = static_cast<const CBinaryNode&>(*m_right);
  CIntAssign form = binary.GetIntAssignSource();
  // The narrow form comes first: a single operation whose source applies or that names a
  // right-hand variable. A sum of several terms is tried when that does not fit.
  if (form.source.Applies() || form.right.name != nullptr) {
    form.target = target;
    m_intAssign = form;
  } else if (CIntSumAssign sum{target, CIntLinear()}; binary.GetIntLinear(sum.sum)) {
    m_intSum = std::make_unique<CIntSumAssign>(sum);
  }
  // The source's form comes without a target: it applies once it has a source.
  m_floatUpdate = binary.GetFloatUpdateSource();
  // Reached even when an int form was found above. The constructor has no context, so it cannot
  // know whether the variables will hold ints or floats.
  if (m_floatUpdate.source.name != nullptr) {
    m_floatUpdate.target = target;
    return;
  }
  // A larger tree of float arithmetic with a variable in it.
  CFloatFormula formula;
  if (!binary.AppendFloatFormula(formula)) return;
  // The formula is kept once a leaf names a variable. One made of constants alone is dropped, and
  // the assignment then uses the general path.
  for (int index = 0; index < formula.leafCount; ++index) {
    if (formula.leaves[index].variable.name != nullptr) {
      formula.target = target;
      m_floatFormula = std::make_unique<CFloatFormula>(formula);
      return;
    }
  }
}

std::string CAssignNode::ToString() const {
  if (!m_left || !m_right || m_operator == nullptr) return std::string();
  return "(" + m_left->ToString() + m_operator->symbol + m_right->ToString() + ")";
}

CScriptType CAssignNode::Resolve(CEvalContext& context) {
  CScriptType left = ResolveOperand(m_left, context);
  const CScriptType right = ResolveOperand(m_right, context);
  // The left side must denote storage; the flag is cleared next, so that the operator compares
  // bare types.
  if (!left.IsAssignable()) Refuse();
  left.SetAssignable(false);
  if (m_operator == nullptr) Refuse();
  CScriptType result;
  return m_operator->resolve(result, left, right);
}

bool CAssignNode::IsConstant() const { return m_left->IsConstant() && m_right->IsConstant(); }

CExprValue CAssignNode::Evaluate(CEvalContext& context) {
  return EvaluateTemporary(*this, context);
}

const CVariant& CAssignNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  if (m_intAssign.Applies()) {
    // Null means that the form did not fit the present values; the general path below then does
    // the whole assignment.
    if (const CVariant* stored = m_intAssign.Apply(context)) {
      // The result is a copy in the scratch, so it does not change when the variable is written
      // again.
      scratch.SetInt(stored->GetInt());
      return scratch;
    }
  }
  if (m_leftVariable != nullptr) {
    // A variable's reference is the variable itself, which the right-hand side cannot move.
    CVariable& target = m_leftVariable->FindVariable(context);
    const CVariant& right = m_right->EvaluateValue(context, scratch);
    if (m_operator == nullptr) Refuse();
    // False hands the store to the operator below, with its checks and conversions.
    if (m_storesScalars && StoreSameType(target, right, scratch)) return scratch;
    // The right value often lies in the scratch that is to receive the result, so the operator
    // must be able to read it before it overwrites it.
    m_operator->evaluate(target.GetType(), target.GetValue(), right, scratch);
    return scratch;
  }
  // The target is settled before the right side runs: in v[i] = f(), a change of i by f does not
  // move the write to another element.
  CExprValue left = m_left->Evaluate(context);
  const CVariant& right = m_right->EvaluateValue(context, scratch);
  if (!left.IsReference() || m_operator == nullptr) Refuse();
  // The right-hand side may have reassigned or emptied the container that held the target:
  // find the target again from its variable before writing.
  left.Relocate();
  m_operator->evaluate(left.GetDeclaredType(), *left.GetReference(), right, scratch);
  return scratch;
}

bool CAssignNode::StoreSameType(CVariable& target, const CVariant& right, CVariant& scratch) {
  // The operator's checks pass: the declared type is variant or the value's, which is the right
  // value's; a scalar owns nothing, so the stores are copies of the cell and the text.
  CVariant& value = target.GetValue();
  const CScriptType& declared = target.GetType();
  // The declared type must be the kind of the value now held, without element types, or variant.
  // Anything else needs the operator's full checks.
  if (!declared.IsKind(value.GetKind()) && !declared.IsKind(kKindVariant)) return false;
  if (!value.AssignSameType(right)) return false;
  // The scratch may hold a value of another type left from earlier use; then a full copy replaces
  // it.
  if (!scratch.AssignSameType(value)) CopyVariant(value, scratch);
  return true;
}

// ---- CBinaryNode ----

CBinaryNode::CBinaryNode(int code, ExprNodePtr left, ExprNodePtr right)
    : m_operator(FindBinaryOperator(code)),
      m_left(std::move(left)),
      m_right(std::move(right)),
      m_leftValueUse(ValueUseOf(m_left)) {
  NoteOperand(m_left);
  NoteOperand(m_right);
  // Leaves the fast members at their defaults, so evaluation goes through EvaluateOperands and
  // gets its result from the operator.
  if (m_operator == nullptr || !AreFastFormsEnabled()) return;
  m_leftVariable = AsVariable(m_left);
  // These two work on any two plain ints found at run time, however the operands were computed.
  // The forms below are narrower: a variable on the left and an int constant on the right.
  m_intCombination = m_operator->intArithmetic;
  m_intOrders = m_operator->intOrders;
  const CVariant* constant = IntConstantOf(m_right);
  const CVariableNode* variable = AsVariable(m_left);
  if (variable != nullptr && constant != nullptr) {
    m_intTest = CIntTest{variable->GetSymbol(), &variable->GetName(), m_operator->intOrders,
                         constant->GetInt()};
    if (m_operator->intArithmetic != EIntUpdate::kNone) {
      m_intArithmetic = MakeIntArithmetic(*variable, m_operator->intArithmetic, constant->GetInt());
    }
  }
  // A larger tree of int arithmetic, as one sum.
  CIntLinear sum;
  CIntLinear rightSum;
  // Looked for only when the form with one variable did not fit. Both sides must be sums
  // themselves; the right one is folded into the left: x + 2 and y - 5, added, become x + y - 3. A
  // sum with no terms left is not kept.
  if (!m_intArithmetic.Applies() && m_intCombination != EIntUpdate::kNone &&
      IntLinearOf(m_left, sum) && IntLinearOf(m_right, rightSum) &&
      CombineIntLinear(sum, rightSum, m_intCombination) && sum.count > 0) {
    m_intLinear = std::make_unique<CIntLinear>(sum);
  }
}

std::string CBinaryNode::ToString() const {
  if (!m_left || !m_right || m_operator == nullptr) return std::string();
  return "(" + m_left->ToString() + m_operator->symbol + m_right->ToString() + ")";
}

CScriptType CBinaryNode::Resolve(CEvalContext& context) {
  const CScriptType left = ResolveOperand(m_left, context);
  const CScriptType right = ResolveOperand(m_right, context);
  if (m_operator == nullptr) Refuse();
  // A constant divisor is checked now, so "1 / 0" never compiles.
  if (m_operator->divides && m_right->IsConstant() &&
      IsZeroDivisor(m_right->Evaluate(context).GetValue()))
    Refuse();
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
  return EvaluateTemporary(*this, context);
}

const CVariant& CBinaryNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // The narrowest forms go first, then the sum of a larger tree, and last the evaluation of both
  // operands.
  if (m_intTest.Applies() || m_intArithmetic.Applies()) return EvaluateFastForms(context, scratch);
  if (m_intLinear) return EvaluateIntLinear(context, scratch);
  return EvaluateOperands(context, scratch);
}

const CVariant& CBinaryNode::EvaluateOperands(CEvalContext& context, CVariant& scratch) {
  // Both sides always: "&&" and "||" do not short-circuit.
  if (m_leftValueUse == EValueUse::kStorage && !m_right->MayWrite()) {
    // The left value stays in its storage, which the right side leaves as it is: the right side
    // may have the scratch.
    const CVariant& left = m_left->EvaluateValue(context, scratch);
    // Apply receives the left value's storage directly, so nothing is copied for the common case
    // of a variable and a right side without writes.
    return Apply(left, m_right->EvaluateValue(context, scratch), scratch);
  }
  if (m_leftValueUse == EValueUse::kOwn || !m_right->MayWrite()) {
    // The left value is a constant of the tree, storage nothing writes to, or the scratch, which
    // must make way for the right value: a plain int is kept as a number (nothing to build), any
    // other value moves to a value of its own.
    const CVariant& left = m_left->EvaluateValue(context, scratch);
    if (IsPlainInt(left)) {
      // In (x*2) + f() the left result, say 6, lies in the scratch. It must be read out before the
      // call's result overwrites it.
      const int32_t leftInt = left.GetInt();
      const CVariant& right = m_right->EvaluateValue(context, scratch);
      if (IsPlainInt(right) && ApplyToInts(leftInt, right.GetInt(), scratch)) return scratch;
      // Reached when the right value is no plain int or the operator has no int shortcut; the left
      // value is then built again from its number.
      return ApplyToLeftInt(leftInt, right, scratch);
    }
    // Outside the scratch it is a constant or storage that the right side does not write, so it
    // can stay where it is.
    if (&left != &scratch) return Apply(left, m_right->EvaluateValue(context, scratch), scratch);
    return ApplyAfterScratch(context, scratch);
  }
  // A variable stays where it is whatever the right side does, which may only change its value:
  // that is read after the right side, as the reference's would be.
  if (m_leftVariable != nullptr) {
    // With x at 1 and an f that sets x to 5, x + f() adds 5: the variable is found first, but its
    // value is read after the call.
    const CVariable& variable = m_leftVariable->FindVariable(context);
    const CVariant& right = m_right->EvaluateValue(context, scratch);
    return Apply(variable.GetValue(), right, scratch);
  }
  // The right side may move or free the storage the left side denotes: find it again after.
  CExprValue left = m_left->Evaluate(context);
  const CVariant& right = m_right->EvaluateValue(context, scratch);
  // For v[0] + f() this finds element 0 of whatever v holds after the call. A temporary left value
  // has no reference, so it is left alone.
  left.Relocate();
  return Apply(left.GetValue(), right, scratch);
}

const CVariant& CBinaryNode::ApplyToLeftInt(int32_t left, const CVariant& right,
                                            CVariant& scratch) const {
  // The temporary lives until Apply is done, and Apply returns the scratch, never one of its
  // operands.
  return Apply(MakeIntVariant(left), right, scratch);
}

const CVariant& CBinaryNode::ApplyAfterScratch(CEvalContext& context, CVariant& scratch) const {
  CVariant held;
  // The swap hands the left value over without a copy and leaves the scratch empty for the right
  // side.
  held.Swap(scratch);
  return Apply(held, m_right->EvaluateValue(context, scratch), scratch);
}

inline bool CBinaryNode::ApplyToInts(int32_t left, int32_t right, CVariant& scratch) const {
  // As the operator's general evaluation combines or compares two plain ints.
  if (m_intCombination != EIntUpdate::kNone) {
    // Turns the operator and its right operand into a multiplier and an addend: 7 - 3 is 7 times 1
    // plus -3, which is 4, and 7 * 3 is 7 times 3 plus 0, which is 21.
    const CIntMultiplyAdd terms = IntMultiplyAddOf(m_intCombination, right);
    scratch.SetInt(WrapMultiplyAdd(left, terms.multiplier, terms.addend));
    return true;
  }
  // No int shortcut for this operator: the caller must go on with the general evaluation.
  if (m_intOrders == 0) return false;
  // m_intOrders is a set of bits for the orders that make the comparison true. For "<=" with 3 and
  // 3, the bit for equal is in the set, so the result is true.
  scratch.SetBool((m_intOrders & IntOrderOf(left, right)) != 0);
  return true;
}

const CVariant& CBinaryNode::Apply(const CVariant& left, const CVariant& right,
                                   CVariant& scratch) const {
  // Ints are tried before the test for a zero divisor. A division cannot be written as a
  // multiplier and an addend, so ApplyToInts has to return false for it to reach the test below.
  if (IsPlainInt(left) && IsPlainInt(right) && ApplyToInts(left.GetInt(), right.GetInt(), scratch))
    return scratch;
  if (m_operator == nullptr) Refuse();
  // Catches divisors that were not constant at resolve time, before the operator sees them.
  if (m_operator->divides && IsZeroDivisor(right)) Refuse();
  m_operator->evaluate(left, right, scratch);
  return scratch;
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
  // The condition must be a plain bool, as no other type is converted, and both branches need the
  // same type, since the choice is not known yet.
  if (!condition.IsKind(kKindBool) || thenType != elseType) Refuse();
  return thenType;
}

bool CConditionalNode::HasSideEffects(CEvalContext& context) {
  // Counts both branches although one of them runs, because the choice depends on the condition's
  // value.
  return m_condition->HasSideEffects(context) || m_then->HasSideEffects(context) ||
         m_else->HasSideEffects(context);
}

// Returns the chosen node unevaluated, so the other branch never runs. The condition is read out
// before the caller uses the scratch again for the branch.
CExprNode& CConditionalNode::SelectBranch(CEvalContext& context, CVariant& scratch) const {
  const CVariant& condition = m_condition->EvaluateValue(context, scratch);
  if (condition.GetKind() != kKindBool) Refuse();
  return condition.GetBool() ? *m_then : *m_else;
}

CExprValue CConditionalNode::Evaluate(CEvalContext& context) {
  CVariant scratch;
  // The branch's own result is passed on, so a conditional whose branch is a variable still gives
  // a reference to it.
  return SelectBranch(context, scratch).Evaluate(context);
}

const CVariant& CConditionalNode::EvaluateValue(CEvalContext& context, CVariant& scratch) {
  // The condition is finished with by now, so the branch may overwrite the scratch.
  return SelectBranch(context, scratch).EvaluateValue(context, scratch);
}
