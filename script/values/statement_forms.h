#pragma once
// The statement forms beside the int forms: statements whose value is dropped and whose shape
// lets a caller store the result straight into the target, without evaluating the node or
// copying the stored value out again. Like the int forms, a node describes its forms once, as it
// is built; a form tells when it runs whether it applies and changes nothing when it does not,
// and it refers to its node's variable names, so it holds while the tree does. Their runs are in
// eval_context.h.

#include <cstdint>
#include <string>

#include "script/values/int_forms.h"

// A statement that stores into a variable declared plain float a float variable (itself or
// another) combined with a nonzero float constant by "+", "-", "*" or "/": a step, a compound
// assignment of a float constant, or a plain assignment of such a combination.
struct CFloatUpdate {
  enum class EOperation : uint8_t { kAdd, kSubtract, kMultiply, kDivide };

  bool Applies() const { return target.name != nullptr; }
  // True once done: the source is found holding a plain float and the target declared a plain
  // float and holding one; else false, nothing changed. With a memo (CLocalsMemo), the local
  // variables are searched through it.
  template <typename... Memo>
  [[gnu::always_inline]] bool Apply(CEvalContext& context, Memo&... memo) const;
  // What the operators give for the source holding value.
  double ValueFor(double value) const {
    switch (operation) {
      case EOperation::kAdd: return value + constant;
      case EOperation::kSubtract: return value - constant;
      case EOperation::kMultiply: return value * constant;
      case EOperation::kDivide: return value / constant;
    }
    return value;
  }

  CIntAssign::CVariableRef target;
  CIntAssign::CVariableRef source;
  EOperation operation = EOperation::kAdd;
  double constant = 0.0;
};

// A plain assignment of one variable to another: the target, declared of a plain scalar kind
// (bool, int, float, percent, colour or string), takes the source's value when the value's type
// is the target's declared type, as the assignment operator stores it.
struct CVariableCopy {
  bool Applies() const { return target.name != nullptr; }
  // True once done; false, nothing changed, when either variable is not found or the types do
  // not match as above.
  bool Apply(CEvalContext& context) const;

  CIntAssign::CVariableRef target;
  CIntAssign::CVariableRef source;
};
