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

// A plain assignment to a variable declared plain float of a tree of "+", "-" and "*" over float
// variables and float constants (at most kMaxLeaves of them, one variable at least), each operator
// applied in the tree's own order as the general path applies it, so the value is the same to the
// last bit.
struct CFloatFormula {
  static constexpr int kMaxLeaves = 4;
  // A step of the tree in postfix order: kLeaf takes the next leaf, an operator the two values
  // before it.
  enum class EStep : uint8_t { kLeaf, kAdd, kSubtract, kMultiply };
  // A float variable, or a constant when its name is null.
  struct CLeaf {
    CIntAssign::CVariableRef variable;
    double constant = 0.0;
  };

  bool Applies() const { return target.name != nullptr; }
  // True once done: every variable leaf is found holding a plain float and the target declared a
  // plain float and holding one; else false, nothing changed. With a memo (CLocalsMemo), the local
  // variables are searched through it.
  template <typename... Memo>
  bool Apply(CEvalContext& context, Memo&... memo) const;
  // The tree's value, leafValue(index) answering each variable leaf's value (the constants are
  // the formula's own). A chain that applies its operators from the left, each to the value so
  // far and the next leaf (a * b + c), keeps its value in a register; any other tree goes
  // through a stack.
  template <typename LeafValue>
  [[gnu::always_inline]] double ValueFor(LeafValue&& leafValue) const {
    const auto valueOf = [&](int leaf) {
      return leaves[leaf].variable.name != nullptr ? leafValue(leaf) : leaves[leaf].constant;
    };
    if (IsChain()) {
      double value = valueOf(0);
      for (int leaf = 1; leaf < leafCount; ++leaf)
        value = Combine(steps[2 * leaf], value, valueOf(leaf));
      return value;
    }
    double stack[kMaxLeaves] = {};
    int depth = 0;
    int leaf = 0;
    for (int index = 0; index < stepCount; ++index) {
      const EStep step = steps[index];
      if (step == EStep::kLeaf) {
        stack[depth++] = valueOf(leaf++);
      } else {
        --depth;
        stack[depth - 1] = Combine(step, stack[depth - 1], stack[depth]);
      }
    }
    return stack[0];
  }
  // Whether the steps are a leaf, then a leaf and an operator for each further leaf.
  bool IsChain() const {
    for (int index = 1; index < stepCount; index += 2) {
      if (steps[index] != EStep::kLeaf) return false;
    }
    return true;
  }
  static double Combine(EStep step, double left, double right) {
    switch (step) {
      case EStep::kAdd: return left + right;
      case EStep::kSubtract: return left - right;
      case EStep::kMultiply: return left * right;
      case EStep::kLeaf: break;
    }
    return left;
  }

  CIntAssign::CVariableRef target;
  CLeaf leaves[kMaxLeaves];
  int leafCount = 0;
  EStep steps[2 * kMaxLeaves - 1] = {};
  int stepCount = 0;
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
