/*
 * Runs a decor as a script scope. Start and ReceiveMessage choose a method, StartScriptAt points
 * the thread at it and binds its arguments, and Tick runs a time slice that fetches instructions
 * through NextEntry and moves the children on through AdvanceContent. The module and class
 * pointers are borrowed from the owner's module table; while the class is null, messages start
 * nothing and no instruction is supplied. Requests the object cannot answer go to the decor's
 * context. The second template joins a window message listener on start and resume, and takes it
 * out before the object stops, suspends or releases.
 */
#pragma once
// The members of the script object templates (script_object.h). Included only by the files that
// instantiate them for a node class.

#include <cmath>

#include "decor/core/decor_queries.h"
#include "decor/core/ready_state.h"
#include "decor/core/script_object.h"
#include "foundation/error_dialogs.h"
#include "platform/window_messages.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"

namespace script_object_detail {

// Channels 1 (All) and 6 (Effect) also count the running script.
inline bool CountsScript(int channel) {
  return channel == kChannelAll || channel == kChannelEffect;
}

}  // namespace script_object_detail

// Members missing from this list take their default initializers, and the script scope is
// default-constructed. The copy therefore has null module and class pointers, no member variables
// and no lock, and needs its own Link and Start before it can run a method.
template <class TNode>
CScriptObjectOn<TNode>::CScriptObjectOn(const CScriptObjectOn& other)
    : TNode(other),
      m_scriptFile(other.m_scriptFile),
      m_classCommand(other.m_classCommand),
      m_silent(other.m_silent) {}

template <class TNode>
CScriptObjectOn<TNode>::~CScriptObjectOn() = default;

template <class TNode>
CExecutionContext& CScriptObjectOn<TNode>::Owner() {
  // The context is dereferenced without a test. Code that must cope with a decor without context
  // checks GetContext first, as Link, LoadClass and NotifyWait do.
  return *this->GetContext();
}

template <class TNode>
void CScriptObjectOn<TNode>::Start() {
  m_inputLocked = false;
  CloseSlice();
  TNode::Start();
  // A prepared object ran its constructor into the ready block already.
  if (!m_prepared) {
    LoadClass();
    // A class without a constructor is legal, so HasMethod is asked first; StartScriptAt would
    // otherwise end in the fatal error of BindMethodArguments. The class itself is null when the
    // class name is empty.
    if (m_class != nullptr && m_class->HasMethod(m_classCommand.GetName()))
      StartScriptAt(m_classCommand);
  }
  // This slice also runs for a prepared object and for a class without constructor, which have not
  // passed through StartScriptAt.
  Tick(0);
}

template <class TNode>
void CScriptObjectOn<TNode>::Stop() {
  // The wait is ended and the script abandoned before the node stops. Unlike ReleaseActions,
  // nothing here clears the module, the class or the prepared flag.
  EndWait();
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  TNode::Stop();
}

template <class TNode>
void CScriptObjectOn<TNode>::ReleaseActions() {
  // With the flag cleared, the next Start loads the class and runs the constructor again.
  m_prepared = false;
  SetRunning(false);
  CloseSlice();
  m_module = nullptr;
  // Cleared before EndWait, so that a message sent back to the object while the wait ends finds no
  // class and starts no method.
  m_class = nullptr;
  EndWait();
  TNode::ReleaseActions();
}

template <class TNode>
void CScriptObjectOn<TNode>::Suspend() {
  CloseSlice();
  TNode::Suspend();
}

template <class TNode>
void CScriptObjectOn<TNode>::Tick(unsigned elapsedMs) {
  // The tempo is stepped first, so the scaling below uses the value that holds after this frame's
  // step.
  this->StepTempo(elapsedMs);
  // The product is cut toward zero: at tempo 0.5, a frame of 33 ms gives 16.5 and the script gets
  // 16 ms. The lost fraction is not carried to the next frame.
  RunTimeSlice(static_cast<unsigned>(std::trunc(this->GetTempo() * elapsedMs)));
}

template <class TNode>
void CScriptObjectOn<TNode>::AdvanceContent(unsigned ms) {
  this->TickMarkedChildren(ms);
  this->TickContent(ms);
}

template <class TNode>
const CCodeBlockEntry* CScriptObjectOn<TNode>::NextEntry(CScriptThread& thread) {
  // Without a class the thread is not asked at all; the caller gets null, the value that also ends
  // the loop in PrepareForReady.
  return m_class != nullptr ? thread.NextInstructionFromScope(*m_class) : nullptr;
}

template <class TNode>
CEndlessLoopSite CScriptObjectOn<TNode>::GetNoValueSite() {
  return {GetObjectSites().scriptFileId, GetObjectSites().noValue};
}

template <class TNode>
CEndlessLoopSite CScriptObjectOn<TNode>::GetEndlessLoopSite() {
  return {GetObjectSites().scriptFileId, GetObjectSites().sliceLoop};
}

template <class TNode>
void CScriptObjectOn<TNode>::ReceiveMessage(const CVariant& message) {
  const CCommandValue* command = message.GetKind() == kKindCommand ? message.GetCommand() : nullptr;
  if (command == nullptr) return;
  if (command->GetName() == "#Lock") LockInput();
  // Handled before the lock is tested, since a locked object could otherwise not be unlocked by a
  // message. After "#Lock" the test below returns at once.
  if (command->GetName() == "#Unlock") UnlockInput();
  if (m_inputLocked || m_class == nullptr) return;
  if (m_class->HasMethod(command->GetName())) StartScriptAt(*command);
}

template <class TNode>
void CScriptObjectOn<TNode>::RunAction(CAction& request) {
  // An empty target marks the request as the object's own. An action then arrives at RunRequest,
  // which calls the node's RunAction directly; calling the virtual one there would lead back here
  // without end.
  RunInstruction(std::string(), &request);
}

template <class TNode>
void CScriptObjectOn<TNode>::LockInput() {
  m_inputLocked = true;
  OnLocked();
}

template <class TNode>
void CScriptObjectOn<TNode>::UnlockInput() {
  m_inputLocked = false;
  OnUnlocked();
}

template <class TNode>
bool CScriptObjectOn<TNode>::IsActionRunning(int channel) {
  if (m_silent) return false;
  if (TNode::IsActionRunning(channel)) return true;
  return script_object_detail::CountsScript(channel) && !GetScriptThread()->IsStopped();
}

template <class TNode>
unsigned CScriptObjectOn<TNode>::GetRestActionTime(int channel) {
  if (m_silent) return 0;
  // A running script has no known end, so the answer is -1 as unsigned, the largest value there
  // is, which no rest time of the node's channels can exceed. The script is asked first because
  // that answer makes the node's own time irrelevant.
  if (script_object_detail::CountsScript(channel) && !GetScriptThread()->IsStopped())
    return static_cast<unsigned>(-1);
  return TNode::GetRestActionTime(channel);
}

template <class TNode>
void CScriptObjectOn<TNode>::OnEnter(int value) {
  TNode::OnEnter(value);
  CVariant message;
  // Sent as an ordinary message, so a locked object or a class without this method ignores it;
  // otherwise the method replaces whatever the script was doing.
  message.SetCommand(CCommandValue("OnEnter"));
  ReceiveMessage(message);
}

template <class TNode>
void CScriptObjectOn<TNode>::Link() {
  const CScriptObjectSites& sites = GetObjectSites();
  TNode::Link();
  // An empty class name leaves a plain decor without script: the node is linked, and module and
  // class stay as they are.
  if (m_classCommand.GetName().empty()) return;
  CModuleTable* table = this->GetContext() != nullptr ? Owner().GetModuleTable() : nullptr;
  if (table == nullptr) RaiseScriptInternalError(sites.linkFileId, sites.linkNoTable);
  // GetModule comes first because it may have to compile the file, while Find looks up what the
  // table holds. Its result is not used; a file that yields no module is caught by the null test
  // after Find.
  table->GetModule(m_scriptFile);
  m_module = table->Find(m_scriptFile);
  if (m_module == nullptr) RaiseScriptInternalError(sites.linkFileId, sites.linkNoModule);
  m_class = m_module->FindClass(m_classCommand.GetName());
  if (m_class == nullptr) RaiseScriptInternalError(sites.linkFileId, sites.linkNoClass);
}

template <class TNode>
void CScriptObjectOn<TNode>::Unlink() {
  // The pointers are only forgotten, not deleted: the object does not own what they point to.
  m_module = nullptr;
  m_class = nullptr;
  TNode::Unlink();
}

template <class TNode>
void CScriptObjectOn<TNode>::StartScriptAt(const CCommandValue& command) {
  // The old call and its locals must go before JumpToEntry places the new call and binds its
  // arguments, or the reset would wipe those too. The caller has to make sure that the class has
  // the method, as Start and ReceiveMessage do, because a missing one is fatal.
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  SetRunning(true);
  // The wait belongs to the abandoned script; left in place, it would still be held when the new
  // method begins.
  EndWait();
  JumpToEntry(command);
  Tick(0);
}

template <class TNode>
void CScriptObjectOn<TNode>::LoadClass() {
  const CScriptObjectSites& sites = GetObjectSites();
  if (m_classCommand.GetName().empty()) {
    m_module = nullptr;
    m_class = nullptr;
    StopScript();
    return;
  }
  CModuleTable* table = this->GetContext() != nullptr ? Owner().GetModuleTable() : nullptr;
  if (table == nullptr) RaiseScriptInternalError(sites.loadFileId, sites.loadNoTable);
  // Only a lookup, without the GetModule call of Link: the module must have been provided before,
  // or the null test below is fatal.
  m_module = table->Find(m_scriptFile);
  if (m_module == nullptr) RaiseScriptInternalError(sites.loadFileId, sites.loadNoModule);
  m_class = m_module->FindClass(m_classCommand.GetName());
  if (m_class == nullptr) RaiseScriptInternalError(sites.loadFileId, sites.loadNoClass);
  // Replaces the whole map, so values from an earlier run are lost and the members begin again as
  // declared.
  m_members = m_class->GetVariables();
  SetRunning(true);
}

template <class TNode>
void CScriptObjectOn<TNode>::PrepareForReady(CReadyState& readyState, const std::string& path) {
  // Set ahead of the early return below, so an object whose class has no constructor also counts
  // as prepared.
  m_prepared = true;
  // Not in the tree yet: the class's module is provided now.
  if (m_class == nullptr) Link();
  LoadClass();
  if (m_class == nullptr || !m_class->HasMethod(m_classCommand.GetName())) return;
  CScriptThread& thread = *GetScriptThread();
  thread.Reset();
  GetScopeStack()->Clear();
  JumpToEntry(m_classCommand);
  int passes = 0;
  // The instructions are handed to the collector instead of being run in a time slice, until the
  // thread has none left.
  while (const CCodeBlockEntry* entry = thread.NextInstructionFromScope(*m_class)) {
    readyState.CollectEntry(*this, path, *entry);
    // The count begins again after a report, so a long constructor is reported but not cut off
    // here: with a limit of 1000, the 1000th and the 2000th instruction would each cause a report.
    if (++passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(GetObjectSites().scriptFileId, GetObjectSites().prepareLoop, 0);
      passes = 0;
    }
  }
}

template <class TNode>
void CScriptObjectOn<TNode>::BindMethodArguments(const CCommandValue& command) {
  const CScriptObjectSites& sites = GetObjectSites();
  if (m_class == nullptr) RaiseScriptInternalError(sites.scriptFileId, sites.bindNoClass);
  // The label is read from the thread, so the call must already have been placed there;
  // JumpToEntry keeps that order.
  const CCodeBlock* method = m_class->GetMethod(GetScriptThread()->GetCurrentLabel());
  if (method == nullptr) RaiseScriptInternalError(sites.scriptFileId, sites.bindNoMethod);
  method->BindArguments(*this, command);
}

// ---- CExecutionContext ----

template <class TNode>
CVariant CScriptObjectOn<TNode>::Evaluate(const CExpression& expression) {
  return EvaluateIn(expression, GetObjectSites().scriptFileId, GetObjectSites().noValue);
}

template <class TNode>
const CVariant& CScriptObjectOn<TNode>::EvaluateValue(const CExpression& expression) {
  // The result may lie in the level's scratch value, which a later evaluation on the same level
  // overwrites. Use it at once, or call Evaluate for a value of your own.
  return EvaluateValueIn(expression, GetObjectSites().scriptFileId, GetObjectSites().noValue);
}

template <class TNode>
void CScriptObjectOn<TNode>::YieldFrame() {
  CloseSlice();
  Owner().YieldFrame();
}

template <class TNode>
void CScriptObjectOn<TNode>::JumpToEntry(const CCommandValue& command) {
  // The file stays empty because the class scope is given with each fetch of an instruction; the
  // label alone finds the method.
  GetScriptThread()->Call(CFilePath(), command.GetName());
  BindMethodArguments(command);
}

template <class TNode>
void CScriptObjectOn<TNode>::CallEntry(const CFilePath&, const CCommandValue&) {
  RaiseScriptInternalError(GetObjectSites().callEntryFileId, GetObjectSites().callEntry);
}

template <class TNode>
CModuleScope* CScriptObjectOn<TNode>::GetCurrentModuleScope() {
  return m_class;
}
template <class TNode>
CModuleTable* CScriptObjectOn<TNode>::GetModuleTable() {
  return Owner().GetModuleTable();
}
template <class TNode>
void CScriptObjectOn<TNode>::RaiseEvent(const CCommandValue& event) {
  Owner().RaiseEvent(event);
}
template <class TNode>
void CScriptObjectOn<TNode>::AddMessageListener(platform::CMessageListener* listener,
                                                int priority) {
  Owner().AddMessageListener(listener, priority);
}
template <class TNode>
void CScriptObjectOn<TNode>::RemoveMessageListener(platform::CMessageListener* listener) {
  Owner().RemoveMessageListener(listener);
}
template <class TNode>
CExecutionContext* CScriptObjectOn<TNode>::GetCreationContext() {
  return Owner().GetCreationContext();
}
template <class TNode>
CExecutionContext* CScriptObjectOn<TNode>::GetParentContext() {
  // The object is no level of its own in the chain of contexts: its script sees the same parent,
  // root and stage as the owning context.
  return Owner().GetParentContext();
}
template <class TNode>
CExecutionContext* CScriptObjectOn<TNode>::GetRootContext() {
  return Owner().GetRootContext();
}
template <class TNode>
CExecutionContext* CScriptObjectOn<TNode>::GetStageContext() {
  return Owner().GetStageContext();
}
template <class TNode>
CStageManager* CScriptObjectOn<TNode>::GetStageManager() {
  return Owner().GetStageManager();
}
template <class TNode>
CSharedTextScale* CScriptObjectOn<TNode>::GetSharedTextScale() {
  return Owner().GetSharedTextScale();
}
template <class TNode>
CFocusNavigator* CScriptObjectOn<TNode>::GetFocusNavigator() {
  return Owner().GetFocusNavigator();
}
template <class TNode>
CControlGroupIndex* CScriptObjectOn<TNode>::GetControlGroupIndex() {
  return Owner().GetControlGroupIndex();
}
template <class TNode>
CStageSound* CScriptObjectOn<TNode>::GetSoundSystem() {
  return Owner().GetSoundSystem();
}
template <class TNode>
void CScriptObjectOn<TNode>::Trace(const std::string& text, int value) {
  Owner().Trace(text, value);
}

template <class TNode>
void CScriptObjectOn<TNode>::NotifyWait(int channel) {
  CScriptScope::NotifyWait(channel);
  // Unlike the plain forwards above, this one allows for an object without context: the held wait
  // still hears of the channel, and nothing is passed up.
  if (this->GetContext() != nullptr) Owner().NotifyWait(channel);
}

// ---- Lookups ----

template <class TNode>
CVariable* CScriptObjectOn<TNode>::FindVariableBeyondLocals(int symbol, const std::string& name) {
  // Members come first, so a member hides a module global of the same name.
  if (CVariable* member = m_members.Find(symbol, name)) return member;
  if (m_module != nullptr) {
    if (CVariable* global = m_module->GetGlobalScope().GetVariables().Find(symbol, name))
      return global;
  }
  return FindGlobalVariable(name);
}

template <class TNode>
CVariable* CScriptObjectOn<TNode>::FindGlobalVariable(const std::string& name) {
  // Goes straight to the owner, past the object's members and its module's globals; those are
  // searched only by FindVariableBeyondLocals.
  return Owner().GetVariableLookup()->FindGlobalVariable(name);
}

template <class TNode>
CStructDeclaration* CScriptObjectOn<TNode>::FindStruct(const std::string& className) {
  return Owner().GetVariableLookup()->FindStruct(className);
}

template <class TNode>
int CScriptObjectOn<TNode>::GetCompilerMode() {
  return Owner().GetVariableLookup()->GetCompilerMode();
}

template <class TNode>
const CCodeBlock* CScriptObjectOn<TNode>::FindClassFunction(const std::string& name) const {
  return m_class != nullptr ? static_cast<const CModuleScope*>(m_class)->FindFunction(name)
                            : nullptr;
}

template <class TNode>
bool CScriptObjectOn<TNode>::IsFunction(const std::string& name) {
  // The order of class, queries and owner is the same in GetFunctionType and CallFunction. It has
  // to stay so, or the type checked could belong to another function than the one called.
  return FindClassFunction(name) != nullptr || GetObjectSites().queries().Find(name) != nullptr ||
         Owner().GetFunctionLookup()->IsFunction(name);
}

template <class TNode>
CScriptType& CScriptObjectOn<TNode>::GetFunctionType(
    CScriptType& result, const std::string& name, const std::vector<CScriptType>& argumentTypes) {
  if (const CCodeBlock* function = FindClassFunction(name)) {
    result = function->CheckArguments(argumentTypes);
    return result;
  }
  if (GetObjectSites().queries().Find(name) != nullptr)
    return GetObjectSites().queries().GetResultType(result, name, argumentTypes, nullptr);
  return Owner().GetFunctionLookup()->GetFunctionType(result, name, argumentTypes);
}

template <class TNode>
bool CScriptObjectOn<TNode>::QuerySideEffects(const std::string& name, bool* sideEffects) {
  if (GetObjectSites().queries().Find(name) != nullptr) {
    // The pointer may be null when the caller only wants to know whether the name is known; the
    // return value tells that.
    if (sideEffects != nullptr) *sideEffects = false;
    return true;
  }
  return Owner().GetFunctionLookup()->QuerySideEffects(name, sideEffects);
}

template <class TNode>
CVariant& CScriptObjectOn<TNode>::CallFunction(CVariant& result, const CFunctionCall& call) {
  if (const CCodeBlock* function = FindClassFunction(call.GetName())) {
    result = function->CallSynchronously(*this, call.GetArguments());
    return result;
  }
  if (GetObjectSites().queries().Find(call.GetName()) != nullptr) {
    // The query is asked about this object itself, passed as a plain decor.
    return GetObjectSites().queries().Call(result, static_cast<CDecor*>(this), call);
  }
  return Owner().GetFunctionLookup()->CallFunction(result, call);
}

template <class TNode>
CVariant& CScriptObjectOn<TNode>::CallMethod(CVariant& result, CVariableMap* members,
                                             const std::string& className,
                                             const CFunctionCall& call) {
  return Owner().GetFunctionLookup()->CallMethod(result, members, className, call);
}

// ---- The config-listening layer ----

template <class TObject>
CConfigObjectOn<TObject>::~CConfigObjectOn() {
  // Must happen here, while m_listener still exists, because the chain holds its address. The
  // qualified name fixes the call to this class's version, as parts of derived classes are already
  // destroyed.
  if (this->IsStarted()) CConfigObjectOn::ReleaseActions();
}

template <class TObject>
void CConfigObjectOn<TObject>::Start() {
  TObject::Start();
  // The constructor's first slice has run inside the base's Start by now, so no window message
  // reaches the object through this listener before that.
  this->AddMessageListener(&m_listener, 0);
  m_listening = true;
}

template <class TObject>
void CConfigObjectOn<TObject>::Stop() {
  // The flag keeps removals paired with additions: a Stop that follows Suspend does not remove the
  // listener a second time. Leaving before the base stops keeps messages away from a half-stopped
  // object.
  if (m_listening) this->RemoveMessageListener(&m_listener);
  m_listening = false;
  TObject::Stop();
}

template <class TObject>
void CConfigObjectOn<TObject>::ReleaseActions() {
  // For an object that is not started, the release in the base classes is skipped as well.
  if (!this->IsStarted()) return;
  if (m_listening) this->RemoveMessageListener(&m_listener);
  m_listening = false;
  TObject::ReleaseActions();
}

template <class TObject>
void CConfigObjectOn<TObject>::Suspend() {
  if (m_listening) this->RemoveMessageListener(&m_listener);
  m_listening = false;
  TObject::Suspend();
}

template <class TObject>
void CConfigObjectOn<TObject>::Resume() {
  TObject::Resume();
  // Mirrors Suspend in reverse order: the object is resumed before messages can reach it. The
  // listener is added without asking m_listening, so each call relies on an earlier Suspend.
  this->AddMessageListener(&m_listener, 0);
  m_listening = true;
}

template <class TObject>
void CConfigObjectOn<TObject>::OnSettingChanged(int, int) {
  CVariant changed;
  // The command carries no parameters, so the script learns that something changed but not what.
  // Being an ordinary message, it is ignored while the object is locked.
  changed.SetCommand(CCommandValue("OnConfig_Changed"));
  this->ReceiveMessage(changed);
}

template <class TObject>
int CConfigObjectOn<TObject>::OnWindowMessage(platform::WindowHandle, uint32_t message,
                                              platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == platform::WM_CONFIG_CHANGED)
    OnSettingChanged(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}
