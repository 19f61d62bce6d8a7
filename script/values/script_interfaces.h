#pragma once
// The interfaces that every script scope implements and that the value and expression layers
// call: the function and variable lookups, the execution context, the method-call interface of
// command and container values, and the argument checks of native functions. The scopes that
// implement them (script objects, sub-stages, stages, the compiler's scopes) stand above this
// layer.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CScriptType;
class CVariant;
class CVariable;
class CVariableMap;
class CFunctionCall;
class CNativeFunction;
class CExpression;
class CDecor;
class CFunctionSignature;
class CEvalContext;
class CExecutionContext;
class CFunctionLookup;
class CInstructionRoot;
class CScopeStack;
class CStructDeclaration;
struct CScriptPosition;
// Types of the layers above, which implement the context; this layer only passes them on.
class CCommandValue;
class CControlGroupIndex;
class CFilePath;
class CFocusNavigator;
class CModuleScope;
class CModuleTable;
class CScriptThread;
class CSharedTextScale;
class CStageManager;
class CStageSound;
struct CIntPoint;
namespace platform {
class CMessageListener;
}

// Checks the argument types of a native-function call against a list of value-kind codes: each
// argument must be exactly that kind with no element types, or anything where the code is 200
// (variant); the counts must agree. Throws CException_Operate with an empty message on any
// difference; returns the number of arguments. An empty list accepts only a call without
// arguments.
int CheckFunctionArguments(const std::vector<CScriptType>& argumentTypes,
                           std::initializer_list<int> kinds);

// As CheckFunctionArguments, with full types: each argument type must equal the expected type
// (CScriptType::operator==), except that an expected type that is exactly variant accepts
// anything. Throws CException_Operate with an empty message on any difference.
void CheckArgumentTypes(const std::vector<CScriptType>& argumentTypes,
                        std::initializer_list<const CScriptType*> expected);

// The one operation of command and container values that scripts reach as methods
// ("size", "push_back", "Param", ...). An unknown method name gives an empty value (kind 0).
class CMethodCallable {
 public:
  virtual ~CMethodCallable() = default;
  virtual CVariant& CallMethod(CVariant& result, const CFunctionCall& call) = 0;
};

// The counts of the changes a lookup's answer for a name depends on, as a lookup that counts them
// publishes them: the running routine and its module (the thread's), the running class, and the
// stamp of the module table. Every count is drawn from one sequence (NextLookupChange), so equal
// counts mean the same state of the same objects.
struct CLookupChanges {
  uint64_t thread = 0;
  uint64_t runningClass = 0;
  unsigned stamp = 0;
  bool operator==(const CLookupChanges&) const = default;
};

// The next count of the sequence every change counter draws from; never 0.
uint64_t NextLookupChange();

// What a call site keeps of the script function a lookup found for its name, so that its next
// calls skip the search while the lookup's answer stays the same: the scopes the lookup searched
// (the running class, the running module), the stamp of the module table they came from, and
// the function. Only the lookup that keeps it reads it back. A lookup that counts its changes
// also records the counts it found the function under, so that the call site can run the function
// without asking while they stay (CFunctionLookup::FindUnchanged).
class CCallTarget {
 public:
  // The function kept under exactly these scopes and stamp, or null.
  const CFunctionSignature* Find(const void* classScope, const void* moduleScope,
                                 unsigned stamp) const {
    return m_classScope == classScope && m_moduleScope == moduleScope && m_stamp == stamp
               ? m_function
               : nullptr;
  }
  void Keep(const void* classScope, const void* moduleScope, unsigned stamp,
            const CFunctionSignature* function) {
    m_classScope = classScope;
    m_moduleScope = moduleScope;
    m_stamp = stamp;
    m_function = function;
  }
  // Whether lookup recorded the counts the function was kept with.
  bool IsCountedBy(const CFunctionLookup* lookup) const { return m_countedBy == lookup; }
  // The kept function when its counts are these; null otherwise. Asked of the lookup that
  // counted them (IsCountedBy).
  const CFunctionSignature* FindCounted(const CLookupChanges& changes) const {
    return m_changes == changes ? m_function : nullptr;
  }
  // Records that lookup, with these counts of its changes, would find the kept function.
  void KeepCounts(const CFunctionLookup* lookup, const CLookupChanges& changes) {
    m_countedBy = lookup;
    m_changes = changes;
  }

 private:
  const void* m_classScope = nullptr;
  const void* m_moduleScope = nullptr;
  unsigned m_stamp = 0;
  const CFunctionSignature* m_function = nullptr;
  const CFunctionLookup* m_countedBy = nullptr;
  CLookupChanges m_changes;
};

// The function lookup of a script scope, asked along the chain of enclosing scopes.
class CFunctionLookup {
 public:
  CFunctionLookup();
  virtual ~CFunctionLookup() = default;
  // The function the call site's target holds, when this lookup kept it there and counts its
  // changes and none has happened since: TryCallFunction would run that function in the call
  // context. Null otherwise (TryCallFunction decides).
  const CFunctionSignature* FindUnchanged(const CCallTarget& target) const {
    // Only a lookup that has kept counts itself (KeepCounts) has counters to compare: a target
    // may name a lookup that ended and left its address to this one, which counts nothing yet.
    if (m_tableStamp == nullptr || !target.IsCountedBy(this)) return nullptr;
    return target.FindCounted(CountChanges());
  }
  // The context a kept function runs in (set with the counters).
  CExecutionContext& GetCallContext() const { return *m_callContext; }
  // A function of that name can be called in this scope or an enclosing one.
  virtual bool IsFunction(const std::string& name) = 0;
  // The result type of a call with those argument types; kind 0 when no scope knows the name.
  // A mismatch of argument types throws CException_Operate.
  virtual CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                                       const std::vector<CScriptType>& argumentTypes) = 0;
  // False when the name is unknown; otherwise stores the function's side-effect flag.
  virtual bool QuerySideEffects(const std::string& name, bool* sideEffects) = 0;
  // Runs the function of the call's name with the call's argument values.
  virtual CVariant& CallFunction(CVariant& result, const CFunctionCall& call) = 0;
  // IsFunction and CallFunction in one step, on argument values the caller holds (which the call
  // may move from): true once the function has run, false (nothing run) for a name this scope
  // cannot call. builtin goes with the call (CFunctionCall::SetBuiltin). A scope that can find
  // its function once for both steps overrides it; one that finds script functions may keep
  // what it found in target (the call site's, or null) and find it there next time.
  virtual bool TryCallFunction(CVariant& result, const std::string& name,
                               const CNativeFunction* builtin, std::span<CVariant> arguments,
                               CCallTarget* target);
  // Runs the method of the call's name declared by the struct className, with members as the
  // struct value's own variables.
  virtual CVariant& CallMethod(CVariant& result, CVariableMap* members,
                               const std::string& className, const CFunctionCall& call) = 0;

 protected:
  // Counting: a lookup whose answer for a name depends only on its running thread's routine and
  // module, its running class and its module table's stamp runs kept functions in context, reads
  // the thread's count of changes at threadChange, and calls NoteClassChange whenever its running
  // class changes.
  void CountChanges(CExecutionContext* context, const uint64_t* threadChange) {
    m_callContext = context;
    m_threadChange = threadChange;
  }
  void NoteClassChange() { m_classChange = NextLookupChange(); }
  // Records in target, which holds the function this lookup has just found for its call site
  // with the module table whose stamp lies at tableStamp, the counts it was found under.
  void KeepCounts(CCallTarget& target, const unsigned* tableStamp) {
    if (m_threadChange == nullptr) return;
    m_tableStamp = tableStamp;
    target.KeepCounts(this, CountChanges());
  }

 private:
  CLookupChanges CountChanges() const {
    return CLookupChanges{*m_threadChange, m_classChange, *m_tableStamp};
  }

  CExecutionContext* m_callContext = nullptr;
  const uint64_t* m_threadChange = nullptr;
  // The stamp of the table the last kept function came from. Stamps are drawn from one sequence
  // for every table, so a count kept with another table's stamp never matches.
  const unsigned* m_tableStamp = nullptr;
  uint64_t m_classChange;
};

// The variable lookup of a script scope.
class CVariableLookup {
 public:
  virtual ~CVariableLookup() = default;
  // The variable of that name in the scope's full lookup order (ending with the globals), or null.
  virtual CVariable* FindVariable(const std::string& name) = 0;
  // The stack of local variables that FindVariable searches before anything else, or null when
  // the lookup has none (or searches something first). Expressions search it by the name's
  // number and ask FindVariableBeyondLocals only for names it does not hold.
  virtual CScopeStack* GetLocalVariables() { return nullptr; }
  // FindVariable for a name the stack of local variables does not hold: the rest of the lookup
  // order. A lookup that splits its order this way spares expressions a second search. symbol
  // is the name's number (InternVariableName), or kNoVariableSymbol, for lookups that find
  // names by it (CVariableMap::Find).
  virtual CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) {
    return FindVariable(name);
  }
  // The variable of that name at the outermost level, or null.
  virtual CVariable* FindGlobalVariable(const std::string& name) = 0;
  // The scope of the struct or class of that name declared in the running module, or null.
  virtual CStructDeclaration* FindStruct(const std::string& className) = 0;
  // The integer a compiler built for this scope hands to its expression parser.
  virtual int GetCompilerMode() = 0;
};

// A level of evaluations that a caller holds while it evaluates several expressions one after
// another (the statements of a script function called inside an expression), so that each one
// sets nothing up: the level's evaluation context and scratch value, and the fatal internal
// error (source-file id and line) that a value of kind 0 is in the context that holds it.
struct CHeldEvaluations {
  CEvalContext* context = nullptr;
  CVariant* scratch = nullptr;
  int noValueFileId = 0;
  int noValueLine = 0;
  // The context's stack of local variables (GetScopeStack's), which the level's evaluations
  // search first.
  CScopeStack* stack = nullptr;
};

// The execution context of a script scope: evaluation over the scope's own lookups, its script
// thread and the flags that let it run, the dispatch of the thread's instructions, the window
// messages of its decors, the services of the stage that owns it, the ready state, the statement
// marks, and the hooks of text and input that decors and wait actions call. Scopes are the
// stage, the sub-stage and the script object decors; a scope that is a decor answers what
// concerns its own script and passes the rest to the context of its decor.
//
// The operations up to GetSoundSystem every scope answers itself; from GetTextScaleFactor on
// (Trace excepted) they have defaults that most scopes keep.
class CExecutionContext {
 public:
  virtual ~CExecutionContext() = default;

  // ---- Evaluation and the script ----

  // The value of the expression in this scope. A result of kind 0 ends the program with an
  // internal error; exceptions of the evaluation pass through.
  virtual CVariant Evaluate(const CExpression& expression) = 0;
  // Evaluate for a caller that reads the value at once (a condition, a statement, a function's
  // result): the value is held by the context or lies in storage the expression denotes, and
  // stays readable until the next evaluation on this thread. By default Evaluate's value.
  virtual const CVariant& EvaluateValue(const CExpression& expression);
  // Holds the next level of evaluations for the caller until ReleaseEvaluations: what the caller
  // evaluates with it is what EvaluateValue would give, the scratch included (the caller may
  // take the value out of it). The level stays where it is while deeper ones are made. Null,
  // nothing held, for a context without levels of its own: the caller then asks EvaluateValue
  // each time.
  const CHeldEvaluations* HoldEvaluations() {
    if (const CHeldEvaluations* held = HoldRecordedLevel()) return held;
    return HoldNewEvaluations();
  }
  // Gives back the level the last successful HoldEvaluations held.
  void ReleaseEvaluations() { --m_evaluationDepth; }
  // The script functions running inside one another in this context: a function called inside an
  // expression enters a level as it begins (EnterCall gives the new depth) and leaves it as it
  // ends, however it ends, so that the caller can refuse a depth the stack cannot take.
  int EnterCall() { return ++m_callDepth; }
  void LeaveCall() { --m_callDepth; }
  // Ends the script's current time slice: no further instruction runs this frame and the rest of
  // the frame's time is not given to the scope's content.
  virtual void YieldFrame() = 0;
  // Resets the script thread, clears the variable stack and the running flag.
  virtual void StopScript() = 0;
  // Starts the routine the command names, of the running script file, suspending the current one
  // until it returns; the command's parameters are bound to the routine's by name.
  virtual void JumpToEntry(const CCommandValue& command) = 0;
  // The same with the routine of another script file.
  virtual void CallEntry(const CFilePath& file, const CCommandValue& command) = 0;
  // Clears the thread's wait count and sets the running flag.
  virtual void SetRunning(bool running) = 0;
  virtual bool IsScriptStopped() = 0;
  // The running flag and the slice flag are both set: the scope may run an instruction now.
  virtual bool CanRun() = 0;
  // Ends and deletes the wait or select action the scope holds, if any.
  virtual void EndWait() = 0;
  virtual CScriptThread* GetScriptThread() = 0;
  // The scope of the module (or class) the running code belongs to; null while stopped.
  virtual CModuleScope* GetCurrentModuleScope() = 0;
  // Where the compiled modules of this scope are held.
  virtual CModuleTable* GetModuleTable() = 0;
  // The run-time frames and blocks of local variables of the scope's script.
  virtual CScopeStack* GetScopeStack() = 0;
  // An event a decor raises for the owner of its context rather than for a script.
  virtual void RaiseEvent(const CCommandValue& event) = 0;
  // Runs one instruction handed out by the scope's thread (or compiled for it at run time), with
  // the target path stored beside it: a non-empty target hands it to the decors the path names.
  // The instruction belongs to the caller and may be gone once this returns.
  virtual void RunInstruction(const std::string& target, const CInstructionRoot* instruction) = 0;
  // RunInstruction with an empty target.
  virtual void ExecuteInstruction(const CInstructionRoot* instruction) = 0;

  // ---- Window messages and the scopes around this one ----

  // Adds a listener to the scope's window-message chain (higher priority first, equal priorities
  // in insertion order), or removes every entry of it.
  virtual void AddMessageListener(platform::CMessageListener* listener, int priority) = 0;
  virtual void RemoveMessageListener(platform::CMessageListener* listener) = 0;
  // The decor that target paths of this scope's instructions are resolved from.
  virtual CDecor* GetRootDecor() = 0;
  // The context that decors created by this scope's script are given.
  virtual CExecutionContext* GetCreationContext() = 0;
  virtual CExecutionContext* GetParentContext() = 0;
  // Both the stage at the top of the chain of owners.
  virtual CExecutionContext* GetRootContext() = 0;
  virtual CExecutionContext* GetStageContext() = 0;

  // ---- Services of the owning stage (null where a scope has none) ----

  virtual CStageManager* GetStageManager() = 0;
  virtual CSharedTextScale* GetSharedTextScale() = 0;
  virtual CFocusNavigator* GetFocusNavigator() = 0;
  virtual CControlGroupIndex* GetControlGroupIndex() = 0;
  // The sound system of the stage manager; null outside a managed stage.
  virtual CStageSound* GetSoundSystem() = 0;

  // ---- Operations with defaults ----

  // The factor text decors multiply into font and style sizes.
  virtual double GetTextScaleFactor() { return 1.0; }
  // The text of the script's "Trace" with its value.
  virtual void Trace(const std::string& text, int value) = 0;
  // The ready state: begins with its duration in milliseconds, ends; whether it may begin.
  virtual void BeginReady(int milliseconds) {}
  virtual void EndReady() {}
  virtual bool IsReadyAllowed() { return true; }
  // Statement marks of motions compiled with marks: the statement at the position begins, ends,
  // and the next one is due.
  virtual void EnterStatement(const CScriptPosition& position) {}
  virtual void LeaveStatement(const CScriptPosition& position) {}
  // An action of the channel (1 All ... 7 Tempo) ended in a decor of this scope, so that a wait
  // for the channel can end.
  virtual void NotifyWait(int channel) {}
  // A text decor logs the text it typed for the message history: the log key, the text in its
  // log markup, the voice file, whether the markup is wrapped in a bracket, and whether the key
  // is the previous addition's.
  virtual void OnTextLogged(const std::string& key, const std::string& markup,
                            const CFilePath& voice, bool bracketed, bool sameKey) {}
  // A text decor begins typing.
  virtual void OnTextBegin(CDecor* decor) {}
  // A text decor's typing ended: where the text ends, and after how many characters.
  virtual void OnTextEnd(CDecor* decor, const CIntPoint& end, int characters) {}
  // A text decor that reports its typing is being stopped.
  virtual void OnTextDecorRemoved(CDecor* decor) {}
  virtual void StatementDone(const CScriptPosition& position) {}
  // Asked on the stage context when a key wait begins and ends.
  virtual void OnWaitKeyBegin() {}
  virtual void OnWaitKeyEnd() {}
  // Whether a mouse input ends a key wait: the button-down message (513 left, 516 right, 519
  // middle), or -1 for a forward and 1 for a backward wheel notch. Only the left button by default.
  virtual bool IsWaitKeyMessage(int code) { return code == kLeftButtonDown; }
  // Whether a pressed or repeated key (virtual-key code) ends a key wait: Enter and Space.
  virtual bool IsWaitKeyKey(int virtualKey) { return IsDecidingKey(virtualKey); }
  // Asked on the stage context when a select begins, ends with a choice made, and ends without
  // one (replaced, or the scope stopped).
  virtual void OnSelectBegin() {}
  virtual void ChoiceMade() {}
  virtual void ChoiceEnded() {}
  // As the key wait's tests, for a select deciding on its focused choice.
  virtual bool IsSelectMessage(int code) { return code == kLeftButtonDown; }
  virtual bool IsSelectKey(int virtualKey) { return IsDecidingKey(virtualKey); }
  // The Wait and WaitSound actions announce the sound channels they wait for as they begin.
  virtual void OnSoundWaitBegin(const std::string& soundChannels) {}
  // A hook no scope uses.
  virtual void SpareHook() {}
  // As the key wait's tests, for a button pushed by the mouse or by a key while focused.
  virtual bool IsButtonMessage(int code) { return code == kLeftButtonDown; }
  virtual bool IsButtonKey(int virtualKey) { return IsDecidingKey(virtualKey); }

  // ---- The scope's own lookups, over which run-time compiles and evaluations resolve names ----

  virtual CVariableLookup* GetVariableLookup() = 0;
  virtual CFunctionLookup* GetFunctionLookup() = 0;

 protected:
  static constexpr int kLeftButtonDown = 0x0201;
  // Enter and Space.
  static bool IsDecidingKey(int virtualKey) { return virtualKey == 0x0D || virtualKey == 0x20; }

 protected:
  // HoldEvaluations at a depth no level has been recorded for yet: a context that keeps levels
  // makes the level (recording it with AddHeldLevel) and holds it with HoldRecordedLevel; by
  // default nothing is held.
  virtual const CHeldEvaluations* HoldNewEvaluations() { return nullptr; }
  // Records the level made for the next depth, which HoldEvaluations hands out from then on.
  void AddHeldLevel(const CHeldEvaluations& level) {
    m_heldLevels.push_back(std::make_unique<CHeldEvaluations>(level));
  }
  // Holds the level recorded for the current depth; null, nothing held, when there is none.
  const CHeldEvaluations* HoldRecordedLevel() {
    if (m_evaluationDepth >= m_heldLevels.size()) return nullptr;
    return m_heldLevels[m_evaluationDepth++].get();
  }
  // The evaluations in progress that hold a level of the context's own: the depth of the level
  // evaluated at next.
  size_t m_evaluationDepth = 0;

 private:
  int m_callDepth = 0;
  // The levels made so far, by depth, each in a place of its own (held levels stay put).
  std::vector<std::unique_ptr<CHeldEvaluations>> m_heldLevels;
};
