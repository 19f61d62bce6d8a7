/*
 * Carries out script statements at run time: each evaluates its expression through the execution
 * context, checks the kind of the result, and then moves the thread, holds it or hands the work to
 * the context. Conditional jumps and switches share their checks between the thread form and the
 * synchronous form, which adds to a position the caller keeps. Expression statements are sorted
 * into fast forms when constructed. For a loop step, FuseLoopTest must come before FuseLoopBody,
 * since the body is fused only onto a step that already has its test; RunFusedPasses then runs
 * whole passes on variables looked up once. The stop request hook is the one piece of state shared
 * by the whole program.
 */
#include "script/compiler/statement_instructions.h"

#include "script/compiler/script_thread.h"
#include "script/values/command_value.h"
#include "script/values/expression_nodes.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

// Source-file ids of the instructions' run-time errors, and their lines.
constexpr int kFlowFileId = 20275;
// The conditional jump reports a missing thread with this pair too, not with its own file id.
constexpr int kLineFlowWithoutThread = 19;
constexpr int kConditionFileId = 20279;
constexpr int kLineConditionNoValue = 23;
constexpr int kLineConditionValueNotBool = 24;
constexpr int kLineSynchronousConditionNoValue = 36;
constexpr int kLineSynchronousConditionNotBool = 37;
constexpr int kExpressionFileId = 20289;
constexpr int kLineExpressionNoValue = 21;
constexpr int kSwitchFileId = 20317;
constexpr int kLineSwitchWithoutThread = 24;
constexpr int kLineSwitchNoValue = 27;
constexpr int kLineSynchronousSwitchWithoutThread = 53;
constexpr int kLineSynchronousSwitchNoValue = 56;
constexpr int kWaitFileId = 20339;
constexpr int kLineWaitWithoutThread = 24;
constexpr int kLineWaitNoValue = 27;
constexpr int kLineWaitNotInt = 29;
constexpr int kLineWaitNegative = 31;
constexpr int kLineConstantWaitNegative = 47;
constexpr int kReadyFileId = 20261;
constexpr int kLineReadyNotInt = 22;

// The static inside the function is built on first use, so a hook can be installed during another
// file's static initialization. It starts empty, which the quit instruction tests for.
CStopRequestHook& StopRequestHook() {
  static CStopRequestHook hook;
  return hook;
}

// A wait may only hold the script, never give time back: a negative time is the script's fault,
// reported with the value, before the thread's own guard would report it as an internal error.
void AddScriptWait(CScriptThread& thread, int milliseconds, int line) {
  // Zero passes and adds a wait of 0. The line tells a constant wait from a computed one in the
  // report.
  if (milliseconds < 0) RaiseScriptError(kWaitFileId, line, "wait " + std::to_string(milliseconds));
  thread.AddWait(milliseconds);
}

// The condition's value: kind 0 and kinds other than bool are refused with the caller's boxes.
template <class Refuse>
bool CheckCondition(const CVariant& value, int noValueLine, int notBoolLine, Refuse&& refuse) {
  // The unknown kind is tested first so that it gets its own line; it would fail the bool test as
  // well. The code relies on refuse not returning: if it did, GetBool would be read from a value
  // that is no bool.
  if (value.GetKind() == kKindUnknown) refuse(noValueLine);
  if (value.GetKind() != kKindBool) refuse(notBoolLine);
  return value.GetBool();
}

// The same for the value the context evaluates the condition to.
template <class Refuse>
bool EvaluateCondition(CExecutionContext& context, const CExpression& condition, int noValueLine,
                       int notBoolLine, Refuse&& refuse) {
  return CheckCondition(context.EvaluateValue(condition), noValueLine, notBoolLine, refuse);
}

// The attribute lets callers use a pointer or value straight after the check that calls this, with
// no return of their own.
[[noreturn]] void RaiseInternal(int fileId, int line) { RaiseScriptInternalError(fileId, line); }

// A fused loop's copy of a string local into another: assignment's result, in the cheaper store
// where the types allow it. Out of line: the passes of the other forms would carry its set-up.
[[gnu::noinline]] void CopyString(const CVariant& from, CVariant& to) {
  if (!to.AssignSameType(from)) to = from;
}

// The quiet form of an instruction that evaluates the expression: a tree that calls nothing.
EQuietForm QuietFormIf(const CExpression& expression, EQuietForm form) {
  // An expression without a root has no quiet form, so its entry is left to Execute.
  const CExprNode* root = expression.GetRoot();
  return root != nullptr && !root->MayCall() ? form : EQuietForm::kNone;
}

// A default-made test stands for "not this shape": its Applies() is false, and TestInt then
// answers kUndecided. The two helpers below follow the same pattern for a missing root.
CIntTest IntTestOf(const CExpression& expression) {
  return expression.GetRoot() != nullptr ? expression.GetRoot()->GetIntTest() : CIntTest();
}

CIntUpdate IntUpdateOf(const CExpression& expression) {
  return expression.GetRoot() != nullptr ? expression.GetRoot()->GetIntUpdate() : CIntUpdate();
}

CIntAssign IntAssignOf(const CExpression& expression) {
  return expression.GetRoot() != nullptr ? expression.GetRoot()->GetIntAssign() : CIntAssign();
}

}  // namespace

CStopRequestHook SetStopRequestHook(CStopRequestHook hook) {
  // After the swap the parameter holds the former hook, so returning it lets the caller put it
  // back later.
  std::swap(StopRequestHook(), hook);
  return hook;
}

// ---- Flow instructions ----

void CFlowInstruction::Execute(CExecutionContext& context) const {
  // Bridges the context form to the thread form, so the flow instructions only implement the
  // latter and can rely on a thread being there.
  CScriptThread* thread = context.GetScriptThread();
  if (thread == nullptr) RaiseInternal(kFlowFileId, kLineFlowWithoutThread);
  Execute(*thread);
}

void CReturnInstruction::Execute(CScriptThread& thread) const { thread.Return(); }

void CWaitTimeInstruction::Execute(CScriptThread& thread) const {
  // The constant is checked each time the wait runs, not when the instruction is made, so a
  // negative wait that is never reached raises nothing.
  AddScriptWait(thread, m_milliseconds, kLineConstantWaitNegative);
}

// ---- Statement instructions ----

void CConditionalJumpInstruction::Execute(CExecutionContext& context) const {
  // The condition is evaluated before the thread is asked for, so its errors come first, and a
  // condition that holds needs no thread at all.
  const bool value =
      EvaluateCondition(context, m_condition, kLineConditionNoValue, kLineConditionValueNotBool,
                        [](int line) { RaiseInternal(kConditionFileId, line); });
  if (!value) {
    CScriptThread* thread = context.GetScriptThread();
    if (thread == nullptr) RaiseInternal(kFlowFileId, kLineFlowWithoutThread);
    // The skip counts from the position after this entry: a jump at 5 with a skip of 3 continues
    // at 9.
    thread->JumpRelative(m_skip);
  }
}

// The int test is taken from the tree once, here, so that TestInt need not inspect the condition
// on each run. m_condition keeps the tree that the test was taken from.
CConditionalJumpInstruction::CConditionalJumpInstruction(const CExpression& condition, int skip)
    : m_condition(condition), m_skip(skip), m_intTest(IntTestOf(condition)) {}

EQuietForm CConditionalJumpInstruction::GetQuietForm() const {
  return QuietFormIf(m_condition, EQuietForm::kConditionalJump);
}

// Position must already stand after the jump, as the skip counts from there. Unlike Execute, a bad
// value raises the syntax error box.
void CConditionalJumpInstruction::ApplySynchronous(const CVariant& value, int& position) const {
  const bool holds =
      CheckCondition(value, kLineSynchronousConditionNoValue, kLineSynchronousConditionNotBool,
                     [](int line) { RaiseScriptSyntaxError(kConditionFileId, line); });
  if (!holds) position += m_skip;
}

// Searches the cases in the order they were added, and the first match wins. With cases 1 at
// offset 0, 2 at offset 4 and 2 again at offset 9, a selector of 2 gives 4. The line numbers are
// parameters because both forms share the search but report their own lines.
int CSwitchInstruction::SelectOffset(CExecutionContext& context, int noThreadLine,
                                     int noValueLine) const {
  if (context.GetScriptThread() == nullptr) RaiseInternal(kSwitchFileId, noThreadLine);
  const CVariant& value = context.EvaluateValue(m_selector);
  if (value.GetKind() == kKindUnknown) RaiseInternal(kSwitchFileId, noValueLine);
  for (const CSwitchCase& entry : m_cases) {
    // No conversion takes place: an int 1 does not match a case of float 1.0.
    if (AreVariantsIdentical(entry.value, value)) return entry.offset;
  }
  return m_defaultOffset;
}

void CSwitchInstruction::Execute(CExecutionContext& context) const {
  const int offset = SelectOffset(context, kLineSwitchWithoutThread, kLineSwitchNoValue);
  // The thread can be used without a test here because SelectOffset has already refused a missing
  // one.
  context.GetScriptThread()->JumpRelative(offset);
}

// A thread is still required, through SelectOffset, although only the caller's position changes.
void CSwitchInstruction::ApplySynchronous(CExecutionContext& context, int& position) const {
  position +=
      SelectOffset(context, kLineSynchronousSwitchWithoutThread, kLineSynchronousSwitchNoValue);
}

// The value is dropped, but there must be one: an expression that yields the unknown kind is an
// internal error.
void CExpressionInstruction::Execute(CExecutionContext& context) const {
  if (context.EvaluateValue(m_expression).GetKind() == kKindUnknown) {
    RaiseInternal(kExpressionFileId, kLineExpressionNoValue);
  }
}

CExpressionInstruction::CExpressionInstruction(const CExpression& expression)
    : m_expression(expression),
      m_intUpdate(IntUpdateOf(expression)),
      m_intAssign(IntAssignOf(expression)) {
  const CExprNode* root = expression.GetRoot();
  // Without a tree the form stays kNone, and ExecuteQuiet goes straight to Execute.
  if (root == nullptr) return;
  m_floatUpdate = root->GetFloatUpdate();
  m_floatFormula = root->GetFloatFormula();
  m_copy = root->GetVariableCopy();
  m_intSum = root->GetIntSumAssign();
  // A step serves an int and a float variable alike, and a tree of arithmetic over variables
  // ints and floats alike: the resolved type chooses which form runs.
  const bool isFloat = expression.GetResultType().IsKind(kKindFloat);
  // The float forms come first, but only for a float result. For a step of one variable both
  // m_floatUpdate and m_intUpdate may apply: a float result picks kFloatUpdate here, and any other
  // falls through to kIntUpdate below.
  if (m_floatUpdate.Applies() && isFloat) {
    m_statementForm = EStatementForm::kFloatUpdate;
  } else if (m_floatFormula.Applies() && isFloat) {
    m_statementForm = EStatementForm::kFloatFormula;
  } else if (m_intUpdate.Applies()) {
    m_statementForm = EStatementForm::kIntUpdate;
  } else if (m_intAssign.Applies()) {
    m_statementForm = EStatementForm::kIntAssign;
  } else if (m_intSum.Applies()) {
    m_statementForm = EStatementForm::kIntSum;
  } else if (m_floatUpdate.Applies()) {
    // Reached when the result type is not float and no int form fits. If the form cannot run on
    // what the variable holds, its Apply answers false and ExecuteQuiet falls back to Execute.
    m_statementForm = EStatementForm::kFloatUpdate;
  } else if (m_copy.Applies()) {
    m_statementForm = EStatementForm::kCopy;
  }
}

// Fusing alone is not enough: a step whose tree may call something stays kNone even with a loop
// test, because a quiet run must not start a call.
EQuietForm CExpressionInstruction::GetQuietForm() const {
  const EQuietForm form = QuietFormIf(m_expression, EQuietForm::kExpression);
  return form == EQuietForm::kExpression && m_loopTest.Applies() ? EQuietForm::kLoopStep : form;
}

void CExpressionInstruction::FuseLoopTest(const CIntTest& test, int bodyDelta, int exitDelta) {
  // The step and the test must be on the same variable, since RunLoopStep tests the very value the
  // step has just stored. Otherwise the entry keeps its plain form and the loop runs as separate
  // entries.
  if (!test.Applies() || !m_intUpdate.Applies() || test.symbol != m_intUpdate.symbol) return;
  m_loopTest = test;
  m_bodyDelta = bodyDelta;
  m_exitDelta = exitDelta;
}

void CExpressionInstruction::FuseLoopBody(const CCodeBlock& block, int first, int count) {
  // The body is gathered in a local object and published only at the end, so each early return
  // leaves the step with its test fused and its body not.
  if (!m_loopTest.Applies() || count > kMaxFusedBody) return;
  auto fused = std::make_shared<CFusedBody>();
  for (int position = first; position < first + count; ++position) {
    const CCodeBlockEntry& entry = block.GetEntry(position);
    // Jumps have other quiet forms, and an inner loop's fused step answers kLoopStep, so a body
    // with branches or loops is not fused. The kind check is what makes the cast below valid.
    if (entry.GetQuietForm() != EQuietForm::kExpression || entry.GetKind() != kKindExpression)
      return;
    const auto* statement = static_cast<const CExpressionInstruction*>(entry.GetInstruction());
    CFusedStatement fusedStatement;
    fusedStatement.form = statement->m_statementForm;
    switch (statement->m_statementForm) {
      case EStatementForm::kIntUpdate:
        // An int update is stored as an assignment to its own variable, so that a body of updates
        // and assignments needs just one int step and can take the ints-only path in
        // RunFusedPasses.
        fusedStatement.form = EStatementForm::kIntAssign;
        fusedStatement.intAssign = CIntAssign::Of(statement->m_intUpdate);
        break;
      case EStatementForm::kIntAssign: fusedStatement.intAssign = statement->m_intAssign; break;
      case EStatementForm::kIntSum:
        fusedStatement.intSum = statement->m_intSum;
        fusedStatement.target = fusedStatement.intSum.target;
        // A sum's operands are its terms, found separately. Naming the target as source too lets
        // the common lookup of both variables succeed without a special case; the float formula
        // does the same.
        fusedStatement.source = fusedStatement.target;
        break;
      case EStatementForm::kFloatUpdate:
        fusedStatement.floatUpdate = statement->m_floatUpdate;
        fusedStatement.target = fusedStatement.floatUpdate.target;
        fusedStatement.source = fusedStatement.floatUpdate.source;
        break;
      case EStatementForm::kFloatFormula:
        fusedStatement.floatFormula = statement->m_floatFormula;
        fusedStatement.target = fusedStatement.floatFormula.target;
        fusedStatement.source = fusedStatement.target;
        break;
      case EStatementForm::kCopy:
        fusedStatement.target = statement->m_copy.target;
        fusedStatement.source = statement->m_copy.source;
        break;
      case EStatementForm::kNone: return;
    }
    // Serves both int cases above, as an update has become an assignment by now.
    if (fusedStatement.form == EStatementForm::kIntAssign) {
      fusedStatement.target = fusedStatement.intAssign.target;
      fusedStatement.source = {fusedStatement.intAssign.source.symbol,
                               fusedStatement.intAssign.source.name};
    }
    fused->statements.push_back(fusedStatement);
    fused->expressions.push_back(statement->m_expression);
  }
  // An empty body is stored too, as an object without statements: non-null means fused, and a pass
  // is then just the step, the jump and the test.
  m_loopBody = std::move(fused);
}

// Looks up all variables first, then runs passes through the pointers found. Nothing is written
// before the last lookup succeeds, so a refusal leaves the script's state untouched and the
// entries can run one by one.
int CExpressionInstruction::RunFusedPasses(CLocalsMemo& memo, int passesLeft, int& delta) const {
  // A pass stands for the body's entries, then the step, the jump back and the test. Each runs
  // only when it fits before the next endless-loop question, which thus comes where the entries
  // one by one would have brought it.
  const std::vector<CFusedStatement>& statements = m_loopBody->statements;
  const int body = static_cast<int>(statements.size());
  // With a body of 2 statements a pass counts 5 entries. If passesLeft is 12, two passes run and
  // 10 is returned; the 2 entries left are too few for a third.
  const int perPass = body + kFusedEntries;
  // Delta still leads to the body's first entry, as RunLoopStep set it, so the run goes on from
  // there. This is not noted as a refusal, because a later run may have room.
  if (passesLeft < perPass) return 0;
  // Every variable is found once: within a run of quiet entries a local the memo holds stays
  // where it is, declared and holding a value of its plain kind, while only the forms and the
  // copies of values of the same type write to it.
  const auto refuse = [this, &memo] {
    // RunLoop asks WasRefused before coming here, so the note spares the next passes a lookup that
    // has just failed.
    memo.NoteRefused(this);
    return 0;
  };
  CVariant* counter = memo.Find(m_intUpdate.symbol);
  if (counter == nullptr) return refuse();
  // Each statement's variables, and what its pass does with them.
  enum class EStep : uint8_t {
    kInt,
    kIntSum,
    kFloat,
    kFloatFormula,
    kCopyInt,
    kCopyFloat,
    kCopyString
  };
  struct CFound {
    CVariant* target;
    const CVariant* left;
    const CVariant* right;  // left again without a second variable
    EStep step;
    // A formula's variable leaves (null for its constants), or a sum's terms' variables.
    const CVariant* leaves[CFloatFormula::kMaxLeaves];
  } found[kMaxFusedBody];
  // Sums and formulas share the leaves array, which is sized for formulas, so a sum's terms must
  // fit in it.
  static_assert(CIntLinear::kMaxTerms <= CFloatFormula::kMaxLeaves);
  for (int index = 0; index < body; ++index) {
    const CFusedStatement& statement = statements[static_cast<size_t>(index)];
    CFound& variables = found[index];
    int targetKind = kKindUnknown;
    int sourceKind = kKindUnknown;
    variables.target = memo.FindKept(statement.target.symbol, targetKind);
    variables.left = memo.FindKept(statement.source.symbol, sourceKind);
    variables.right = variables.left;
    if (variables.target == nullptr || variables.left == nullptr) return refuse();
    switch (statement.form) {
      case EStatementForm::kIntAssign: {
        const CIntAssign& assign = statement.intAssign;
        if (targetKind != kKindInt || sourceKind != kKindInt) return refuse();
        // With a constant right operand, right stays equal to left, so runInt can read both
        // pointers without a test.
        if (assign.right.name != nullptr) variables.right = memo.Find(assign.right.symbol);
        if (variables.right == nullptr) return refuse();
        variables.step = EStep::kInt;
        break;
      }
      case EStatementForm::kIntSum: {
        const CIntLinear& sum = statement.intSum.sum;
        if (targetKind != kKindInt) return refuse();
        for (int term = 0; term < sum.count; ++term) {
          variables.leaves[term] = memo.Find(sum.terms[term].symbol);
          if (variables.leaves[term] == nullptr) return refuse();
        }
        variables.step = EStep::kIntSum;
        break;
      }
      case EStatementForm::kFloatUpdate:
        if (targetKind != kKindFloat || sourceKind != kKindFloat) return refuse();
        variables.step = EStep::kFloat;
        break;
      case EStatementForm::kFloatFormula: {
        const CFloatFormula& formula = statement.floatFormula;
        if (targetKind != kKindFloat) return refuse();
        for (int leaf = 0; leaf < formula.leafCount; ++leaf) {
          const CIntAssign::CVariableRef& variable = formula.leaves[leaf].variable;
          // Null marks a constant. runAny reads a leaf's pointer without testing it, so ValueFor
          // may ask its callback only for leaves that are variables.
          variables.leaves[leaf] = nullptr;
          if (variable.name == nullptr) continue;
          variables.leaves[leaf] = memo.FindOfKind(variable.symbol, kKindFloat);
          if (variables.leaves[leaf] == nullptr) return refuse();
        }
        variables.step = EStep::kFloatFormula;
        break;
      }
      case EStatementForm::kCopy:
        // Both are locals of the same plain kind: the copy's type check passes.
        if (targetKind != sourceKind) return refuse();
        // Any kept kind other than int and float is copied by CopyString.
        variables.step = targetKind == kKindInt     ? EStep::kCopyInt
                         : targetKind == kKindFloat ? EStep::kCopyFloat
                                                    : EStep::kCopyString;
        break;
      default: return refuse();
    }
  }
  // One statement of a pass.
  const auto runInt = [](const CFound& variables, const CFusedStatement& statement) {
    // Both operands are read before the target is written, so a target that is also an operand
    // still gives its old value to the calculation.
    variables.target->ReplaceInt(
        statement.intAssign.ValueFor(variables.left->GetInt(), variables.right->GetInt()));
  };
  const auto runAny = [&runInt](const CFound& variables, const CFusedStatement& statement) {
    switch (variables.step) {
      case EStep::kInt: runInt(variables, statement); break;
      // The terms are gathered first, so a sum may include its own target.
      case EStep::kIntSum: {
        int32_t values[CIntLinear::kMaxTerms];
        for (int term = 0; term < statement.intSum.sum.count; ++term)
          values[term] = variables.leaves[term]->GetInt();
        variables.target->ReplaceInt(statement.intSum.ValueFor(values));
        break;
      }
      case EStep::kFloat:
        variables.target->ReplaceFloat(statement.floatUpdate.ValueFor(variables.left->GetFloat()));
        break;
      case EStep::kFloatFormula:
        variables.target->ReplaceFloat(statement.floatFormula.ValueFor(
            [&variables](int leaf) { return variables.leaves[leaf]->GetFloat(); }));
        break;
      case EStep::kCopyInt: variables.target->ReplaceInt(variables.left->GetInt()); break;
      case EStep::kCopyFloat: variables.target->ReplaceFloat(variables.left->GetFloat()); break;
      case EStep::kCopyString: CopyString(*variables.left, *variables.target); break;
    }
  };
  // The passes, each statement run by runStatement.
  const auto runPasses = [&](auto runStatement) {
    int ran = 0;
    // The check against perPass at the top guarantees room for the first pass, so the room left is
    // tested only after each pass.
    do {
      for (int index = 0; index < body; ++index)
        runStatement(found[index], statements[static_cast<size_t>(index)]);
      // The counter is read afresh through its pointer, so a body statement that writes the loop
      // variable is taken into account. With a step of 1 and a test of below 10, the body runs
      // with 9, the counter becomes 10, the test fails and delta becomes the exit.
      counter->ReplaceInt(m_intUpdate.ValueFor(counter->GetInt()));
      ran += perPass;
      if (!m_loopTest.Passes(counter->GetInt())) {
        delta = m_exitDelta;
        return ran;
      }
    } while (passesLeft - ran >= perPass);
    // The room ran out while the loop still goes on: delta is untouched and leads back to the
    // body.
    return ran;
  };
  // A body of int statements alone (the most common) runs without choosing each statement's step.
  bool intsOnly = true;
  // An empty body counts as ints only, which is harmless as no statement is run.
  for (int index = 0; index < body; ++index)
    intsOnly = intsOnly && found[index].step == EStep::kInt;
  // runPasses is compiled once for each of the two functions, so the ints-only loop contains no
  // switch.
  return intsOnly ? runPasses(runInt) : runPasses(runAny);
}

// The arguments are evaluated into a command of its own before the context moves to the routine,
// so they are worked out in the caller's scope.
void CCallInstruction::Execute(CExecutionContext& context) const {
  CCommandValue command;
  m_call.Evaluate(command, context);
  context.JumpToEntry(command);
}

// The arguments are likewise evaluated before the other file is entered.
void CFarCallInstruction::Execute(CExecutionContext& context) const {
  CCommandValue command;
  m_call.Evaluate(command, context);
  context.CallEntry(m_file, command);
}

// The checks run in order: thread, value, int. A missing thread is therefore reported before the
// expression is evaluated and can have any effect. A float time is refused, not rounded.
void CWaitExpressionInstruction::Execute(CExecutionContext& context) const {
  CScriptThread* thread = context.GetScriptThread();
  if (thread == nullptr) RaiseInternal(kWaitFileId, kLineWaitWithoutThread);
  const CVariant& value = context.EvaluateValue(m_time);
  if (value.GetKind() == kKindUnknown) RaiseInternal(kWaitFileId, kLineWaitNoValue);
  if (value.GetKind() != kKindInt) RaiseInternal(kWaitFileId, kLineWaitNotInt);
  AddScriptWait(*thread, value.GetInt(), kLineWaitNegative);
}

void CQuitInstruction::Execute(CExecutionContext& context) const {
  context.YieldFrame();
  // The hook is tested because calling an empty std::function throws. The frame's slice has been
  // ended by then, with or without a hook.
  if (StopRequestHook()) StopRequestHook()();
}

void CDrawInstruction::Execute(CExecutionContext& context) const { context.YieldFrame(); }

// The slice is ended before the script is stopped.
void CFinishInstruction::Execute(CExecutionContext& context) const {
  context.YieldFrame();
  context.StopScript();
}

void CReadyBeginInstruction::Execute(CExecutionContext& context) const {
  const CVariant value = context.Evaluate(m_time);
  // One line covers both failures: a missing value is not an int either. No range is checked here,
  // so a negative time goes on to BeginReady.
  if (value.GetKind() != kKindInt) RaiseInternal(kReadyFileId, kLineReadyNotInt);
  context.BeginReady(value.GetInt());
}

void CReadyEndInstruction::Execute(CExecutionContext& context) const { context.EndReady(); }
