// The synchronous interpreter: a script function called inside an expression runs from its
// first instruction to its end within the call, on a frame of its own in the caller's variable
// stack, and gives its value back. Also the binding of a command's named values to the
// parameters of the routine a script thread is about to run.

#include <string>
#include <type_traits>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "script/compiler/code_block.h"
#include "script/compiler/scope_instructions.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/command_value.h"
#include "script/values/eval_context.h"
#include "script/values/scope_stack.h"
#include "script/values/script_errors.h"
#include "script/values/script_interfaces.h"

namespace {

// The lines of the binding's errors (under the code block's source-file id).
constexpr int kLineUnknownParameter = 247;
constexpr int kLineParameterType = 253;
constexpr int kLineTooDeep = 270;
constexpr int kLineEndlessLoop = 292;

[[noreturn]] void RefuseCall() { throw CException_Operate(""); }

[[noreturn]] void RaiseBindingError(int line, const CCommandValue& command,
                                    const std::string& parameter) {
  RaiseScriptInternalError(kCodeBlockFileId, line, command.GetName() + ": $" + parameter);
}

}  // namespace

CVariant CCodeBlock::CallSynchronously(CExecutionContext& context,
                                       const std::vector<CVariant>& arguments) const {
  return CallSynchronously(context, std::span<const CVariant>(arguments));
}

CVariant CCodeBlock::CallSynchronously(CExecutionContext& context,
                                       std::span<const CVariant> arguments) const {
  CVariant result;
  RunSynchronously(context, arguments, result);
  return result;
}

CVariant CCodeBlock::CallSynchronously(CExecutionContext& context,
                                       std::span<CVariant> arguments) const {
  CVariant result;
  RunSynchronously(context, arguments, result);
  return result;
}

void CCodeBlock::CallInPlace(CExecutionContext& context, std::span<CVariant> arguments,
                             CVariant& result) const {
  RunSynchronously(context, arguments, result);
}

bool CCodeBlock::CallIntsInPlace(CExecutionContext& context, std::span<const int32_t> arguments,
                                 CVariant& result) const {
  RunSynchronously(context, arguments, result);
  return true;
}

namespace {

// The statements' evaluations of one synchronous run: at a level the context holds for the run
// when it keeps levels, otherwise through EvaluateValue each time.
class CStatementEvaluations {
 public:
  explicit CStatementEvaluations(CExecutionContext& context)
      : m_context(context), m_level(context.HoldEvaluations()) {}
  ~CStatementEvaluations() {
    if (m_level != nullptr) m_context.ReleaseEvaluations();
  }
  CStatementEvaluations(const CStatementEvaluations&) = delete;
  CStatementEvaluations& operator=(const CStatementEvaluations&) = delete;

  // EvaluateValue's value of the expression.
  const CVariant& Evaluate(const CExpression& expression) {
    if (m_level == nullptr) return m_context.EvaluateValue(expression);
    return EvaluateHeld(expression, *m_level->scratch);
  }
  // The context's stack of local variables.
  CScopeStack& GetStack() const {
    return m_level != nullptr ? *m_level->stack : *m_context.GetScopeStack();
  }
  // The evaluation context of the held level, or null when the context keeps no levels.
  CEvalContext* GetHeldContext() const { return m_level != nullptr ? m_level->context : nullptr; }
  // The expression's value stored into out, which is out of the expression's reach: computed
  // there when the level is held, taken over when it lies in a variable of the stack's top frame
  // (which is about to go), copied otherwise.
  [[gnu::always_inline]] void EvaluateInto(const CExpression& expression, CVariant& out,
                                           CScopeStack& stack) {
    const CVariant& value =
        m_level != nullptr ? EvaluateHeld(expression, out) : m_context.EvaluateValue(expression);
    if (&value == &out) return;
    // A plain int without text (what an int variable returned holds) is copied: the value taking
    // it over would give, found at less cost.
    const CScriptType& type = value.GetType();
    if (type.IsKind(kKindInt) && !type.IsAssignable() && value.GetString().empty() &&
        out.GetString().empty()) {
      out.SetInt(value.GetInt());
      return;
    }
    if (CVariant* own = stack.FindTopFrameValue(value)) {
      out.Swap(*own);
    } else {
      CopyVariant(value, out);
    }
  }

 private:
  // The value at the held level, evaluated into scratch.
  const CVariant& EvaluateHeld(const CExpression& expression, CVariant& scratch) {
    const CVariant& value = m_level->context->EvaluateValue(expression, scratch);
    if (value.GetKind() == kKindUnknown)
      RaiseScriptInternalError(m_level->noValueFileId, m_level->noValueLine);
    return value;
  }

  CExecutionContext& m_context;
  // The level held for the run, or null.
  const CHeldEvaluations* m_level;
};

// One level of functions running inside one another in the context, for as long as a call runs.
// A level past CCodeBlock::kMaxCallDepth is refused before anything runs: each level costs native
// stack (the call node, the evaluation, this interpreter), and a recursion without end would
// otherwise end the process without a word.
class CCallLevel {
 public:
  CCallLevel(CExecutionContext& context, const CCodeBlock& block) : m_context(context) {
    if (context.EnterCall() > CCodeBlock::kMaxCallDepth) {
      context.LeaveCall();
      RaiseScriptError(kCodeBlockFileId, kLineTooDeep, block.GetName());
    }
  }
  ~CCallLevel() { m_context.LeaveCall(); }
  CCallLevel(const CCallLevel&) = delete;
  CCallLevel& operator=(const CCallLevel&) = delete;

 private:
  CExecutionContext& m_context;
};

// Whether the block begins as every compiled routine does, with the push of its frame.
bool BeginsWithFramePush(const CCodeBlock& block) {
  if (block.IsEmpty()) return false;
  const CCodeBlockEntry& first = block.GetEntry(0);
  return first.GetKind() == kKindScope &&
         static_cast<const CScopeInstruction*>(first.GetInstruction())->GetOperation() ==
             kScopePushFrame;
}

}  // namespace

template <typename Argument>
[[gnu::always_inline]] inline void CCodeBlock::RunSynchronously(CExecutionContext& context,
                                                                std::span<Argument> arguments,
                                                                CVariant& result) const {
  const size_t parameterCount = m_parameters.size();
  if (arguments.size() != parameterCount) RefuseCall();
  if constexpr (std::is_same_v<Argument, const int32_t>) {
    if (!m_parametersTakePlainInts) RefuseCall();
  } else {
    for (size_t i = 0; i < parameterCount; ++i) {
      if (!Accepts(m_parameters[i].value.GetType(), arguments[i].GetType())) RefuseCall();
    }
  }

  const CCallLevel level(context, *this);
  CStatementEvaluations evaluations(context);
  CScopeStack& stack = evaluations.GetStack();
  // The push-frame instruction that begins the routine reuses the frame opened here: it is passed
  // over, or told to skip when the block begins otherwise.
  const CCodeBlockParameter* parameters = m_parameters.data();
  stack.PushFrameWithParameters([parameters](size_t i) { return parameters[i].symbol; }, arguments);
  int position = 0;
  if (BeginsWithFramePush(*this)) {
    position = 1;
  } else {
    stack.SkipNextPush();
  }

  // Void unless a return gives a value.
  bool returnedValue = false;
  bool returned = false;
  const int count = GetInstructionCount();
  // Instructions run so far since the last question whether to go on.
  int passes = 0;
  while (position < count) {
    if (++passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(kCodeBlockFileId, kLineEndlessLoop, 0);
      passes = 0;
    }
    const CCodeBlockEntry& entry = GetEntry(position);
    const CInstructionRoot* instruction = entry.GetInstruction();
    // Advanced first, so that jumps see the position that follows them.
    ++position;
    // The two kinds every function runs come first.
    const int kind = entry.GetKind();
    if (kind == kKindConditionalJump) {
      const auto* jump = static_cast<const CConditionalJumpInstruction*>(instruction);
      // A comparison of an int variable with an int constant is answered in place.
      CEvalContext* held = evaluations.GetHeldContext();
      const ETruth truth = held != nullptr ? jump->TestInt(*held) : ETruth::kUndecided;
      if (truth == ETruth::kUndecided) {
        // Moved through a copy, so that the position itself stays in a register.
        int next = position;
        jump->ApplySynchronous(evaluations.Evaluate(jump->GetCondition()), next);
        position = next;
      } else if (truth == ETruth::kFalse) {
        position += jump->GetSkip();
      }
      continue;
    }
    if (entry.GetQuietForm() == EQuietForm::kLoopStep) {
      // A for loop's step fused with its test runs the three entries it stands for at once.
      CEvalContext* held = evaluations.GetHeldContext();
      int delta = 0;
      if (held != nullptr &&
          static_cast<const CExpressionInstruction*>(instruction)->RunLoopStep(*held, delta)) {
        position += delta;
        passes += CExpressionInstruction::kFusedEntries - 1;
        continue;
      }
    }
    if (kind == kKindReturnValue) {
      // Stored before the frame that may hold the variable it reads goes.
      evaluations.EvaluateInto(static_cast<const CReturnValueInstruction*>(instruction)->GetValue(),
                               result, stack);
      returnedValue = true;
      returned = true;
      break;
    }
    switch (kind) {
      case kKindReturn:
        returned = true;
        position = count;
        break;
      case kKindSwitch: {
        int next = position;
        static_cast<const CSwitchInstruction*>(instruction)->ApplySynchronous(context, next);
        position = next;
        break;
      }
      case kKindJump: static_cast<const CJumpInstruction*>(instruction)->Apply(position); break;
      case kKindScope: static_cast<const CScopeInstruction*>(instruction)->Apply(stack); break;
      default: context.ExecuteInstruction(instruction); break;
    }
  }

  // A return closes the frame; the end of the block leaves that to its last instruction.
  if (returned) stack.PopFrame();
  if (!returnedValue) {
    CVariant nothing = MakeVoidValue();
    result.Swap(nothing);
  }
  const CScriptType& resultType = m_resultType;
  if (resultType.GetKind() == kKindVoid) {
    if (result.GetKind() != kKindVoid) RefuseCall();
  } else if (resultType.GetKind() != kKindVariant) {
    if (result.GetKind() == kKindVoid || result.GetType() != resultType) RefuseCall();
  }
}

void CCodeBlock::BindArguments(CExecutionContext& context, const CCommandValue& command) const {
  CScopeStack& stack = *context.GetScopeStack();
  stack.PushFrame();
  stack.SkipNextPush();
  for (const CCodeBlockParameter& parameter : m_parameters) {
    stack.DeclareVariable(parameter.symbol, CVariable(parameter.value));
  }
  for (int i = 0; i < command.GetParamCount(); ++i) {
    const CCommandParam& value = *command.GetParam(i);
    CVariable* variable = stack.FindVariable(value.GetName());
    if (variable == nullptr) RaiseBindingError(kLineUnknownParameter, command, value.GetName());
    // The class name of a struct value is not compared, only kind and element types.
    if (!Accepts(variable->GetType(), value.GetType())) {
      RaiseBindingError(kLineParameterType, command, value.GetName());
    }
    variable->Assign(value.Value());
  }
}
