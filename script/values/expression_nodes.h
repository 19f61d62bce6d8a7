#pragma once
// The nodes of a compiled expression tree. Each node resolves its result type once, when the
// expression is compiled, and evaluates to a value or a reference each time it runs. Every node
// owns its operands; evaluation changes no node but a call node's memory of the function it called.

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/values/expression_node_arena.h"
#include "script/values/expression_operators.h"
#include "script/values/int_forms.h"
#include "script/values/native_function.h"
#include "script/values/script_interfaces.h"
#include "script/values/script_type.h"
#include "script/values/statement_forms.h"
#include "script/values/variable_symbols.h"
#include "script/values/variant.h"
#include "script/values/variant_operators.h"

class CEvalContext;
class CNativeFunction;
class CVariable;

// What evaluating a node yields: a reference to storage with its declared type, or a temporary.
// A reference also records where its storage lies (a variable, then member names and element
// indices), so that it can be found again after other evaluation may have moved or freed it.
class CExprValue {
 public:
  // An empty temporary (kind 0).
  CExprValue() = default;
  // A temporary holding a copy of value.
  explicit CExprValue(const CVariant& value) : m_value(value) {}
  // A temporary taking value over.
  explicit CExprValue(CVariant&& value) : m_value(std::move(value)) {}
  // A reference to storage of the declared type.
  CExprValue(const CScriptType& type, CVariant* reference) : m_type(type), m_reference(reference) {}
  // A temporary whose value is a constant that outlives the evaluation (a literal of the tree):
  // read in place instead of copied.
  static CExprValue MakeConstant(const CVariant& value);
  CExprValue(const CExprValue& other) = default;
  CExprValue(CExprValue&& other) noexcept = default;
  CExprValue& operator=(const CExprValue& other) = delete;
  CExprValue& operator=(CExprValue&& other) = delete;
  ~CExprValue() = default;

  // The referenced value when this is a reference, else the held value.
  const CVariant& GetValue() const {
    if (m_reference != nullptr) return *m_reference;
    if (m_constant != nullptr) return *m_constant;
    return m_value.has_value() ? *m_value : EmptyValue();
  }
  CVariant* GetReference() const { return m_reference; }
  bool IsReference() const { return m_reference != nullptr; }
  // The value, moved out of a temporary (which is left empty) or copied from a reference.
  CVariant TakeValue();
  // Hands the value to out as TakeValue would, swapping a temporary's value straight in; out's
  // former value is dropped. Unlike assignment, takes empty and void values too.
  void MoveValueInto(CVariant& out);
  // For a reference, the declared type of its storage; kind 0 for a temporary.
  const CScriptType& GetDeclaredType() const { return m_type; }

  // A reference to a variable's value.
  static CExprValue MakeVariableReference(CVariable* variable);
  // Narrows this reference to a struct member or a vector element. The member name is kept by
  // address: it must outlive this value (the names of the tree's nodes do).
  void StepIntoMember(const std::string& name, const CScriptType& type, CVariant* member);
  void StepIntoElement(int index, const CScriptType& type, CVariant* element);
  // Walks the recorded location again from its variable and points the reference at what is
  // there now; throws CException_Operate when that storage no longer exists.
  void Relocate();

 private:
  struct CLocationStep {
    const std::string* member;  // null for a vector element
    int index;
  };
  // The first steps of a location are kept in place, so the usual short paths allocate nothing;
  // deeper ones continue in m_moreSteps.
  static constexpr int kInlineSteps = 2;

  void AddStep(const CLocationStep& step);

  static const CVariant& EmptyValue();

  CScriptType m_type;
  CVariant* m_reference = nullptr;
  // Held only by a temporary that has a value: references and empty results skip building one.
  std::optional<CVariant> m_value;
  const CVariant* m_constant = nullptr;
  CVariable* m_root = nullptr;
  int m_stepCount = 0;
  CLocationStep m_inlineSteps[kInlineSteps] = {};
  std::vector<CLocationStep> m_moreSteps;
};

// The node classes, as GetNodeClass reports them.
enum ExprNodeClass {
  kConstantNodeClass = 1,
  kVariableNodeClass = 2,
  kIndexNodeClass = 3,
  kCallNodeClass = 4,
  kCommandLiteralNodeClass = 5,
  kListLiteralNodeClass = 6,
  kMemberNodeClass = 7,
  kMethodCallNodeClass = 8,
  kIncDecNodeClass = 9,
  kUnaryNodeClass = 10,
  kAssignNodeClass = 11,
  kBinaryNodeClass = 12,
  kConditionalNodeClass = 13,
};

class CExprNode {
 public:
  virtual ~CExprNode() = default;

  // A node takes its bytes from the node arena in use on its thread, if any (a module's while it
  // compiles), else from the heap; deleting it destroys it and gives them back where they came
  // from.
  static void* operator new(size_t size) { return CExprNodeArena::AllocateNode(size); }
  static void operator delete(CExprNode* node, std::destroying_delete_t, size_t size) {
    node->~CExprNode();
    CExprNodeArena::ReleaseNode(node, size);
  }
  // The bytes of a node whose constructor threw.
  static void operator delete(void* node, size_t size) { CExprNodeArena::ReleaseNode(node, size); }

  // The text form; no blanks anywhere. Also the error text of a failed resolution.
  virtual std::string ToString() const = 0;
  // The result type; throws CException_Operate or CException_Variant on a type error.
  virtual CScriptType Resolve(CEvalContext& context) = 0;
  // Whether the tree needs no scope to evaluate.
  virtual bool IsConstant() const = 0;
  // Whether evaluating may change state.
  virtual bool HasSideEffects(CEvalContext& context) = 0;
  virtual CExprValue Evaluate(CEvalContext& context) = 0;
  virtual int GetNodeClass() const = 0;

  // The value alone, for an operand that is only read: what Evaluate gives, without building a
  // CExprValue. The result is either scratch, which receives a temporary, or storage that keeps
  // the value until the caller next evaluates an operand that may write (a literal of the tree, a
  // variable's value, a vector element). scratch is the caller's own temporary, never storage the
  // expression can reach. Evaluation failures throw as from Evaluate.
  virtual const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch);

  // The node's fast forms; one that does not apply for a node of another shape.
  virtual CIntTest GetIntTest() const { return CIntTest(); }
  virtual CIntArithmetic GetIntArithmetic() const { return CIntArithmetic(); }
  virtual CIntUpdate GetIntUpdate() const { return CIntUpdate(); }
  virtual CIntAssign GetIntAssign() const { return CIntAssign(); }
  virtual CFloatUpdate GetFloatUpdate() const { return CFloatUpdate(); }
  virtual CVariableCopy GetVariableCopy() const { return CVariableCopy(); }
  virtual CFloatFormula GetFloatFormula() const { return CFloatFormula(); }
  virtual CIntSumAssign GetIntSumAssign() const { return CIntSumAssign(); }

  // The number of nodes on the longest path from this node down to a leaf (1 for a leaf).
  int GetDepth() const { return m_depth; }
  // Whether evaluating this node or an operand may write to storage: assignments, increments,
  // method calls and function calls (a scope's function may do anything) anywhere in the tree.
  bool MayWrite() const { return m_mayWrite; }
  // Whether evaluating this node or an operand may call a function or a method: a script
  // function runs statements of its own, so such a tree may do anything the scope can.
  bool MayCall() const { return m_mayCall || IsCallClass(GetNodeClass()); }

 protected:
  // Every node notes each operand it takes, so depth and writes stay known as the tree grows.
  void NoteOperand(const std::unique_ptr<CExprNode>& operand) {
    if (!operand) return;
    if (operand->m_depth >= m_depth) m_depth = operand->m_depth + 1;
    m_mayWrite = m_mayWrite || operand->m_mayWrite;
    m_mayCall = m_mayCall || operand->MayCall();
  }
  // Called by the nodes that may write by themselves.
  void NoteWrites() { m_mayWrite = true; }

 private:
  static bool IsCallClass(int nodeClass) {
    return nodeClass == kCallNodeClass || nodeClass == kMethodCallNodeClass;
  }

  int m_depth = 1;
  bool m_mayWrite = false;
  bool m_mayCall = false;  // an operand's, at any depth
};

using ExprNodePtr = std::unique_ptr<CExprNode>;

class CConstantNode : public CExprNode {
 public:
  explicit CConstantNode(const CVariant& value) : m_value(value) {}
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return true; }
  bool HasSideEffects(CEvalContext& context) override { return false; }
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kConstantNodeClass; }
  const CVariant& GetValue() const { return m_value; }

 private:
  CVariant m_value;
};

class CVariableNode : public CExprNode {
 public:
  explicit CVariableNode(std::string name)
      : m_name(std::move(name)), m_symbol(InternVariableName(m_name)) {}
  std::string ToString() const override { return "$" + m_name; }
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return false; }
  bool HasSideEffects(CEvalContext& context) override { return false; }
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kVariableNodeClass; }

  // The variable the name denotes in the context, as Evaluate refers to it; refuses a name that
  // none is found for.
  CVariable& FindVariable(CEvalContext& context) const;
  int GetSymbol() const { return m_symbol; }
  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
  int m_symbol;  // the name's number, by which stacks of local variables find it
};

// The node as a variable node, or null for any other node (or none).
inline const CVariableNode* AsVariable(const ExprNodePtr& node) {
  return node && node->GetNodeClass() == kVariableNodeClass
             ? static_cast<const CVariableNode*>(node.get())
             : nullptr;
}

// Where a node's EvaluateValue puts its value, as far as its class tells.
enum class EValueUse {
  kStorage,  // storage it denotes, never the scratch (a variable): it may change under later writes
  kOwn,      // its own constant or the caller's scratch (constants, operators, calls, literals)
  kEither,   // the scratch or storage it denotes (index, member, conditional)
};
EValueUse ValueUseOf(const ExprNodePtr& node);

class CIndexNode : public CExprNode {
 public:
  CIndexNode(ExprNodePtr object, ExprNodePtr index)
      : m_object(std::move(object)), m_index(std::move(index)) {
    NoteOperand(m_object);
    NoteOperand(m_index);
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return false; }
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kIndexNodeClass; }

 private:
  // The index operand's value, which must be an int; scratch may receive it.
  int EvaluateIndex(CEvalContext& context, CVariant& scratch) const;

  ExprNodePtr m_object;
  ExprNodePtr m_index;
};

class CCallNode : public CExprNode {
 public:
  explicit CCallNode(std::string name);
  void AddArgument(ExprNodePtr argument);
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return false; }
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kCallNodeClass; }

 private:
  // EvaluateValue with the argument values in values, all empty: the call, or an empty result
  // when an argument gives an empty value. Inlined into each of its callers below.
  [[gnu::always_inline]] inline const CVariant& CallWith(CEvalContext& context,
                                                         std::span<CVariant> values,
                                                         CVariant& scratch);
  // The call on argument values already made (the end of CallWith).
  [[gnu::always_inline]] inline const CVariant& CallWithValues(CEvalContext& context,
                                                               std::span<CVariant> values,
                                                               CVariant& scratch);
  // CallWith for a call of N arguments, their values on the stack: one function for each count,
  // so that each sets up only its own values.
  template <size_t N>
  [[gnu::noinline, gnu::flatten]] const CVariant& CallWithValuesInPlace(CEvalContext& context,
                                                                        CVariant& scratch);
  // The call of N plain int arguments, each computed by its int form, by the function the call
  // site keeps when that runs them as they are; otherwise CallWithValuesInPlace.
  template <size_t N>
  [[gnu::noinline]] const CVariant& CallWithIntsInPlace(CEvalContext& context, CVariant& scratch);
  // CallWithIntsInPlace's general call once the kept function does not run the numbers: each
  // made into the value SetInt makes, without computing it again.
  template <size_t N>
  [[gnu::noinline]] const CVariant& CallWithNumbers(CEvalContext& context, const int32_t* numbers,
                                                    CVariant& scratch);
  // CallWith for a call of more arguments, their values on the heap.
  [[gnu::noinline]] const CVariant& CallWithValuesOnHeap(CEvalContext& context, CVariant& scratch);

  std::string m_name;
  std::vector<ExprNodePtr> m_arguments;
  // Each argument's int arithmetic form, by which its value is computed without evaluating it.
  std::vector<CIntArithmetic> m_intArguments;
  // How EvaluateValue calls, chosen as arguments are added: by their count, and by their int
  // forms when every argument has one.
  const CVariant& (CCallNode::*m_call)(CEvalContext& context, CVariant& scratch);
  // The built-in function of the name, found once as the node is resolved; the scope's own
  // functions are still asked first at every call.
  const CNativeFunction* m_builtin = nullptr;
  // That built-in's int form, when it has one and the arguments are plain ints; else null.
  CNativeFunction::IntForm m_builtinIntForm = nullptr;
  // The scope's function this node called last, kept by the scope's lookup (the one state that
  // evaluation changes in a tree: a memory the lookup checks before it trusts it).
  CCallTarget m_target;
};

class CCommandLiteralNode : public CExprNode {
 public:
  explicit CCommandLiteralNode(std::string name) : m_name(std::move(name)) {}
  bool HasParameter(const std::string& name) const { return m_parameters.count(name) != 0; }
  // A name already held is replaced; the parser never passes one.
  void AddParameter(const std::string& name, ExprNodePtr value) {
    NoteOperand(value);
    m_parameters[name] = std::move(value);
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  int GetNodeClass() const override { return kCommandLiteralNodeClass; }

 private:
  std::string m_name;
  std::map<std::string, ExprNodePtr> m_parameters;  // ordered by name, byte order
};

class CListLiteralNode : public CExprNode {
 public:
  CListLiteralNode() = default;
  void AddElement(ExprNodePtr element) {
    NoteOperand(element);
    m_elements.push_back(std::move(element));
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  int GetNodeClass() const override { return kListLiteralNodeClass; }

 private:
  std::vector<ExprNodePtr> m_elements;
};

class CMemberNode : public CExprNode {
 public:
  CMemberNode(ExprNodePtr object, std::string name)
      : m_object(std::move(object)), m_name(std::move(name)) {
    NoteOperand(m_object);
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  int GetNodeClass() const override { return kMemberNodeClass; }

 private:
  ExprNodePtr m_object;
  std::string m_name;
};

class CMethodCallNode : public CExprNode {
 public:
  CMethodCallNode(ExprNodePtr object, std::string name)
      : m_object(std::move(object)), m_name(std::move(name)) {
    NoteOperand(m_object);
    NoteWrites();
  }
  void AddArgument(ExprNodePtr argument) {
    NoteOperand(argument);
    m_arguments.push_back(std::move(argument));
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return false; }
  bool HasSideEffects(CEvalContext& context) override { return true; }
  CExprValue Evaluate(CEvalContext& context) override;
  int GetNodeClass() const override { return kMethodCallNodeClass; }

 private:
  ExprNodePtr m_object;
  std::string m_name;
  std::vector<ExprNodePtr> m_arguments;
};

// Codes as EIncDecOperatorCode: 1 prefix "++", 2 prefix "--", 3 postfix "++", 4 postfix "--".
class CIncDecNode : public CExprNode {
 public:
  CIncDecNode(int code, ExprNodePtr operand);
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override { return true; }
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  CIntUpdate GetIntUpdate() const override { return m_intUpdate; }
  CFloatUpdate GetFloatUpdate() const override { return m_floatUpdate; }
  int GetNodeClass() const override { return kIncDecNodeClass; }

 private:
  const CIncDecOperator* m_operator;  // null for a code outside the table
  ExprNodePtr m_operand;
  const CVariableNode* m_operandVariable;  // the operand when it is a variable, else null
  CIntUpdate m_intUpdate;                  // a step of a variable
  CFloatUpdate m_floatUpdate;              // the same of a float variable
};

// Codes as EUnaryOperatorCode: 1 "+", 2 "-", 3 "!".
class CUnaryNode : public CExprNode {
 public:
  CUnaryNode(int code, ExprNodePtr operand)
      : m_operator(FindUnaryOperator(code)), m_operand(std::move(operand)) {
    NoteOperand(m_operand);
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kUnaryNodeClass; }

 private:
  const CUnaryOperator* m_operator;  // null for a code outside the table
  ExprNodePtr m_operand;
};

// Codes as EAssignOperatorCode: 1 "=", 2 "+=", 3 "-=", 4 "*=", 5 "/=".
class CAssignNode : public CExprNode {
 public:
  CAssignNode(int code, ExprNodePtr left, ExprNodePtr right);
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override { return true; }
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  CIntUpdate GetIntUpdate() const override { return m_intUpdate; }
  CIntAssign GetIntAssign() const override { return m_intAssign; }
  CFloatUpdate GetFloatUpdate() const override { return m_floatUpdate; }
  CVariableCopy GetVariableCopy() const override { return m_copy; }
  CFloatFormula GetFloatFormula() const override {
    return m_floatFormula != nullptr ? *m_floatFormula : CFloatFormula();
  }
  CIntSumAssign GetIntSumAssign() const override {
    return m_intSum != nullptr ? *m_intSum : CIntSumAssign();
  }
  int GetNodeClass() const override { return kAssignNodeClass; }

 private:
  // The store of "=" into a variable when the variable holds a value of a bare scalar type
  // (CVariant::AssignSameType), declared of that type or variant, and the right value is of the
  // same type: what the operator does, without its general checks. False, nothing changed,
  // otherwise.
  static bool StoreSameType(CVariable& target, const CVariant& right, CVariant& scratch);

  const CAssignOperator* m_operator;  // null for a code outside the table
  ExprNodePtr m_left;
  ExprNodePtr m_right;
  const CVariableNode* m_leftVariable;  // the target when it is a variable, else null
  // "=" into a variable: StoreSameType is tried first.
  bool m_storesScalars = false;
  // A variable target, an operator that combines ints and an int constant source.
  CIntUpdate m_intUpdate;
  // A variable target of "=" and a source of an int variable combined with an int constant or
  // a second int variable.
  CIntAssign m_intAssign;
  // A variable target and a float variable combined with a float constant, by a compound
  // operator or by a binary node under "=".
  CFloatUpdate m_floatUpdate;
  // A variable target of "=" and a variable source.
  CVariableCopy m_copy;
  // A variable target of "=" and a tree of float arithmetic that no form above covers; null
  // otherwise.
  std::unique_ptr<CFloatFormula> m_floatFormula;
  // A variable target of "=" and a sum of int terms that m_intAssign does not cover; null
  // otherwise.
  std::unique_ptr<CIntSumAssign> m_intSum;
};

// Codes as EBinaryOperatorCode: 1 "+", 2 "-", 3 "*", 4 "/", 5 "==", 6 "!=", 7 ">", 8 "<", 9 ">=",
// 10 "<=", 11 "||", 12 "&&".
class CBinaryNode : public CExprNode {
 public:
  CBinaryNode(int code, ExprNodePtr left, ExprNodePtr right);
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override;
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  CIntTest GetIntTest() const override { return m_intTest; }
  CIntArithmetic GetIntArithmetic() const override { return m_intArithmetic; }
  int GetNodeClass() const override { return kBinaryNodeClass; }
  // The source of a CIntAssign this node makes (target left empty): its arithmetic, or its two
  // variables combined by an int operator; one that does not apply otherwise.
  CIntAssign GetIntAssignSource() const;
  // The source of a CFloatUpdate this node makes (target left empty): a variable combined with a
  // float constant; one that does not apply otherwise.
  CFloatUpdate GetFloatUpdateSource() const;
  // The node's value as a sum (CIntLinear) when its tree has that shape; false otherwise.
  bool GetIntLinear(CIntLinear& out) const;
  // Appends the node's tree to out's leaves and steps (CFloatFormula) when it is "+", "-" or "*"
  // over float variables, float constants and nodes of that shape, and fits; false otherwise.
  bool AppendFloatFormula(CFloatFormula& out) const;

 private:
  // EvaluateValue past the fast forms: both operands evaluated, then the operator applied. Kept
  // apart so that the fast forms run without the general path's set-up.
  [[gnu::noinline]] const CVariant& EvaluateOperands(CEvalContext& context, CVariant& scratch);
  // EvaluateValue for a node with a fast form: the form where it applies, else
  // EvaluateOperands. Kept apart so that a node without one reaches EvaluateOperands directly.
  [[gnu::noinline]] const CVariant& EvaluateFastForms(CEvalContext& context, CVariant& scratch);
  // EvaluateValue for a node whose tree is a sum of several terms: the sum where every variable
  // holds a plain int, else EvaluateOperands.
  [[gnu::noinline]] const CVariant& EvaluateIntLinear(CEvalContext& context, CVariant& scratch);
  // The operator applied to the operand values; scratch receives the result.
  const CVariant& Apply(const CVariant& left, const CVariant& right, CVariant& scratch) const;
  // Apply with a left plain int kept as a number, or a left value taken out of the scratch the
  // right value then went to. Out of line: the values they make would cost every evaluation
  // their set-up.
  [[gnu::noinline]] const CVariant& ApplyToLeftInt(int32_t left, const CVariant& right,
                                                   CVariant& scratch) const;
  [[gnu::noinline]] const CVariant& ApplyAfterScratch(CEvalContext& context,
                                                      CVariant& scratch) const;
  // The operator applied to two plain ints by its int form, the result in scratch; false (nothing
  // written) for an operator without one.
  [[gnu::always_inline]] inline bool ApplyToInts(int32_t left, int32_t right,
                                                 CVariant& scratch) const;

  const CBinaryOperator* m_operator;  // null for a code outside the table
  ExprNodePtr m_left;
  ExprNodePtr m_right;
  EValueUse m_leftValueUse;
  // The left operand when it is a variable, read in place after a right side that may write
  // (null with the fast forms off: the reference and its relocation then serve).
  const CVariableNode* m_leftVariable = nullptr;
  // The operator's int forms, copied from its row (none without one): how "+", "-" and "*"
  // combine two plain ints, and the orders of two plain ints that make a comparison true.
  EIntUpdate m_intCombination = EIntUpdate::kNone;
  uint8_t m_intOrders = 0;
  // A comparison of a variable with an int constant.
  CIntTest m_intTest;
  // An arithmetic operator on a variable and an int constant.
  CIntArithmetic m_intArithmetic;
  // The tree as a sum, kept for a tree of that shape that the arithmetic above does not cover
  // (more than one variable, or operators below this one); null otherwise.
  std::unique_ptr<CIntLinear> m_intLinear;
};

class CConditionalNode : public CExprNode {
 public:
  CConditionalNode(ExprNodePtr condition, ExprNodePtr thenBranch, ExprNodePtr elseBranch)
      : m_condition(std::move(condition)),
        m_then(std::move(thenBranch)),
        m_else(std::move(elseBranch)) {
    NoteOperand(m_condition);
    NoteOperand(m_then);
    NoteOperand(m_else);
  }
  std::string ToString() const override;
  CScriptType Resolve(CEvalContext& context) override;
  bool IsConstant() const override { return false; }
  bool HasSideEffects(CEvalContext& context) override;
  CExprValue Evaluate(CEvalContext& context) override;
  const CVariant& EvaluateValue(CEvalContext& context, CVariant& scratch) override;
  int GetNodeClass() const override { return kConditionalNodeClass; }

 private:
  // The branch the condition selects.
  CExprNode& SelectBranch(CEvalContext& context, CVariant& scratch) const;

  ExprNodePtr m_condition;
  ExprNodePtr m_then;
  ExprNodePtr m_else;
};

// ---- The int forms as nodes make them (int_forms.cpp) ----

// The value of a constant node holding a plain int, or null for any other node.
const CVariant* IntConstantOf(const ExprNodePtr& node);
// The value of a constant node holding a plain float, or null for any other node.
const CVariant* FloatConstantOf(const ExprNodePtr& node);
// The float form target = source <operation> constant (an operation of a compound assignment or a
// binary operator: kNone, or a division by 0, makes one that does not apply).
CFloatUpdate MakeFloatUpdate(const CVariableNode& target, const CVariableNode& source,
                             EIntUpdate operation, bool divides, const CVariant& constant);
// The int form of variable <form> right, for a variable operand and an int right operand.
CIntArithmetic MakeIntArithmetic(const CVariableNode& variable, EIntUpdate form, int32_t right);
// The operand's value as a sum: a variable, an int constant, or a binary node of that shape.
bool IntLinearOf(const ExprNodePtr& node, CIntLinear& out);
// left becomes left <combination> right; false when the result is no sum (a product of two sums
// with variables, or more terms than a sum holds).
bool CombineIntLinear(CIntLinear& left, CIntLinear right, EIntUpdate combination);
