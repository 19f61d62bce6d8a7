/*
 * Computes common int and float expressions and plain copies straight from the variables instead
 * of walking the node tree. A recognised shape, such as a sum of scaled variables, is recorded as
 * a form holding symbols, pointers to names, and constants. Types are checked when an int form is
 * computed: if a variable is not a plain int, the form reports failure and the binary node
 * evaluates its operands in the general way. Int sums are kept in uint32_t so that they wrap.
 */
#include "script/values/int_forms.h"

#include <cstdint>

#include "script/values/eval_context.h"
#include "script/values/expression_nodes.h"

namespace {

thread_local bool t_fastFormsEnabled = true;

void ScaleIntLinear(CIntLinear& sum, uint32_t factor) {
  for (int i = 0; i < sum.count; ++i) sum.terms[i].multiplier *= factor;
  sum.addend *= factor;
}

}  // namespace

bool AreFastFormsEnabled() { return t_fastFormsEnabled; }

// The earlier setting is kept rather than assumed to be on, so when guards are nested, the end of
// the inner one leaves the fast forms off for the outer.
CGeneralFormsOnly::CGeneralFormsOnly() : m_previous(t_fastFormsEnabled) {
  t_fastFormsEnabled = false;
}

CGeneralFormsOnly::~CGeneralFormsOnly() { t_fastFormsEnabled = m_previous; }

const CVariant* IntConstantOf(const ExprNodePtr& node) {
  if (!node || node->GetNodeClass() != kConstantNodeClass) return nullptr;
  const CVariant& value = static_cast<const CConstantNode&>(*node).GetValue();
  return value.GetType().IsKind(kKindInt) ? &value : nullptr;
}

// x - 5 becomes x * 1 + (-5), and x * 3 becomes x * 3 + 0. The form keeps the address of the
// node's name, so the node has to outlive it.
CIntArithmetic MakeIntArithmetic(const CVariableNode& variable, EIntUpdate form, int32_t right) {
  const CIntMultiplyAdd terms = IntMultiplyAddOf(form, right);
  return CIntArithmetic{variable.GetSymbol(), &variable.GetName(), terms.multiplier, terms.addend,
                        true};
}

// Accepts a variable, an int constant or a binary node with a linear form of its own. A variable's
// type is left for Compute to check. Whatever out held is lost even on failure.
bool IntLinearOf(const ExprNodePtr& node, CIntLinear& out) {
  out = CIntLinear();
  if (!node) return false;
  if (const CVariableNode* variable = AsVariable(node)) {
    out.terms[0] = {variable->GetSymbol(), &variable->GetName(), 1u};
    out.count = 1;
    return true;
  }
  if (const CVariant* constant = IntConstantOf(node)) {
    out.addend = static_cast<uint32_t>(constant->GetInt());
    return true;
  }
  return node->GetNodeClass() == kBinaryNodeClass &&
         static_cast<const CBinaryNode&>(*node).GetIntLinear(out);
}

// Folds right into left, so that (a + 2) * 3 becomes 3a + 6. After false, left may be half changed
// and must not be used.
bool CombineIntLinear(CIntLinear& left, CIntLinear right, EIntUpdate combination) {
  switch (combination) {
    case EIntUpdate::kMultiply:
      if (right.count == 0) {
        ScaleIntLinear(left, right.addend);
        return true;
      }
      // With variables on both sides the product is no linear sum.
      if (left.count != 0) return false;
      ScaleIntLinear(right, left.addend);
      left = right;
      return true;
    // Multiplying by 0xFFFFFFFF negates modulo 2^32, so a - (b - 2) goes on as a + (-b + 2).
    case EIntUpdate::kSubtract: ScaleIntLinear(right, 0u - 1u); [[fallthrough]];
    case EIntUpdate::kAdd:
      left.addend += right.addend;
      for (int i = 0; i < right.count; ++i) {
        const CIntLinear::CTerm& term = right.terms[i];
        int j = 0;
        while (j < left.count && left.terms[j].symbol != term.symbol) ++j;
        if (j == left.count) {
          if (left.count == CIntLinear::kMaxTerms) return false;
          // Starting at 0 lets the addition below serve new and known variables alike. a - a
          // leaves a term with multiplier 0, so Compute still insists that a is a plain int.
          left.terms[left.count++] = {term.symbol, term.name, 0u};
        }
        left.terms[j].multiplier += term.multiplier;
      }
      return true;
    case EIntUpdate::kNone: break;
  }
  return false;
}

// With a = 7, 3a + 6 gives 27. out is written only after every variable was found as a plain int,
// so a failure leaves it as it was.
bool CIntLinear::Compute(CEvalContext& context, int32_t& out) const {
  uint32_t sum = addend;
  for (int i = 0; i < count; ++i) {
    const CVariant* value = FindPlainValue<kKindInt>(context, terms[i].symbol, *terms[i].name);
    if (value == nullptr) return false;
    sum += static_cast<uint32_t>(value->GetInt()) * terms[i].multiplier;
  }
  out = static_cast<int32_t>(sum);
  return true;
}

// ---- The int forms of binary nodes ----

bool CBinaryNode::GetIntLinear(CIntLinear& out) const {
  if (m_intLinear) {
    out = *m_intLinear;
    return true;
  }
  if (m_intArithmetic.Applies()) {
    out = CIntLinear();
    out.terms[0] = {m_intArithmetic.symbol, m_intArithmetic.name,
                    static_cast<uint32_t>(m_intArithmetic.multiplier)};
    out.count = 1;
    out.addend = static_cast<uint32_t>(m_intArithmetic.addend);
    return true;
  }
  return false;
}

// For a + 1 the source alone describes the value; for a + b the source names a, right names b and
// the combination joins them. Other shapes give the form as constructed.
CIntAssign CBinaryNode::GetIntAssignSource() const {
  CIntAssign form;
  if (m_intArithmetic.Applies()) {
    form.source = m_intArithmetic;
    return form;
  }
  const CVariableNode* left = AsVariable(m_left);
  const CVariableNode* right = AsVariable(m_right);
  if (left == nullptr || right == nullptr || m_intCombination == EIntUpdate::kNone) return form;
  form.source.symbol = left->GetSymbol();
  form.source.name = &left->GetName();
  form.right = {right->GetSymbol(), &right->GetName()};
  form.combination = m_intCombination;
  return form;
}

// m_intLinear must be set, as it is read without a test.
const CVariant& CBinaryNode::EvaluateIntLinear(CEvalContext& context, CVariant& scratch) {
  int32_t value = 0;
  if (m_intLinear->Compute(context, value)) {
    scratch.SetInt(value);
    return scratch;
  }
  return EvaluateOperands(context, scratch);
}

const CVariant& CBinaryNode::EvaluateFastForms(CEvalContext& context, CVariant& scratch) {
  if (m_intTest.Applies()) {
    const ETruth truth = m_intTest.Test(context);
    // Undecided is not false: the test could not answer, so evaluation goes on below.
    if (truth != ETruth::kUndecided) {
      scratch.SetBool(truth == ETruth::kTrue);
      return scratch;
    }
  }
  if (m_intArithmetic.Applies()) {
    int32_t value = 0;
    if (m_intArithmetic.Compute(context, value)) {
      scratch.SetInt(value);
      return scratch;
    }
  }
  return EvaluateOperands(context, scratch);
}

// ---- The float and copy forms ----

const CVariant* FloatConstantOf(const ExprNodePtr& node) {
  if (!node || node->GetNodeClass() != kConstantNodeClass) return nullptr;
  const CVariant& value = static_cast<const CConstantNode&>(*node).GetValue();
  return value.GetType().IsKind(kKindFloat) ? &value : nullptr;
}

CFloatUpdate MakeFloatUpdate(const CVariableNode& target, const CVariableNode& source,
                             EIntUpdate operation, bool divides, const CVariant& constant) {
  CFloatUpdate form;
  const double value = constant.GetFloat();
  switch (operation) {
    case EIntUpdate::kAdd: form.operation = CFloatUpdate::EOperation::kAdd; break;
    case EIntUpdate::kSubtract: form.operation = CFloatUpdate::EOperation::kSubtract; break;
    case EIntUpdate::kMultiply: form.operation = CFloatUpdate::EOperation::kMultiply; break;
    case EIntUpdate::kNone:
      // A division by 0 is refused by the general path, which the form leaves it to.
      if (!divides || value == 0.0) return form;
      // Division arrives as kNone because its operator row has no int form; divides tells it from
      // operators such as "==", for which the empty form was returned above.
      form.operation = CFloatUpdate::EOperation::kDivide;
      break;
  }
  form.constant = value;
  form.target = {target.GetSymbol(), &target.GetName()};
  form.source = {source.GetSymbol(), &source.GetName()};
  return form;
}

CFloatUpdate CBinaryNode::GetFloatUpdateSource() const {
  const CVariableNode* variable = AsVariable(m_left);
  const CVariant* constant = FloatConstantOf(m_right);
  if (variable == nullptr || constant == nullptr || m_operator == nullptr) return CFloatUpdate();
  CFloatUpdate form = MakeFloatUpdate(*variable, *variable, m_operator->intArithmetic,
                                      m_operator->divides, *constant);
  // The node knows the variable it reads but not the one assigned, so the target, passed above
  // only to complete the call, is blanked again.
  form.target = CIntAssign::CVariableRef();
  return form;
}

namespace {

// Appends the operand to the formula: a variable, a float constant, or a binary node of the
// formula's shape.
bool AppendFloatOperand(const ExprNodePtr& node, CFloatFormula& out) {
  if (!node) return false;
  if (node->GetNodeClass() == kBinaryNodeClass)
    return static_cast<const CBinaryNode&>(*node).AppendFloatFormula(out);
  // Capping the leaves bounds the steps too, since n leaves joined by binary operators take 2n - 1
  // steps.
  if (out.leafCount == CFloatFormula::kMaxLeaves) return false;
  CFloatFormula::CLeaf& leaf = out.leaves[out.leafCount];
  if (const CVariableNode* variable = AsVariable(node)) {
    leaf.variable = {variable->GetSymbol(), &variable->GetName()};
  } else if (const CVariant* constant = FloatConstantOf(node)) {
    leaf.constant = constant->GetFloat();
  } else {
    return false;
  }
  ++out.leafCount;
  out.steps[out.stepCount++] = CFloatFormula::EStep::kLeaf;
  return true;
}

}  // namespace

// Writes the steps in postfix order: a * 2.0 + b gives leaf, leaf, multiply, leaf, add. After
// false, out may hold part of a formula and has to be dropped.
bool CBinaryNode::AppendFloatFormula(CFloatFormula& out) const {
  if (m_operator == nullptr) return false;
  CFloatFormula::EStep step = CFloatFormula::EStep::kLeaf;
  switch (m_operator->intArithmetic) {
    case EIntUpdate::kAdd: step = CFloatFormula::EStep::kAdd; break;
    case EIntUpdate::kSubtract: step = CFloatFormula::EStep::kSubtract; break;
    case EIntUpdate::kMultiply: step = CFloatFormula::EStep::kMultiply; break;
    case EIntUpdate::kNone: return false;
  }
  if (!AppendFloatOperand(m_left, out) || !AppendFloatOperand(m_right, out)) return false;
  out.steps[out.stepCount++] = step;
  return true;
}

bool CVariableCopy::Apply(CEvalContext& context) const {
  CVariable* to = context.FindVariable(target.symbol, *target.name);
  if (to == nullptr) return false;
  const CScriptType& declared = to->GetType();
  const int kind = declared.GetKind();
  if (kind < kKindBool || kind > kKindString || !declared.IsKind(kind)) return false;
  const CVariable* from = context.FindVariable(source.symbol, *source.name);
  // The value must already have the target's declared type, because no conversion is made here: an
  // int value for a float variable returns false with the target untouched.
  if (from == nullptr || from->GetValue().GetType() != declared) return false;
  if (!to->GetValue().AssignSameType(from->GetValue())) to->GetValue() = from->GetValue();
  return true;
}
