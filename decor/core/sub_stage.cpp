/*
 * Runs a script of its own inside a decor and serves as the execution context of what that script
 * creates. Start joins the owner's message chain and calls the entry; after that a Tick steps the
 * tempo and the value actions, then gives the script a slice of tempo-scaled time. Function calls
 * are resolved in the script's own modules first, then among the decor queries, then at the owner,
 * which also answers for the manager, the sound and the focus. Stop, ReleaseActions and the
 * destructor share one teardown, which needs the owner reachable for as long as the chain is
 * joined.
 */
#include "decor/core/sub_stage.h"

#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/decor_queries.h"
#include "foundation/math2d.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_scope.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/wait_action.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"

namespace {

// Source-file ids and lines of the sub-stage's fatal errors and its endless-loop report.
constexpr int kContextFileId = 20100;
constexpr int kLineContextNoValue = 787;
constexpr int kLineContextNoClass = 766;
constexpr int kLineContextNoMethod = 770;
constexpr int kSubStageFileId = 20103;
constexpr int kLineSliceLoop = 344;
constexpr int kLineBindNoModule = 377;
constexpr int kLineBindNoRoutine = 380;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The messages the control lock keeps from the sub-stage's listeners.
constexpr uint32_t kLockedMessages[] = {
    platform::WM_MOUSEMOVE,    platform::WM_LBUTTONDOWN,  platform::WM_LBUTTONUP,
    platform::WM_RBUTTONDOWN,  platform::WM_RBUTTONUP,    platform::WM_MBUTTONDOWN,
    platform::WM_MBUTTONUP,    platform::WM_MOUSEWHEEL,   platform::WM_KEY_PRESSED,
    platform::WM_KEY_REPEATED, platform::WM_KEY_RELEASED,
};

// A command without a name is replaced whole, so arguments it may carry are dropped with it.
CCommandValue EntryOrMain(const CCommandValue& command) {
  return command.GetName().empty() ? CCommandValue("Main") : command;
}

// The clone's ownership passes to the caller. The downcast is unchecked, so the caller has to sort
// out the kinds first, as RunValueAction does with its switch.
std::unique_ptr<CAction> CopyOf(const CInstructionRoot& instruction) {
  return std::unique_ptr<CAction>(static_cast<CAction*>(instruction.Clone().release()));
}

}  // namespace

CSubStage::CSubStage(int x, int y, int orderKey, const CFilePath& scriptFile,
                     const CCommandValue& entryCommand)
    : CNode(x, y, orderKey), m_scriptFile(scriptFile), m_entryCommand(entryCommand) {}

// Members not listed here take their default initializers: m_inner is bound to the copy and not to
// the source, and the copy starts outside the owner's chain with empty action slots.
CSubStage::CSubStage(const CSubStage& other)
    : CNode(other), m_scriptFile(other.m_scriptFile), m_entryCommand(other.m_entryCommand) {}

CSubStage::~CSubStage() {
  // The teardown has to run here, while m_inner and the module table still exist; the owner's
  // chain would otherwise keep a pointer to the destroyed m_inner.
  if (IsStarted()) CSubStage::ReleaseActions();
}

CDecor* CSubStage::Clone() const { return new CSubStage(*this); }

int CSubStage::GetKind() const { return kDecorSubStage; }

void CSubStage::GetSize(int& width, int& height) {
  width = kWidth;
  height = kHeight;
}

// ---- Life in the tree ----

void CSubStage::JoinOwnerChain() {
  // Start and Resume both come here, so the flag keeps the chain from being added twice. Without a
  // context there is no owner to join, and the flag stays false for a later attempt.
  if (m_inOwnerChain || GetContext() == nullptr) return;
  Owner().AddMessageListener(&m_inner, m_listenerPriority);
  m_inOwnerChain = true;
}

void CSubStage::LeaveOwnerChain() {
  // Makes repeated teardown harmless: after Suspend or Stop has left the chain, a following
  // ReleaseActions finds the flag clear and does not ask the owner again.
  if (!m_inOwnerChain) return;
  Owner().RemoveMessageListener(&m_inner);
  m_inOwnerChain = false;
}

void CSubStage::Start() {
  CNode::Start();
  m_modules.SetHost(this);
  SetRunning(true);
  m_readyState.SetOwner(this);
  UseReadyState(&m_readyState);
  JoinOwnerChain();
  if (m_scriptFile.GetRawName().empty()) {
    // No script: the thread stops at once, so the sub-stage never counts as running one.
    GetScriptThread()->Reset();
    return;
  }
  // The default entry is resolved for this call, while m_entryCommand keeps its empty name.
  // Restart, in contrast, stores the resolved command.
  StartScript(EntryOrMain(m_entryCommand));
}

// The two tweens are finished through FinishActionSlot, but the timed switch is dropped without
// its end. The module table stays, so a Start after Stop still has it; ReleaseActions is what
// clears it.
void CSubStage::ReleaseScript() {
  EndWait();
  if (m_valueTween) FinishActionSlot(m_valueTween);
  if (m_valueTween2) FinishActionSlot(m_valueTween2);
  m_timedSwitch.reset();
  m_readyState.Reset();
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  LeaveOwnerChain();
}

void CSubStage::Stop() {
  ReleaseScript();
  CNode::Stop();
}

void CSubStage::ReleaseActions() {
  ReleaseScript();
  // Comes after ReleaseScript has reset the thread and the scopes, so the script is no longer
  // running in a module when the table is emptied.
  m_modules.Clear();
  CNode::ReleaseActions();
}

void CSubStage::PurgeRemoved() {
  CNode::PurgeRemoved();
  m_readyState.Poll();
}

void CSubStage::Suspend() {
  // The running slice is closed before the chain is left. The listeners stay registered in
  // m_inner, so Resume brings them all back by joining that one listener again.
  YieldFrame();
  LeaveOwnerChain();
  CNode::Suspend();
}

void CSubStage::Resume() {
  JoinOwnerChain();
  CNode::Resume();
}

void CSubStage::StartScript(const CCommandValue& entryCommand) {
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  CallEntry(m_scriptFile, entryCommand);
  SetRunning(true);
}

// Unlike StartScript, this also empties the module table, so even the same file is looked up anew
// by CallEntry. The value-action slots are not touched: a tween in progress carries on over the
// restart.
void CSubStage::Restart(const CFilePath& file, const CCommandValue& entryCommand,
                        bool removeChildren) {
  m_scriptFile = file;
  m_entryCommand = EntryOrMain(entryCommand);
  if (removeChildren) RemoveAllChildren();
  m_readyState.Reset();
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  m_modules.Clear();
  CallEntry(m_scriptFile, m_entryCommand);
  SetRunning(true);
}

void CSubStage::ReceiveMessage(const CVariant& message) {
  // A message of another kind leaves the pointer null and so falls through to the node, as does a
  // command with any other name.
  const CCommandValue* command = message.GetKind() == kKindCommand ? message.GetCommand() : nullptr;
  if (command != nullptr && command->GetName() == "ControlLock") {
    m_controlLocked = true;
  } else if (command != nullptr && command->GetName() == "ControlRelease") {
    m_controlLocked = false;
  } else {
    CNode::ReceiveMessage(message);
  }
}

// The request takes the same path as an instruction of the script. RunRequest names
// CNode::RunAction explicitly, because calling this override from there would send the request
// round again.
void CSubStage::RunAction(CAction& request) { RunInstruction(std::string(), &request); }

bool CSubStage::IsActionRunning(int channel) {
  if (CNode::IsActionRunning(channel)) return true;
  return (channel == kChannelAll || channel == kChannelEffect) && !GetScriptThread()->IsStopped();
}

unsigned CSubStage::GetRestActionTime(int channel) {
  // The cast gives 4294967295, the largest 32-bit value, which stands for an endless rest time:
  // nobody can tell how long a script will still run.
  if (channel == kChannelAll && !GetScriptThread()->IsStopped()) return static_cast<unsigned>(-1);
  return CNode::GetRestActionTime(channel);
}

void CSubStage::ApplyChildLayer(const CDecor& child, CTransform2D& transform) {
  // With an animated value of 0.5, a child of order key 0 and alpha 0.8 is shown at 0.4, while a
  // child of order key -1 keeps 0.8.
  if (child.GetOrderKey() >= 0) transform.alpha *= m_animatedValue;
}

void CSubStage::GetGlobalOpacity(double& value, CDecor* asking) {
  // Has to use the same order-key test as ApplyChildLayer, or the opacity a child is told would
  // differ from the one it is drawn with. A null asker gets the node's part alone.
  if (asking != nullptr && asking->GetOrderKey() >= 0) value *= m_animatedValue;
  CNode::GetGlobalOpacity(value, asking);
}

// ---- The frame ----

void CSubStage::Tick(unsigned elapsedMs) {
  // The tempo is stepped first because both lines below read it. The value actions get the raw
  // time; the script's slice is scaled and cut to whole milliseconds, so 17 ms at tempo 1.5 give
  // 25.
  StepTempo(elapsedMs);
  StepValueActions(elapsedMs);
  RunTimeSlice(static_cast<unsigned>(std::trunc(GetTempo() * elapsedMs)));
}

void CSubStage::StepValueActions(unsigned elapsedMs) {
  for (std::unique_ptr<CAction>* tween : {&m_valueTween, &m_valueTween2}) {
    if (!*tween) continue;
    (*tween)->Step(*this, elapsedMs);
    // The slot is tested again because the step gets this sub-stage and may have emptied the slot
    // through it.
    if (*tween && !(*tween)->IsRunning()) FinishActionSlot(*tween);
  }
  // Tempo 0 halts the timed switch even when it runs on unscaled time; the tweens above go on
  // regardless. With scaling, 16 ms at tempo 0.5 step it by 8.
  if (m_timedSwitch && GetTempo() != 0.0) {
    const unsigned ms =
        m_tempoTimedSwitch ? static_cast<unsigned>(std::trunc(elapsedMs * GetTempo())) : elapsedMs;
    m_timedSwitch->Step(*this, ms);
    if (m_timedSwitch && !m_timedSwitch->IsRunning()) m_timedSwitch.reset();
  }
}

void CSubStage::AdvanceContent(unsigned ms) {
  TickMarkedChildren(ms);
  TickContent(ms);
}

CEndlessLoopSite CSubStage::GetNoValueSite() { return {kContextFileId, kLineContextNoValue}; }

CEndlessLoopSite CSubStage::GetEndlessLoopSite() { return {kSubStageFileId, kLineSliceLoop}; }

void CSubStage::RunValueAction(const CInstructionRoot& instruction) {
  std::unique_ptr<CAction>* slot = nullptr;
  // Filters the kinds before CopyOf casts, and leaves an unknown kind without any effect on the
  // slots.
  switch (instruction.GetKind()) {
    case kKindValueTween: slot = &m_valueTween; break;
    case kKindValueTween2: slot = &m_valueTween2; break;
    case kKindTimedSwitch: slot = &m_timedSwitch; break;
    default: return;
  }
  if (slot == &m_timedSwitch) {
    m_timedSwitch.reset();  // replaced without its end
  } else if (*slot) {
    // The old tween is ended before the new one begins, so its end cannot overwrite what the new
    // one sets.
    FinishActionSlot(*slot);
  }
  *slot = CopyOf(instruction);
  (*slot)->Begin(*this);
  // Begin may already have emptied the slot, hence the test. The step of 0 ms lets the action take
  // effect in this call instead of at the next frame.
  if (*slot) (*slot)->Step(*this, 0);
}

// ---- Value actions ----

void CSubStage::SetAnimatedValue(double value) {
  // An unchanged value returns early and spares the redraw of the whole subtree.
  if (value == m_animatedValue) return;
  m_animatedValue = value;
  InvalidateTree();
}

bool CSubStage::IsValueAnimationRunning() const {
  return m_timedSwitch && m_timedSwitch->IsRunning();
}

void CSubStage::StopValueAnimation() {
  if (!m_timedSwitch) return;
  // The switch is moved out of its slot before it is finished, so a nested call finds nothing to
  // stop, and a new switch started by the ending is not dropped here. The cast relies on actions
  // of kKindTimedSwitch deriving from CSubStageValueAction.
  std::unique_ptr<CAction> held = std::move(m_timedSwitch);
  static_cast<CSubStageValueAction&>(*held).FinishSwitch(*this);
}

bool CSubStage::ReleaseWait() {
  CWaitActionBase* wait = GetWaitAction();
  if (wait == nullptr || wait->GetKind() != kKindWaitKeyAction) return false;
  EndWait();
  return true;
}

// ---- Listener chain ----

int CSubStage::CInnerChain::OnMessage(platform::WindowHandle window, uint32_t message,
                                      platform::WPARAM wParam, platform::LPARAM lParam) {
  // The lock is read per message, so it takes effect with the next one. Returning 0 without
  // calling Dispatch leaves the message to the owner's later listeners.
  if (m_subStage.m_controlLocked) {
    for (uint32_t locked : kLockedMessages) {
      if (message == locked) return 0;
    }
  }
  return Dispatch(window, message, wParam, lParam);
}

void CSubStage::AddMessageListener(platform::CMessageListener* listener, int priority) {
  // This priority orders listeners within the sub-stage only; against the owner's listeners, the
  // whole group ranks by m_listenerPriority.
  m_inner.AddListener(listener, priority);
}

void CSubStage::RemoveMessageListener(platform::CMessageListener* listener) {
  m_inner.RemoveListener(listener);
}

// ---- CExecutionContext ----

CVariant CSubStage::Evaluate(const CExpression& expression) {
  return EvaluateIn(expression, kContextFileId, kLineContextNoValue);
}

const CVariant& CSubStage::EvaluateValue(const CExpression& expression) {
  return EvaluateValueIn(expression, kContextFileId, kLineContextNoValue);
}

void CSubStage::YieldFrame() {
  CloseSlice();
  // Suspend also comes through here, so with forward yield set, suspending the sub-stage ends the
  // owner's slice as well.
  if (m_forwardYield && GetContext() != nullptr) Owner().YieldFrame();
}

void CSubStage::JumpToEntry(const CCommandValue& command) {
  // The entry is called within the running file, and its arguments are bound afterwards, since
  // they belong to the call just made.
  GetScriptThread()->CallLocal(command.GetName());
  BindEntryArguments(m_modules, command, kSubStageFileId, kLineBindNoModule, kLineBindNoRoutine);
}

void CSubStage::CallEntry(const CFilePath& file, const CCommandValue& command) {
  // A file already in the table is used as it is, so recording has to be switched on before that
  // file is first called.
  if (m_recordPositions && m_modules.Find(file) == nullptr) {
    // A private module with statement marks, so that the owner hears of every statement.
    auto module = std::make_unique<CScriptModule>();
    std::unique_ptr<CScriptCompiler> compiler = MakeScriptCompiler(this, this, GetCompilerMode());
    compiler->CompileModule(file, *module, true);
    // Inserted before the thread's call below, so that the call finds the marked module under this
    // path.
    m_modules.Insert(file, std::move(module), false);
  }
  GetScriptThread()->Call(file, command.GetName());
  BindEntryArguments(m_modules, command, kSubStageFileId, kLineBindNoModule, kLineBindNoRoutine);
}

CModuleScope* CSubStage::GetCurrentModuleScope() {
  CScriptModule* module = RunningModule(m_modules);
  return module != nullptr ? &module->GetGlobalScope() : nullptr;
}

// These delegations use the owner without testing for it, so they require a sub-stage that has a
// context.
void CSubStage::RaiseEvent(const CCommandValue& event) { Owner().RaiseEvent(event); }
CExecutionContext* CSubStage::GetRootContext() { return Owner().GetRootContext(); }
CExecutionContext* CSubStage::GetStageContext() { return Owner().GetStageContext(); }
CStageManager* CSubStage::GetStageManager() { return Owner().GetStageManager(); }
CFocusNavigator* CSubStage::GetFocusNavigator() { return Owner().GetFocusNavigator(); }
CControlGroupIndex* CSubStage::GetControlGroupIndex() { return Owner().GetControlGroupIndex(); }
CStageSound* CSubStage::GetSoundSystem() { return Owner().GetSoundSystem(); }
void CSubStage::Trace(const std::string& text, int value) { Owner().Trace(text, value); }
bool CSubStage::IsReadyAllowed() { return Owner().IsReadyAllowed(); }

void CSubStage::EnterStatement(const CScriptPosition& position) {
  if (m_recordPositions) Owner().EnterStatement(position);
}

void CSubStage::LeaveStatement(const CScriptPosition& position) {
  if (m_recordPositions) Owner().LeaveStatement(position);
}

void CSubStage::NotifyWait(int channel) {
  // The sub-stage's own scope is told first, then the owner, if there is one.
  CScriptScope::NotifyWait(channel);
  if (GetContext() != nullptr) Owner().NotifyWait(channel);
}

void CSubStage::OnTextLogged(const std::string& key, const std::string& markup,
                             const CFilePath& voice, bool bracketed, bool sameKey) {
  // One flag gates all four text notifications, so the owner hears of a text's beginning, end and
  // removal alike or of none of them.
  if (m_forwardText) Owner().OnTextLogged(key, markup, voice, bracketed, sameKey);
}
void CSubStage::OnTextBegin(CDecor* decor) {
  if (m_forwardText) Owner().OnTextBegin(decor);
}
void CSubStage::OnTextEnd(CDecor* decor, const CIntPoint& end, int characters) {
  if (m_forwardText) Owner().OnTextEnd(decor, end, characters);
}
void CSubStage::OnTextDecorRemoved(CDecor* decor) {
  if (m_forwardText) Owner().OnTextDecorRemoved(decor);
}
bool CSubStage::IsWaitKeyMessage(int code) { return Owner().IsWaitKeyMessage(code); }
bool CSubStage::IsWaitKeyKey(int virtualKey) { return Owner().IsWaitKeyKey(virtualKey); }
bool CSubStage::IsSelectMessage(int code) { return Owner().IsSelectMessage(code); }
bool CSubStage::IsSelectKey(int virtualKey) { return Owner().IsSelectKey(virtualKey); }
bool CSubStage::IsButtonMessage(int code) { return Owner().IsButtonMessage(code); }
bool CSubStage::IsButtonKey(int virtualKey) { return Owner().IsButtonKey(virtualKey); }

// ---- Lookups ----

CVariable* CSubStage::FindVariableBeyondLocals(int symbol, const std::string& name) {
  if (CVariable* found = FindScriptVariable(m_modules, symbol, name)) return found;
  return FindGlobalVariable(name);
}

CVariable* CSubStage::FindGlobalVariable(const std::string& name) {
  // Asks the owner for globals alone, so the script does not see variables local to the owner's
  // script.
  return Owner().GetVariableLookup()->FindGlobalVariable(name);
}

CStructDeclaration* CSubStage::FindStruct(const std::string& className) {
  CScriptModule* module = RunningModule(m_modules);
  // Only the running module's structs are found; there is no fallback to the owner.
  return module != nullptr ? module->FindStruct(className) : nullptr;
}

int CSubStage::GetCompilerMode() { return Owner().GetVariableLookup()->GetCompilerMode(); }

bool CSubStage::IsFunction(const std::string& name) {
  // GetFunctionType and CallFunction search in this same order. Keep the three in step, or a call
  // could be typed after one function and run another of the same name.
  return FindScriptFunction(m_modules, name) != nullptr ||
         SubStageDecorQueries().Find(name) != nullptr ||
         Owner().GetFunctionLookup()->IsFunction(name);
}

CScriptType& CSubStage::GetFunctionType(CScriptType& result, const std::string& name,
                                        const std::vector<CScriptType>& argumentTypes) {
  if (GetScriptFunctionType(m_modules, result, name, argumentTypes)) return result;
  if (SubStageDecorQueries().Find(name) != nullptr) {
    return SubStageDecorQueries().GetResultType(result, name, argumentTypes, nullptr);
  }
  return Owner().GetFunctionLookup()->GetFunctionType(result, name, argumentTypes);
}

bool CSubStage::QuerySideEffects(const std::string& name, bool* sideEffects) {
  // Decor queries count as free of side effects. The pointer may be null when the caller only asks
  // whether the name is known.
  if (SubStageDecorQueries().Find(name) != nullptr) {
    if (sideEffects != nullptr) *sideEffects = false;
    return true;
  }
  return Owner().GetFunctionLookup()->QuerySideEffects(name, sideEffects);
}

CVariant& CSubStage::CallFunction(CVariant& result, const CFunctionCall& call) {
  if (const CCodeBlock* function = FindScriptFunction(m_modules, call.GetName())) {
    return CallScriptFunction(result, *function, call);
  }
  if (SubStageDecorQueries().Find(call.GetName()) != nullptr) {
    return SubStageDecorQueries().Call(result, static_cast<CDecor*>(this), call);
  }
  return Owner().GetFunctionLookup()->CallFunction(result, call);
}

CVariant& CSubStage::CallMethod(CVariant& result, CVariableMap* members,
                                const std::string& className, const CFunctionCall& call) {
  // Methods are resolved in the sub-stage's own modules, without asking the owner; the last two
  // lines passed are for a missing class and a missing method.
  return CallScriptMethod(m_modules, result, members, className, call, kContextFileId,
                          kLineContextNoClass, kLineContextNoMethod);
}
