#pragma once
// The evaluation context: every question an expression asks about where it stands (which
// variable a name means, which struct a name declares, what a function returns, whether it has
// side effects, and the call itself) goes to the scope's lookups, with the built-in functions
// as the fallback. The same context serves compilation (type resolution) and evaluation. It is
// a short-lived object on the caller's stack.

#include <span>
#include <string>
#include <vector>

#include "script/values/expression.h"
#include "script/values/expression_nodes.h"
#include "script/values/native_function.h"
#include "script/values/scope_stack.h"
#include "script/values/script_interfaces.h"
#include "script/values/struct_declaration.h"
#include "script/values/variant_operators.h"

class CExprNode;
class CExpressionParser;
class CFunctionCall;
class CFunctionLookup;
class CNativeFunction;
class CScriptRandom;
class CStructDeclaration;
class CTokenSource;
class CVariable;
class CVariableLookup;
class CVariableMap;
class CVariant;

// The fast forms' memo of the local variables declared plain int, float or string and holding a
// value of that kind, by name number, for a stretch of evaluations in which no variable is
// declared and no block or frame of the stack of local variables opens or closes (a run of quiet
// entries of a script thread): while that holds, a number finds the same variable, or none, every
// time, and the variable stays where it is with its declared type. Every store into a variable
// declared plain int, float or string keeps a value of that kind (the operators refuse any other),
// so a value kept stays servable for the whole stretch, whatever evaluations write meanwhile; each
// number is searched once. The slots are taken by the low bits of the number, which the names of
// one routine (numbered in the order they were first met) spread over; another number of the same
// slot takes its place.
//
// A memo kept beyond one stretch serves the next as long as the stack keeps its shape
// (CScopeStack::GetShape), which Refresh checks: the variables stay where they are, of their
// declared types, and the stores into them keep their kinds, whatever runs between.
class CLocalsMemo {
 public:
  // Over the stack of local variables, or over none (null): then nothing is found.
  explicit CLocalsMemo(CScopeStack* locals)
      : m_locals(locals), m_shape(locals != nullptr ? locals->GetShape() : 0) {}

  // The value of the variable that locals->FindVariable(symbol) finds, when it is declared plain
  // int and holds one; else null (no such local, one of another type, or one holding another
  // kind).
  CVariant* Find(int symbol) { return FindOfKind(symbol, kKindInt); }
  // The same for a local declared plain of the kind (int, float or string) and holding one.
  [[gnu::always_inline]] CVariant* FindOfKind(int symbol, int kind) {
    int kept = kKindUnknown;
    CVariant* value = FindKept(symbol, kept);
    return kept == kind ? value : nullptr;
  }
  // The value of a local declared plain int, float or string and holding one, with that kind in
  // kind; else null, with kind kKindUnknown.
  [[gnu::always_inline]] CVariant* FindKept(int symbol, int& kind) {
    CSlot& slot = m_slots[static_cast<unsigned>(symbol) % kSlotCount];
    if (slot.symbol != symbol) Keep(slot, symbol);
    kind = slot.kind;
    return slot.value;
  }
  // Drops every number kept: for an owner that changed a kept variable's kind itself.
  void Forget() {
    for (CSlot& slot : m_slots) slot = CSlot();
    m_refused = nullptr;
  }
  // Begins a stretch: what was kept stays when the stack has kept its shape since, else it is
  // forgotten.
  void Refresh() {
    if (m_locals == nullptr || m_locals->GetShape() == m_shape) return;
    Forget();
    m_shape = m_locals->GetShape();
  }
  // A caller that found a set of numbers the memo cannot serve all of (one not a local declared
  // plain int and holding one) notes it under a key of its own, so that it does not search them
  // again: the answer holds until the memo forgets. One key is kept, the last noted.
  void NoteRefused(const void* key) { m_refused = key; }
  bool WasRefused(const void* key) const { return m_refused == key; }

 private:
  // Each slot starts with the number that finds nothing, which is its answer.
  struct CSlot {
    int symbol = kNoVariableSymbol;
    int kind = kKindUnknown;  // of the value kept, kKindUnknown for none
    CVariant* value = nullptr;
  };
  static constexpr unsigned kSlotCount = 16;

  // Off the loop's path: a run of quiet entries keeps each of its numbers once.
  [[gnu::noinline]] void Keep(CSlot& slot, int symbol) {
    CVariable* variable = m_locals != nullptr ? m_locals->FindVariable(symbol) : nullptr;
    slot.symbol = symbol;
    slot.kind = kKindUnknown;
    slot.value = nullptr;
    if (variable == nullptr) return;
    for (const int kind : {kKindInt, kKindFloat, kKindString}) {
      if (variable->GetType().IsKind(kind) && variable->GetValue().GetType().IsKind(kind)) {
        slot.kind = kind;
        slot.value = &variable->GetValue();
      }
    }
  }

  CScopeStack* m_locals;
  // The stack's shape the slots were kept under.
  uint64_t m_shape;
  CSlot m_slots[kSlotCount];
  const void* m_refused = nullptr;
};

class CEvalContext {
 public:
  // How deeply the built-in Operate runs inside itself under this context: the nested calls, and
  // the summed depth of the trees they evaluate.
  struct COperateBudget {
    int nesting = 0;
    int treeDepth = 0;
  };

  // Either host may be null; neither is owned. The built-ins draw random numbers from random,
  // or from the process's shared generator when it is null; it is not owned.
  CEvalContext(CVariableLookup* variables, CFunctionLookup* functions,
               CScriptRandom* random = nullptr);

  // A method of a struct value: the function host's; without one, CException_Operate.
  virtual CVariant& CallMethod(CVariant& result, CVariableMap* members,
                               const std::string& className, const CFunctionCall& call);
  // The host's function when it has one of the name, else the built-in; neither:
  // CException_Operate.
  virtual CVariant& CallFunction(CVariant& result, const CFunctionCall& call);
  // CallFunction on argument values the caller holds, as a call node makes it: the host's
  // function receives them moved into a CFunctionCall, a built-in reads them in place (so the
  // call allocates nothing). builtin is the built-in of the name when the caller has found it
  // already, else null; target is the call site's memory of the host's function, or null.
  CVariant& CallFunctionInPlace(CVariant& result, const std::string& name,
                                const CNativeFunction* builtin, std::span<CVariant> arguments,
                                CCallTarget* target = nullptr) {
    if (m_functions != nullptr) {
      // A function the lookup kept at this call site, with nothing it depends on changed since.
      if (target != nullptr) {
        if (const CFunctionSignature* kept = m_functions->FindUnchanged(*target)) {
          kept->CallInPlace(m_functions->GetCallContext(), arguments, result);
          return result;
        }
      }
      if (m_functions->TryCallFunction(result, name, builtin, arguments, target)) return result;
    }
    return CallBuiltinInPlace(result, name, builtin, arguments);
  }
  // CallFunctionInPlace on plain int arguments (each the value SetInt makes of it), done only
  // when the call site's kept function is unchanged and runs plain ints itself; false, with
  // nothing run, otherwise.
  bool CallKeptWithInts(CVariant& result, std::span<const int32_t> arguments,
                        const CCallTarget& target) {
    if (m_functions == nullptr) return false;
    const CFunctionSignature* kept = m_functions->FindUnchanged(target);
    return kept != nullptr &&
           kept->CallIntsInPlace(m_functions->GetCallContext(), arguments, result);
  }
  // CallFunctionInPlace on plain int arguments (each the value SetInt makes of it) of the
  // built-in of the name, by its int form, when the host has no function of the name (which
  // would come first); false, with nothing run, when it has one.
  bool CallBuiltinIntForm(CVariant& result, const std::string& name, CNativeFunction::IntForm form,
                          std::span<const int32_t> arguments) {
    if (HostHasFunction(name)) return false;
    result.SetInt(form(arguments));
    return true;
  }
  // The host's answer when it knows the name, else the built-in's; neither: CException_Operate.
  // A mismatch of argument types throws CException_Operate from the signature check.
  virtual CScriptType& GetFunctionResultType(CScriptType& result, const std::string& name,
                                             const std::vector<CScriptType>& argumentTypes);
  // False, *sideEffects unchanged, when no one knows the name.
  virtual bool HasSideEffects(const std::string& name, bool* sideEffects);
  virtual CVariable* FindVariable(const std::string& name);
  // FindVariable for a name whose number (InternVariableName) the caller holds: the host's stack
  // of local variables by the number first, when the host has one, then the rest of its order
  // (the host's own lookups, not an override of FindVariable).
  CVariable* FindVariable(int symbol, const std::string& name) {
    if (m_locals != nullptr) {
      if (CVariable* local = m_locals->FindVariable(symbol)) return local;
      return m_variables->FindVariableBeyondLocals(symbol, name);
    }
    return FindVariable(name);
  }
  // The host's stack of local variables, which FindVariable by number searches first, or null.
  CScopeStack* GetLocalVariables() const { return m_locals; }
  virtual CStructDeclaration* FindStruct(const std::string& className);
  virtual ~CEvalContext();

  // Parses one expression from the source and resolves it. Tokens left after the expression are
  // no failure here: the source stands at the first of them (the error text still says so).
  // The literal mode selects no reading of its own: expressions never take character literals.
  CExpression& CompileExpression(CExpression& out, CTokenSource& source, int literalMode);
  // Parses the whole text and resolves it; tokens left over make the result empty.
  CExpression& CompileExpressionText(CExpression& out, const std::string& text, int literalMode);
  // Resolves a parsed tree (taking ownership) and wraps it. A failed resolution gives an empty
  // expression, and the error text becomes the tree's text form, a line feed and the message.
  CExpression& ResolveExpression(CExpression& out, CExprNode* root);
  // The value of a non-empty expression. Evaluation failures pass through.
  CVariant& Evaluate(CVariant& result, const CExpression& expression);
  // The same, returned as a value of its own.
  CVariant Evaluate(const CExpression& expression) {
    CVariant scratch;
    const CVariant& value = EvaluateValue(expression, scratch);
    if (&value != &scratch) CopyVariant(value, scratch);
    return scratch;
  }
  // The value of a non-empty expression for a caller that reads it at once: in scratch, or in
  // storage the expression denotes (valid until the next evaluation that may write).
  const CVariant& EvaluateValue(const CExpression& expression, CVariant& scratch) {
    return expression.GetRoot()->EvaluateValue(*this, scratch);
  }

  // Set by the compile operations; empty when they succeeded.
  const std::string& GetErrorText() const {
    return m_sharedErrorText != nullptr ? *m_sharedErrorText : m_errorText;
  }

  // The state the built-in functions keep while this context evaluates: Operate's budget of
  // nesting, and the generator of random, srand and randomize.
  COperateBudget& GetOperateBudget() { return m_operateBudget; }
  CScriptRandom& GetRandom() const;

 private:
  bool HostHasFunction(const std::string& name) const;
  // CallFunctionInPlace for a name the host has no function of.
  CVariant& CallBuiltinInPlace(CVariant& result, const std::string& name,
                               const CNativeFunction* builtin, std::span<CVariant> arguments);
  // The built-in of that name (bound, when the caller found it already); none: CException_Operate.
  static const CNativeFunction& FindBuiltin(const std::string& name, const CNativeFunction* bound);

  CFunctionLookup* m_functions;
  CVariableLookup* m_variables;
  CScopeStack* m_locals;  // the host's stack of local variables, or null
  // The parser's error text as the last compile left it: a text about tokens left over is one
  // text for every parse (nearly every compile of a statement's expression ends so), referred to
  // instead of copied; any other is copied.
  void TakeErrorText(const CExpressionParser& parser);

  std::string m_errorText;
  const std::string* m_sharedErrorText = nullptr;  // when set, the error text instead
  COperateBudget m_operateBudget;
  CScriptRandom* m_random;  // null: the shared generator
};

// The value of the variable of that name when it is found holding a plain value of the kind (int
// or float), else null: what the forms read.
// Not inlined: the memo's forms call it only for names the memo does not hold.
template <int Kind>
[[gnu::noinline]] const CVariant* FindPlainValue(CEvalContext& context, int symbol,
                                                 const std::string& name) {
  const CVariable* variable = context.FindVariable(symbol, name);
  if (variable == nullptr || !variable->GetValue().GetType().IsKind(Kind)) return nullptr;
  return &variable->GetValue();
}
// The same answer, a local declared plain of the kind and holding one found through the memo
// (context's own locals). Inlined: the loops of quiet entries read their operands through it.
template <int Kind>
[[gnu::always_inline]] inline const CVariant* FindPlainValue(CEvalContext& context, int symbol,
                                                             const std::string& name,
                                                             CLocalsMemo& memo) {
  if (const CVariant* local = memo.FindOfKind(symbol, Kind)) return local;
  return FindPlainValue<Kind>(context, symbol, name);
}

// The value of the variable of that name when it is found declared plain of the kind and holding
// one, else null: what the forms change.
template <int Kind>
[[gnu::noinline]] CVariant* FindDeclaredValue(CEvalContext& context, int symbol,
                                              const std::string& name) {
  CVariable* variable = context.FindVariable(symbol, name);
  if (variable == nullptr || !variable->GetType().IsKind(Kind) ||
      !variable->GetValue().GetType().IsKind(Kind)) {
    return nullptr;
  }
  return &variable->GetValue();
}
// The same answer, a local found through the memo (context's own locals).
template <int Kind>
[[gnu::always_inline]] inline CVariant* FindDeclaredValue(CEvalContext& context, int symbol,
                                                          const std::string& name,
                                                          CLocalsMemo& memo) {
  if (CVariant* local = memo.FindOfKind(symbol, Kind)) return local;
  return FindDeclaredValue<Kind>(context, symbol, name);
}

template <typename... Memo>
inline bool CFloatUpdate::Apply(CEvalContext& context, Memo&... memo) const {
  const CVariant* from = FindPlainValue<kKindFloat>(context, source.symbol, *source.name, memo...);
  if (from == nullptr) return false;
  const double value = ValueFor(from->GetFloat());
  CVariant* stored = FindDeclaredValue<kKindFloat>(context, target.symbol, *target.name, memo...);
  if (stored == nullptr) return false;
  stored->ReplaceFloat(value);
  return true;
}

template <typename... Memo>
inline bool CFloatFormula::Apply(CEvalContext& context, Memo&... memo) const {
  const CVariant* found[kMaxLeaves] = {};
  for (int index = 0; index < leafCount; ++index) {
    const CIntAssign::CVariableRef& variable = leaves[index].variable;
    if (variable.name == nullptr) continue;
    found[index] = FindPlainValue<kKindFloat>(context, variable.symbol, *variable.name, memo...);
    if (found[index] == nullptr) return false;
  }
  const double value = ValueFor([&found](int leaf) { return found[leaf]->GetFloat(); });
  CVariant* stored = FindDeclaredValue<kKindFloat>(context, target.symbol, *target.name, memo...);
  if (stored == nullptr) return false;
  stored->ReplaceFloat(value);
  return true;
}

inline bool CIntTest::Passes(int32_t value) const {
  return (orders & IntOrderOf(value, constant)) != 0;
}

template <typename... Memo>
inline ETruth CIntTest::Test(CEvalContext& context, Memo&... memo) const {
  const CVariant* found = FindPlainValue<kKindInt>(context, symbol, *name, memo...);
  if (found == nullptr) return ETruth::kUndecided;
  return Passes(found->GetInt()) ? ETruth::kTrue : ETruth::kFalse;
}

inline bool CIntArithmetic::Compute(CEvalContext& context, int32_t& out) const {
  const CVariant* found = FindPlainValue<kKindInt>(context, symbol, *name);
  if (found == nullptr) return false;
  out = ValueFor(found->GetInt());
  return true;
}

template <typename... Memo>
inline const CVariant* CIntUpdate::Apply(CEvalContext& context, Memo&... memo) const {
  CVariant* value = FindDeclaredValue<kKindInt>(context, symbol, *name, memo...);
  if (value == nullptr) return nullptr;
  value->ReplaceInt(ValueFor(value->GetInt()));
  return value;
}

template <typename... Memo>
inline const CVariant* CIntAssign::Apply(CEvalContext& context, Memo&... memo) const {
  const CVariant* left = FindPlainValue<kKindInt>(context, source.symbol, *source.name, memo...);
  if (left == nullptr) return nullptr;
  int32_t otherValue = 0;
  if (right.name != nullptr) {
    const CVariant* other = FindPlainValue<kKindInt>(context, right.symbol, *right.name, memo...);
    if (other == nullptr) return nullptr;
    otherValue = other->GetInt();
  }
  const int32_t value = ValueFor(left->GetInt(), otherValue);
  CVariant* stored = FindDeclaredValue<kKindInt>(context, target.symbol, *target.name, memo...);
  if (stored == nullptr) return nullptr;
  stored->ReplaceInt(value);
  return stored;
}

template <typename... Memo>
inline const CVariant* CIntSumAssign::Apply(CEvalContext& context, Memo&... memo) const {
  int32_t values[CIntLinear::kMaxTerms];
  for (int i = 0; i < sum.count; ++i) {
    const CIntLinear::CTerm& term = sum.terms[i];
    const CVariant* value = FindPlainValue<kKindInt>(context, term.symbol, *term.name, memo...);
    if (value == nullptr) return nullptr;
    values[i] = value->GetInt();
  }
  CVariant* stored = FindDeclaredValue<kKindInt>(context, target.symbol, *target.name, memo...);
  if (stored == nullptr) return nullptr;
  stored->ReplaceInt(ValueFor(values));
  return stored;
}
