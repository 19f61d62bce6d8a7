#pragma once
// The int forms of expressions and statements, and the switch between them and the general path.

#include <cstdint>
#include <string>

#include "script/values/expression_operators.h"
#include "script/values/variable_symbols.h"
#include "script/values/variant_operators.h"

class CEvalContext;

// The fast forms of two common shapes, which a node describes once, as it is built, and callers
// may copy and run without evaluating the node. A form tells when it runs whether it applies,
// and changes nothing when it does not: the caller then evaluates the node in general, which
// reports any failure as it always does. A form refers to its node's variable name, so it holds
// while the tree does (an expression's copies keep it). Their runs are in eval_context.h.

// Whether the nodes built from now on, on this thread, describe their fast forms, and whether
// compiled code entries take their quiet forms: on, unless a CGeneralFormsOnly is alive. Read
// once as a node or an entry is built, never while it runs. A differential test builds the same
// code both ways and holds the fast forms to the general evaluation's results and errors.
bool AreFastFormsEnabled();

// While alive, nodes and code entries built on this thread take the general path only.
class CGeneralFormsOnly {
 public:
  CGeneralFormsOnly();
  ~CGeneralFormsOnly();
  CGeneralFormsOnly(const CGeneralFormsOnly&) = delete;
  CGeneralFormsOnly& operator=(const CGeneralFormsOnly&) = delete;

 private:
  bool m_previous;
};

// What a condition's fast form tells.
enum class ETruth : uint8_t { kFalse, kTrue, kUndecided };

// A condition that compares an int variable with an int constant.
struct CIntTest {
  // Whether the node has the shape.
  bool Applies() const { return orders != 0; }
  // kFalse or kTrue when the variable is found holding a plain int, else kUndecided. With a
  // memo (CLocalsMemo), the local variables are searched through it.
  template <typename... Memo>
  ETruth Test(CEvalContext& context, Memo&... memo) const;
  // Whether the variable holding value passes.
  bool Passes(int32_t value) const;

  int symbol = kNoVariableSymbol;     // the variable's name number
  const std::string* name = nullptr;  // and its name, the node's
  uint8_t orders = 0;  // the orders of the variable against the constant that pass (EIntOrder)
  int32_t constant = 0;
};

// An int variable combined with an int constant by "+", "-" or "*" (or changed by a step or a
// compound assignment): the variable's value * multiplier + addend, wrapping as the operators do.
struct CIntArithmetic {
  bool Applies() const { return applies; }
  // True, with the value in out, when the variable is found holding a plain int.
  bool Compute(CEvalContext& context, int32_t& out) const;
  // The arithmetic's value for the variable holding value.
  int32_t ValueFor(int32_t value) const { return WrapMultiplyAdd(value, multiplier, addend); }

  int symbol = kNoVariableSymbol;
  const std::string* name = nullptr;
  int32_t multiplier = 1;
  int32_t addend = 0;
  bool applies = false;
};

// A sum of int variables, each times an int constant, plus an int constant: the value of a tree of
// "+", "-" and "*" over int variables and int constants in which every "*" has a side without
// variables. The operators wrap on plain ints as arithmetic modulo 2^32 does, in which such a tree
// and its sum are equal for every value of the variables, so the sum stands for the tree.
struct CIntLinear {
  struct CTerm {
    int symbol = kNoVariableSymbol;
    const std::string* name = nullptr;  // the variable node's
    uint32_t multiplier = 0;
  };
  static constexpr int kMaxTerms = 4;

  // True, with the value in out, when every variable is found holding a plain int.
  bool Compute(CEvalContext& context, int32_t& out) const;

  CTerm terms[kMaxTerms];
  int count = 0;
  uint32_t addend = 0;
};

// A statement that changes an int variable by an int, its value dropped: a step, or a compound
// assignment of an int constant, storing the arithmetic's value into the variable.
struct CIntUpdate : CIntArithmetic {
  // True once done: the variable is found, declared a plain int and holding one. With a memo
  // (CLocalsMemo), the local variables are searched through it.
  template <typename... Memo>
  bool Run(CEvalContext& context, Memo&... memo) const {
    return Apply(context, memo...) != nullptr;
  }
  // Run's work, answering the variable's new value (a plain int), or null when not done. Inlined:
  // the loops of quiet entries are nearly all of it.
  template <typename... Memo>
  [[gnu::always_inline]] const CVariant* Apply(CEvalContext& context, Memo&... memo) const;
};

// A plain assignment to an int variable of an int variable combined with an int constant (as
// CIntArithmetic does) or with a second int variable by "+", "-" or "*": the target takes the
// value, wrapping as the operators do.
struct CIntAssign {
  // A variable by its name number and its name, the node's.
  struct CVariableRef {
    int symbol = kNoVariableSymbol;
    const std::string* name = nullptr;
  };

  bool Applies() const { return target.name != nullptr; }
  // The target's new value (a plain int) once done: the operands are found holding plain ints
  // and the target is found declared a plain int and holding one; else null, nothing changed.
  // With a memo (CLocalsMemo), the local variables are searched through it.
  template <typename... Memo>
  [[gnu::always_inline]] const CVariant* Apply(CEvalContext& context, Memo&... memo) const;
  // The value assigned when the source's variable holds left and right's (when there is one)
  // holds other.
  int32_t ValueFor(int32_t left, int32_t other) const {
    if (right.name == nullptr) return source.ValueFor(left);
    const CIntMultiplyAdd terms = IntMultiplyAddOf(combination, other);
    return WrapMultiplyAdd(left, terms.multiplier, terms.addend);
  }
  // The same assignment for the update's statement: its variable takes the update's arithmetic
  // of itself.
  static CIntAssign Of(const CIntUpdate& update) {
    CIntAssign assign;
    assign.target = CVariableRef{update.symbol, update.name};
    assign.source = update;
    return assign;
  }

  CVariableRef target;
  // The source: source's arithmetic when right.name is null, else source's variable combined
  // with right's by combination.
  CIntArithmetic source;
  CVariableRef right;
  EIntUpdate combination = EIntUpdate::kNone;
};

// A plain assignment to an int variable of a sum (CIntLinear) that no CIntAssign covers: a tree of
// "+", "-" and "*" over up to CIntLinear::kMaxTerms int variables and int constants. The target
// takes the sum, wrapping as the operators do.
struct CIntSumAssign {
  bool Applies() const { return target.name != nullptr; }
  // The target's new value (a plain int) once done: every term's variable is found holding a
  // plain int and the target is found declared a plain int and holding one; else null, nothing
  // changed. With a memo (CLocalsMemo), the local variables are searched through it.
  template <typename... Memo>
  [[gnu::always_inline]] const CVariant* Apply(CEvalContext& context, Memo&... memo) const;
  // The sum for the terms' variables holding values[0..sum.count).
  int32_t ValueFor(const int32_t* values) const {
    uint32_t total = sum.addend;
    for (int i = 0; i < sum.count; ++i)
      total += static_cast<uint32_t>(values[i]) * sum.terms[i].multiplier;
    return static_cast<int32_t>(total);
  }

  CIntAssign::CVariableRef target;
  CIntLinear sum;
};
