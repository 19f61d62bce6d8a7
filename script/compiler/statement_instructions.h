#pragma once
// The instructions the statement compilers append: flow instructions that act on the running
// script thread (jump, return, wait, label), the placeholders of "break" and "continue", and the
// statement instructions that run against the scope's execution context (conditional jump,
// switch, expression, call, far call, computed wait, value return, quit, finish, ready). The
// three that change the position also have a form for the synchronous interpreter, which runs a
// function to its end inside an expression and keeps the position itself.
//
// Run-time failures are fatal: an "Internal Error" box (a "Sintax Error" box for the
// conditional jump of a function) with the instruction's source-file id and line.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "script/compiler/code_block.h"
#include "script/compiler/instruction.h"
#include "script/compiler/script_thread.h"
#include "script/values/command_template.h"
#include "script/values/eval_context.h"
#include "script/values/expression.h"
#include "script/values/variant.h"

// Gives an instruction class its copy (of every field) and its kind id.
template <class Derived, int Kind, class Base>
class CInstructionKind : public Base {
 public:
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  int GetKind() const override { return Kind; }
};

// ---- Flow instructions (category 25): they act on the running script's thread ----

template <class Derived, int Kind>
using CFlowKind = CInstructionKind<Derived, Kind, CFlowInstruction>;

// Relative (from the position after the jump) or absolute.
class CJumpInstruction : public CFlowKind<CJumpInstruction, kKindJump> {
 public:
  CJumpInstruction(int offset, bool relative) : m_offset(offset), m_relative(relative) {}
  EQuietForm GetQuietForm() const override { return EQuietForm::kJump; }
  using CFlowInstruction::Execute;
  void Execute(CScriptThread& thread) const override {
    if (m_relative) {
      thread.JumpRelative(m_offset);
    } else {
      thread.JumpAbsolute(m_offset);
    }
  }
  // The synchronous interpreter's form, on a position of its own (a full int).
  void Apply(int& position) const { position = m_relative ? position + m_offset : m_offset; }
  // The quiet form: where the jump leads a thread's frame from its position.
  uint16_t TargetFrom(uint16_t position) const {
    return m_relative ? CScriptFrame::RelativeTarget(position, m_offset)
                      : CScriptFrame::AbsoluteTarget(m_offset);
  }

  int GetOffset() const { return m_offset; }
  bool IsRelative() const { return m_relative; }

 private:
  int m_offset;
  bool m_relative;
};

// Leaves the routine: its caller resumes, or the thread stops.
class CReturnInstruction : public CFlowKind<CReturnInstruction, kKindReturn> {
 public:
  using CFlowInstruction::Execute;
  void Execute(CScriptThread& thread) const override;
};

// Holds the thread for a constant number of milliseconds of script time. A negative time is a
// fatal "Script Error" naming the value.
class CWaitTimeInstruction : public CFlowKind<CWaitTimeInstruction, kKindWaitTime> {
 public:
  explicit CWaitTimeInstruction(int milliseconds) : m_milliseconds(milliseconds) {}
  using CFlowInstruction::Execute;
  void Execute(CScriptThread& thread) const override;
  int GetMilliseconds() const { return m_milliseconds; }

 private:
  int m_milliseconds;
};

// A named point of a motion; running it does nothing.
class CLabelInstruction : public CFlowKind<CLabelInstruction, kKindLabel> {
 public:
  explicit CLabelInstruction(const std::string& label) : m_label(label) {}
  using CFlowInstruction::Execute;
  void Execute(CScriptThread&) const override {}
  const std::string& GetLabel() const { return m_label; }

 private:
  std::string m_label;
};

// ---- The placeholder of "break" and "continue" ----

// "break", "continue" or "pop": replaced by the enclosing loop (or refused by a switch or
// select) before the routine is complete; never run.
class CLoopMarker : public CInstructionRoot {
 public:
  explicit CLoopMarker(const std::string& text) : m_text(text) {}
  std::unique_ptr<CInstructionRoot> Clone() const override {
    return std::make_unique<CLoopMarker>(*this);
  }
  int GetCategory() const override { return kCategoryLoopMarker; }
  int GetKind() const override { return kKindLoopMarker; }
  void Serialize(CSerialStream&) override {}
  const std::string& GetText() const { return m_text; }

 private:
  std::string m_text;
};

// ---- Statement instructions (category 24): they run against the execution context ----

// Base of the statement instructions of this file: nothing on file.
class CStatementInstruction : public CInstruction {
 public:
  void Serialize(CSerialStream&) override {}
};

template <class Derived, int Kind>
using CStatementKind = CInstructionKind<Derived, Kind, CStatementInstruction>;

// When the bool condition is false, skips that many instructions after itself.
class CConditionalJumpInstruction
    : public CStatementKind<CConditionalJumpInstruction, kKindConditionalJump> {
 public:
  CConditionalJumpInstruction(const CExpression& condition, int skip);
  EQuietForm GetQuietForm() const override;
  void Execute(CExecutionContext& context) const override;
  // The int test's answer in the evaluation context: kUndecided for a condition of another
  // shape, or one the test leaves to the general evaluation. With a memo (CLocalsMemo),
  // the local variables are searched through it.
  template <typename... Memo>
  ETruth TestInt(CEvalContext& evaluation, Memo&... memo) const {
    return m_intTest.Applies() ? m_intTest.Test(evaluation, memo...) : ETruth::kUndecided;
  }
  // The synchronous interpreter's form, on the condition's value evaluated by the caller: the
  // same test, the skip added to position.
  void ApplySynchronous(const CVariant& value, int& position) const;

  const CExpression& GetCondition() const { return m_condition; }
  int GetSkip() const { return m_skip; }

 private:
  CExpression m_condition;
  int m_skip;
  CIntTest m_intTest;  // the condition's
};

// A case of a switch: its value and where its body begins, counted from after the switch.
struct CSwitchCase {
  CVariant value;
  int offset;
};

// Jumps to the first case whose value is identical to the selector's (same type and value, no
// conversion), or else to the default offset.
class CSwitchInstruction : public CStatementKind<CSwitchInstruction, kKindSwitch> {
 public:
  explicit CSwitchInstruction(const CExpression& selector) : m_selector(selector) {}
  void Execute(CExecutionContext& context) const override;
  void ApplySynchronous(CExecutionContext& context, int& position) const;

  void AddCase(const CVariant& value, int offset) { m_cases.push_back(CSwitchCase{value, offset}); }
  void SetDefault(int offset) { m_defaultOffset = offset; }
  const std::vector<CSwitchCase>& GetCases() const { return m_cases; }
  int GetDefault() const { return m_defaultOffset; }

 private:
  // The offset the selector's value leads to (lines: no thread, value without kind).
  int SelectOffset(CExecutionContext& context, int noThreadLine, int noValueLine) const;

  CExpression m_selector;
  std::vector<CSwitchCase> m_cases;
  int m_defaultOffset = -1;
};

// Evaluates the expression for its effect; the value is dropped.
class CExpressionInstruction : public CStatementKind<CExpressionInstruction, kKindExpression> {
 public:
  explicit CExpressionInstruction(const CExpression& expression);
  EQuietForm GetQuietForm() const override;
  void Execute(CExecutionContext& context) const override;
  // Execute of the quiet form, for an owner that hands over the evaluation context of its
  // current level of evaluations and the memo of its local variables for the run of quiet
  // entries: an expression of a statement form's shape (an int update, an int assignment of a
  // combination or a sum, a float update or formula, a copy of a variable) runs at once, any other as Execute runs it. Inlined into the
  // loop of quiet entries.
  [[gnu::always_inline]] void ExecuteQuiet(CExecutionContext& context, CEvalContext& evaluation,
                                           CLocalsMemo& locals) const {
    switch (m_statementForm) {
      case EStatementForm::kIntUpdate:
        if (m_intUpdate.Run(evaluation, locals)) return;
        break;
      case EStatementForm::kIntAssign:
        if (m_intAssign.Apply(evaluation, locals) != nullptr) return;
        break;
      case EStatementForm::kIntSum:
        if (m_intSum.Apply(evaluation, locals) != nullptr) return;
        break;
      case EStatementForm::kFloatUpdate:
        if (m_floatUpdate.Apply(evaluation, locals)) return;
        break;
      case EStatementForm::kFloatFormula:
        if (m_floatFormula.Apply(evaluation, locals)) return;
        break;
      case EStatementForm::kCopy:
        if (m_copy.Apply(evaluation)) return;
        break;
      case EStatementForm::kNone: break;
    }
    Execute(context);
  }
  const CExpression& GetExpression() const { return m_expression; }

  // Makes this step of a for loop stand for itself, the jump back that follows it and the
  // loop's test that the jump lands on, when the step is an int update of the variable that the
  // test (of the int test's shape) compares: the quiet form kLoopStep then runs the three at
  // once. bodyDelta and exitDelta lead from the position after this entry to the loop's body and
  // to its exit. Called before the instruction joins a block; otherwise nothing changes.
  void FuseLoopTest(const CIntTest& test, int bodyDelta, int exitDelta);
  // The fused form in the evaluation context: true, with the delta to add to the position after
  // this entry, once the step and the test have run as the three entries would have; false,
  // with nothing changed, when the variable holds no plain int (the step then runs as Execute
  // runs it, and the jump and the test as entries of their own). With a memo
  // (CLocalsMemo), the local variables are searched through it.
  template <typename... Memo>
  bool RunLoopStep(CEvalContext& evaluation, int& delta, Memo&... memo) const {
    const CVariant* value = m_intUpdate.Apply(evaluation, memo...);
    if (value == nullptr) return false;
    delta = m_loopTest.Passes(value->GetInt()) ? m_bodyDelta : m_exitDelta;
    return true;
  }
  // The entries a fused step stands for.
  static constexpr int kFusedEntries = 3;

  // Makes a fused step (FuseLoopTest) stand for the loop's body too, when the body is the count
  // entries of block from first, and each is a statement form in its quiet form (an int update
  // or assignment of a combination or a sum, a float update or formula, a copy of one variable into another) (at most
  // kMaxFusedBody; none at all also fuses). Otherwise nothing changes.
  static constexpr int kMaxFusedBody = 16;
  void FuseLoopBody(const CCodeBlock& block, int first, int count);
  // The fused form in a run of quiet entries, its local variables searched through memo: the
  // step and the test as RunLoopStep runs them; then, while the loop goes on, with its body fused
  // and every variable of the body and the step a local the memo holds, whole passes (the body,
  // then the step and the test) as long as the entries they stand for stay within passesLeft.
  // Answers the entries it stood for, with the delta from the position after this entry to the
  // entry next (the body's first or the exit); 0, nothing changed, when the step's variable holds
  // no plain int.
  [[gnu::always_inline]] int RunLoop(CEvalContext& evaluation, int& delta, CLocalsMemo& memo,
                                     int passesLeft) const {
    if (!RunLoopStep(evaluation, delta, memo)) return 0;
    // The body lies before the step, the exit after it.
    if (m_loopBody == nullptr || delta == m_exitDelta || memo.WasRefused(this))
      return kFusedEntries;
    return kFusedEntries + RunFusedPasses(memo, passesLeft - kFusedEntries, delta);
  }

 private:
  // The whole passes of RunLoop, after a step whose test passed: the entries they stood for
  // (none when a variable is not a local the memo holds, which the memo then notes as refused
  // under this instruction, or when passesLeft is short of a pass), delta set to the exit once the
  // test fails.
  [[gnu::noinline]] int RunFusedPasses(CLocalsMemo& memo, int passesLeft, int& delta) const;

  // Which of the statement forms below the expression has, if any.
  enum class EStatementForm : uint8_t {
    kNone,
    kIntUpdate,
    kIntAssign,
    kIntSum,
    kFloatUpdate,
    kFloatFormula,
    kCopy
  };

  CExpression m_expression;
  CIntUpdate m_intUpdate;        // the expression's
  CIntAssign m_intAssign;        // the expression's
  CIntSumAssign m_intSum;        // the expression's
  CFloatUpdate m_floatUpdate;    // the expression's
  CFloatFormula m_floatFormula;  // the expression's
  CVariableCopy m_copy;          // the expression's
  EStatementForm m_statementForm = EStatementForm::kNone;
  // The loop's test once fused (it applies then), and where it leads.
  CIntTest m_loopTest;
  int m_bodyDelta = 0;
  int m_exitDelta = 0;
  // A statement of a fused body: an int update as the assignment of its variable, an int
  // assignment of a combination or a sum, a float update or formula, or a copy of one variable into another.
  struct CFusedStatement {
    // kIntAssign, kIntSum, kFloatUpdate, kFloatFormula or kCopy
    EStatementForm form = EStatementForm::kNone;
    CIntAssign intAssign;
    CIntSumAssign intSum;
    CFloatUpdate floatUpdate;
    CFloatFormula floatFormula;
    CIntAssign::CVariableRef target;  // the statement's target and first operand, whatever its form
    CIntAssign::CVariableRef source;
  };
  // The body's statements once fused (null while not), with their expressions, which keep the
  // trees the forms' names belong to. Shared by the instruction's copies.
  struct CFusedBody {
    std::vector<CFusedStatement> statements;
    std::vector<CExpression> expressions;
  };
  std::shared_ptr<const CFusedBody> m_loopBody;
};

// Starts a routine of the running script file with the call's arguments, evaluated now; the
// current routine resumes after it.
class CCallInstruction : public CStatementKind<CCallInstruction, kKindCall> {
 public:
  explicit CCallInstruction(const CCommandTemplate& call) : m_call(call) {}
  void Execute(CExecutionContext& context) const override;
  const CCommandTemplate& GetCall() const { return m_call; }

 private:
  CCommandTemplate m_call;
};

// The same with a routine of another script file.
class CFarCallInstruction : public CStatementKind<CFarCallInstruction, kKindFarCall> {
 public:
  CFarCallInstruction(const CCommandTemplate& call, const CFilePath& file)
      : m_call(call), m_file(file) {}
  void Execute(CExecutionContext& context) const override;
  const CCommandTemplate& GetCall() const { return m_call; }
  const CFilePath& GetFile() const { return m_file; }

 private:
  CCommandTemplate m_call;
  CFilePath m_file;
};

// Holds the thread for the int the expression gives, in milliseconds. A negative time is a
// fatal "Script Error" naming the value.
class CWaitExpressionInstruction
    : public CStatementKind<CWaitExpressionInstruction, kKindWaitExpression> {
 public:
  explicit CWaitExpressionInstruction(const CExpression& time) : m_time(time) {}
  void Execute(CExecutionContext& context) const override;
  const CExpression& GetTime() const { return m_time; }

 private:
  CExpression m_time;
};

// A function's result. Only the synchronous interpreter reads it; running it does nothing.
class CReturnValueInstruction : public CStatementKind<CReturnValueInstruction, kKindReturnValue> {
 public:
  explicit CReturnValueInstruction(const CExpression& value) : m_value(value) {}
  void Execute(CExecutionContext&) const override {}
  const CExpression& GetValue() const { return m_value; }

 private:
  CExpression m_value;
};

// Ends the frame's slice and asks the application to stop after the frame.
class CQuitInstruction : public CStatementKind<CQuitInstruction, kKindQuit> {
 public:
  void Execute(CExecutionContext& context) const override;
};

// Ends the script's work for this frame so the screen is drawn (the command Draw); the next
// frame then counts 17 ms. While a sound drives the frame clock it does nothing.
class CDrawInstruction : public CStatementKind<CDrawInstruction, kKindDraw> {
 public:
  void Execute(CExecutionContext& context) const override;
};

// Ends the frame's slice and the scope's script.
class CFinishInstruction : public CStatementKind<CFinishInstruction, kKindFinish> {
 public:
  void Execute(CExecutionContext& context) const override;
};

// Begins the scope's ready state with the int the expression gives, in milliseconds.
class CReadyBeginInstruction : public CStatementKind<CReadyBeginInstruction, kKindReadyBegin> {
 public:
  explicit CReadyBeginInstruction(const CExpression& time) : m_time(time) {}
  void Execute(CExecutionContext& context) const override;
  const CExpression& GetTime() const { return m_time; }

 private:
  CExpression m_time;
};

class CReadyEndInstruction : public CStatementKind<CReadyEndInstruction, kKindReadyEnd> {
 public:
  void Execute(CExecutionContext& context) const override;
};

// Runs quiet entries (CCodeBlockEntry::IsQuiet) by their forms in one owner's context, with the
// evaluation context of its current level of evaluations, on its thread's current frame
// (CScriptThread::RunQuietEntries). Made for one run of quiet entries: their trees call nothing,
// so no level of evaluations begins or ends meanwhile, and they declare nothing and open or
// close no block, so the fast forms search the local variables through one memo for the run:
// the owner's, over the evaluation context's local variables, kept from run to run while their
// stack keeps its shape (refreshed here).
struct CQuietEntryRunner {
  CQuietEntryRunner(CExecutionContext& context, CEvalContext& evaluation, CLocalsMemo& locals)
      : context(context), evaluation(evaluation), locals(locals) {
    locals.Refresh();
  }

  CExecutionContext& context;
  CEvalContext& evaluation;
  CLocalsMemo& locals;

  // Runs the entry on the thread's current frame, whose position is position (the frame holds the
  // same): a jump moves position alone, a general run that jumps moves the frame's and position
  // follows. Answers how many entries the entry stood for (a fused loop step, three, or whole
  // passes of its loop besides), at most passesLeft unless it stood for one step. Inlined into
  // the loop of quiet entries, which it is nearly all of.
  [[gnu::always_inline]] int Run(const CCodeBlockEntry& entry, CScriptFrame& frame,
                                 uint16_t& position, int passesLeft) {
    const CInstructionRoot* instruction = entry.GetInstruction();
    const EQuietForm form = entry.GetQuietForm();
    // The loop step first: a for loop runs it on every pass.
    if (form == EQuietForm::kLoopStep) {
      const auto* step = static_cast<const CExpressionInstruction*>(instruction);
      int delta = 0;
      if (const int ran = step->RunLoop(evaluation, delta, locals, passesLeft)) {
        position = CScriptFrame::RelativeTarget(position, delta);
        return ran;
      }
      step->Execute(context);
      return 1;
    }
    switch (form) {
      case EQuietForm::kJump:
        position = static_cast<const CJumpInstruction*>(instruction)->TargetFrom(position);
        return 1;
      case EQuietForm::kConditionalJump: {
        // A condition of the int test's shape is tested at once, any other runs as Execute runs
        // it, on the frame.
        const auto* jump = static_cast<const CConditionalJumpInstruction*>(instruction);
        const ETruth truth = jump->TestInt(evaluation, locals);
        if (truth == ETruth::kFalse) {
          position = CScriptFrame::RelativeTarget(position, jump->GetSkip());
        } else if (truth == ETruth::kUndecided) {
          jump->Execute(context);
          position = frame.position;
        }
        return 1;
      }
      case EQuietForm::kExpression:
        static_cast<const CExpressionInstruction*>(instruction)
            ->ExecuteQuiet(context, evaluation, locals);
        return 1;
      case EQuietForm::kLoopStep:        // run above
      case EQuietForm::kNone: return 1;  // never handed to a runner
    }
    return 1;
  }
};

// How "quit" reaches the application: the program installs a hook that asks its window
// application to stop after the current frame (tests install a recorder). Returns the hook
// installed before; without one, "quit" only ends the frame's slice.
using CStopRequestHook = std::function<void()>;
CStopRequestHook SetStopRequestHook(CStopRequestHook hook);
