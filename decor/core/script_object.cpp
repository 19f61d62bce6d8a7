#include "decor/core/script_object.h"

#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/core/decor_queries.h"
#include "decor/core/ready_state.h"
#include "foundation/error_dialogs.h"
#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"

namespace {

// Source-file ids and lines of the object's fatal errors.
constexpr int kLinkFileId = 20081;
constexpr int kLineLinkNoTable = 153;
constexpr int kLineLinkNoModule = 156;
constexpr int kLineLinkNoClass = 159;
constexpr int kContextFileId = 20083;
constexpr int kLineCallEntry = 48;
constexpr int kObjectFileId = 20084;
constexpr int kLineSliceLoop = 309;
constexpr int kLineBindNoClass = 339;
constexpr int kLineBindNoMethod = 343;
constexpr int kLineLoadNoTable = 355;
constexpr int kLineLoadNoModule = 358;
constexpr int kLineLoadNoClass = 361;
constexpr int kLineNoValue = 380;
constexpr int kLinePrepareLoop = 416;

bool CountsScript(int channel) { return channel == kChannelAll || channel == kChannelEffect; }

}  // namespace

CObjectBase::CObjectBase(int x, int y, int orderKey, const CFilePath& scriptFile,
                         const CCommandValue& classCommand)
    : CNode(x, y, orderKey), m_scriptFile(scriptFile), m_classCommand(classCommand) {}

CObjectBase::CObjectBase(const CObjectBase& other)
    : CNode(other),
      m_scriptFile(other.m_scriptFile),
      m_classCommand(other.m_classCommand),
      m_silent(other.m_silent) {}

CObjectBase::~CObjectBase() = default;

CDecor* CObjectBase::Clone() const { return new CObjectBase(*this); }

int CObjectBase::GetKind() const { return kDecorObject; }

CExecutionContext& CObjectBase::Owner() { return *GetContext(); }

void CObjectBase::Start() {
  m_inputLocked = false;
  CloseSlice();
  CNode::Start();
  // A prepared object ran its constructor into the ready block already.
  if (!m_prepared) {
    LoadClass();
    if (m_class != nullptr && m_class->HasMethod(m_classCommand.GetName()))
      StartScriptAt(m_classCommand);
  }
  Tick(0);
}

void CObjectBase::Stop() {
  EndWait();
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  CNode::Stop();
}

void CObjectBase::ReleaseActions() {
  m_prepared = false;
  SetRunning(false);
  CloseSlice();
  m_module = nullptr;
  m_class = nullptr;
  EndWait();
  CNode::ReleaseActions();
}

void CObjectBase::Suspend() {
  CloseSlice();
  CNode::Suspend();
}

void CObjectBase::Tick(unsigned elapsedMs) {
  StepTempo(elapsedMs);
  RunTimeSlice(static_cast<unsigned>(std::trunc(GetTempo() * elapsedMs)));
}

void CObjectBase::AdvanceContent(unsigned ms) {
  ForEachChildSafely([ms](CDecor* child) { child->Tick(ms); });
  TickContent(ms);
}

const CCodeBlockEntry* CObjectBase::NextEntry(CScriptThread& thread) {
  return m_class != nullptr ? thread.NextInstructionFromScope(*m_class) : nullptr;
}

CEndlessLoopSite CObjectBase::GetNoValueSite() { return {kObjectFileId, kLineNoValue}; }

CEndlessLoopSite CObjectBase::GetEndlessLoopSite() { return {kObjectFileId, kLineSliceLoop}; }

void CObjectBase::ReceiveMessage(const CVariant& message) {
  const CCommandValue* command = message.GetKind() == kKindCommand ? message.GetCommand() : nullptr;
  if (command == nullptr) return;
  if (command->GetName() == "#Lock") LockInput();
  if (command->GetName() == "#Unlock") UnlockInput();
  if (m_inputLocked || m_class == nullptr) return;
  if (m_class->HasMethod(command->GetName())) StartScriptAt(*command);
}

void CObjectBase::RunAction(CAction& request) { RunInstruction(std::string(), &request); }

void CObjectBase::LockInput() {
  m_inputLocked = true;
  OnLocked();
}

void CObjectBase::UnlockInput() {
  m_inputLocked = false;
  OnUnlocked();
}

bool CObjectBase::IsActionRunning(int channel) {
  if (m_silent) return false;
  if (CNode::IsActionRunning(channel)) return true;
  return CountsScript(channel) && !GetScriptThread()->IsStopped();
}

unsigned CObjectBase::GetRestActionTime(int channel) {
  if (m_silent) return 0;
  if (CountsScript(channel) && !GetScriptThread()->IsStopped()) return static_cast<unsigned>(-1);
  return CNode::GetRestActionTime(channel);
}

void CObjectBase::OnEnter(int value) {
  CNode::OnEnter(value);
  CVariant message;
  message.SetCommand(CCommandValue("OnEnter"));
  ReceiveMessage(message);
}

void CObjectBase::Link() {
  CNode::Link();
  if (m_classCommand.GetName().empty()) return;
  CModuleTable* table = GetContext() != nullptr ? Owner().GetModuleTable() : nullptr;
  if (table == nullptr) RaiseScriptInternalError(kLinkFileId, kLineLinkNoTable);
  table->GetModule(m_scriptFile);
  m_module = table->Find(m_scriptFile);
  if (m_module == nullptr) RaiseScriptInternalError(kLinkFileId, kLineLinkNoModule);
  m_class = m_module->FindClass(m_classCommand.GetName());
  if (m_class == nullptr) RaiseScriptInternalError(kLinkFileId, kLineLinkNoClass);
}

void CObjectBase::Unlink() {
  m_module = nullptr;
  m_class = nullptr;
  CNode::Unlink();
}

void CObjectBase::StartScriptAt(const CCommandValue& command) {
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  SetRunning(true);
  EndWait();
  JumpToEntry(command);
  Tick(0);
}

void CObjectBase::LoadClass() {
  if (m_classCommand.GetName().empty()) {
    m_module = nullptr;
    m_class = nullptr;
    StopScript();
    return;
  }
  CModuleTable* table = GetContext() != nullptr ? Owner().GetModuleTable() : nullptr;
  if (table == nullptr) RaiseScriptInternalError(kObjectFileId, kLineLoadNoTable);
  m_module = table->Find(m_scriptFile);
  if (m_module == nullptr) RaiseScriptInternalError(kObjectFileId, kLineLoadNoModule);
  m_class = m_module->FindClass(m_classCommand.GetName());
  if (m_class == nullptr) RaiseScriptInternalError(kObjectFileId, kLineLoadNoClass);
  m_members = m_class->GetVariables();
  SetRunning(true);
}

void CObjectBase::PrepareForReady(CReadyState& readyState, const std::string& path) {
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
  while (const CCodeBlockEntry* entry = thread.NextInstructionFromScope(*m_class)) {
    readyState.CollectEntry(*this, path, *entry);
    if (++passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(kObjectFileId, kLinePrepareLoop, 0);
      passes = 0;
    }
  }
}

void CObjectBase::BindMethodArguments(const CCommandValue& command) {
  if (m_class == nullptr) RaiseScriptInternalError(kObjectFileId, kLineBindNoClass);
  const CCodeBlock* method = m_class->GetMethod(GetScriptThread()->GetCurrentLabel());
  if (method == nullptr) RaiseScriptInternalError(kObjectFileId, kLineBindNoMethod);
  method->BindArguments(*this, command);
}

// ---- CExecutionContext ----

CVariant CObjectBase::Evaluate(const CExpression& expression) {
  return EvaluateIn(expression, kObjectFileId, kLineNoValue);
}

void CObjectBase::YieldFrame() {
  CloseSlice();
  Owner().YieldFrame();
}

void CObjectBase::JumpToEntry(const CCommandValue& command) {
  GetScriptThread()->Call(CFilePath(), command.GetName());
  BindMethodArguments(command);
}

void CObjectBase::CallEntry(const CFilePath&, const CCommandValue&) {
  RaiseScriptInternalError(kContextFileId, kLineCallEntry);
}

CModuleScope* CObjectBase::GetCurrentModuleScope() { return m_class; }
CModuleTable* CObjectBase::GetModuleTable() { return Owner().GetModuleTable(); }
void CObjectBase::RaiseEvent(const CCommandValue& event) { Owner().RaiseEvent(event); }
void CObjectBase::AddMessageListener(platform::CMessageListener* listener, int priority) {
  Owner().AddMessageListener(listener, priority);
}
void CObjectBase::RemoveMessageListener(platform::CMessageListener* listener) {
  Owner().RemoveMessageListener(listener);
}
CExecutionContext* CObjectBase::GetCreationContext() { return Owner().GetCreationContext(); }
CExecutionContext* CObjectBase::GetParentContext() { return Owner().GetParentContext(); }
CExecutionContext* CObjectBase::GetRootContext() { return Owner().GetRootContext(); }
CExecutionContext* CObjectBase::GetStageContext() { return Owner().GetStageContext(); }
CStageManager* CObjectBase::GetStageManager() { return Owner().GetStageManager(); }
CSharedTextScale* CObjectBase::GetSharedTextScale() { return Owner().GetSharedTextScale(); }
CFocusNavigator* CObjectBase::GetFocusNavigator() { return Owner().GetFocusNavigator(); }
CControlGroupIndex* CObjectBase::GetControlGroupIndex() { return Owner().GetControlGroupIndex(); }
CStageSound* CObjectBase::GetSoundSystem() { return Owner().GetSoundSystem(); }
void CObjectBase::Trace(const std::string& text, int value) { Owner().Trace(text, value); }

void CObjectBase::NotifyWait(int channel) {
  CScriptScope::NotifyWait(channel);
  if (GetContext() != nullptr) Owner().NotifyWait(channel);
}

// ---- Lookups ----

CVariable* CObjectBase::FindVariableBeyondLocals(int symbol, const std::string& name) {
  if (CVariable* member = m_members.Find(symbol, name)) return member;
  if (m_module != nullptr) {
    if (CVariable* global = m_module->GetGlobalScope().GetVariables().Find(symbol, name))
      return global;
  }
  return FindGlobalVariable(name);
}

CVariable* CObjectBase::FindGlobalVariable(const std::string& name) {
  return Owner().GetVariableLookup()->FindGlobalVariable(name);
}

CStructDeclaration* CObjectBase::FindStruct(const std::string& className) {
  return Owner().GetVariableLookup()->FindStruct(className);
}

int CObjectBase::GetCompilerMode() { return Owner().GetVariableLookup()->GetCompilerMode(); }

const CCodeBlock* CObjectBase::FindClassFunction(const std::string& name) const {
  return m_class != nullptr ? static_cast<const CModuleScope*>(m_class)->FindFunction(name)
                            : nullptr;
}

bool CObjectBase::IsFunction(const std::string& name) {
  return FindClassFunction(name) != nullptr || ObjectDecorQueries().Find(name) != nullptr ||
         Owner().GetFunctionLookup()->IsFunction(name);
}

CScriptType& CObjectBase::GetFunctionType(CScriptType& result, const std::string& name,
                                          const std::vector<CScriptType>& argumentTypes) {
  if (const CCodeBlock* function = FindClassFunction(name)) {
    result = function->CheckArguments(argumentTypes);
    return result;
  }
  if (ObjectDecorQueries().Find(name) != nullptr)
    return ObjectDecorQueries().GetResultType(result, name, argumentTypes, nullptr);
  return Owner().GetFunctionLookup()->GetFunctionType(result, name, argumentTypes);
}

bool CObjectBase::QuerySideEffects(const std::string& name, bool* sideEffects) {
  if (ObjectDecorQueries().Find(name) != nullptr) {
    if (sideEffects != nullptr) *sideEffects = false;
    return true;
  }
  return Owner().GetFunctionLookup()->QuerySideEffects(name, sideEffects);
}

CVariant& CObjectBase::CallFunction(CVariant& result, const CFunctionCall& call) {
  if (const CCodeBlock* function = FindClassFunction(call.GetName())) {
    result = function->CallSynchronously(*this, call.GetArguments());
    return result;
  }
  if (ObjectDecorQueries().Find(call.GetName()) != nullptr) {
    return ObjectDecorQueries().Call(result, static_cast<CDecor*>(this), call);
  }
  return Owner().GetFunctionLookup()->CallFunction(result, call);
}

CVariant& CObjectBase::CallMethod(CVariant& result, CVariableMap* members,
                                  const std::string& className, const CFunctionCall& call) {
  return Owner().GetFunctionLookup()->CallMethod(result, members, className, call);
}

// ---- CObject ----

CObject::CObject(const CObject& other) : CObjectBase(other) {}

CObject::~CObject() {
  if (IsStarted()) CObject::ReleaseActions();
}

CDecor* CObject::Clone() const { return new CObject(*this); }

void CObject::Start() {
  CObjectBase::Start();
  AddMessageListener(&m_listener, 0);
  m_listening = true;
}

void CObject::Stop() {
  if (m_listening) RemoveMessageListener(&m_listener);
  m_listening = false;
  CObjectBase::Stop();
}

void CObject::ReleaseActions() {
  if (!IsStarted()) return;
  if (m_listening) RemoveMessageListener(&m_listener);
  m_listening = false;
  CObjectBase::ReleaseActions();
}

void CObject::Suspend() {
  if (m_listening) RemoveMessageListener(&m_listener);
  m_listening = false;
  CObjectBase::Suspend();
}

void CObject::Resume() {
  CObjectBase::Resume();
  AddMessageListener(&m_listener, 0);
  m_listening = true;
}

void CObject::OnSettingChanged(int, int) {
  CVariant changed;
  changed.SetCommand(CCommandValue("OnConfig_Changed"));
  ReceiveMessage(changed);
}

int CObject::OnWindowMessage(platform::WindowHandle, uint32_t message, platform::WPARAM wParam,
                             platform::LPARAM lParam) {
  if (message == platform::WM_CONFIG_CHANGED)
    OnSettingChanged(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

int CObject::CConfigListener::OnMessage(platform::WindowHandle window, uint32_t message,
                                        platform::WPARAM wParam, platform::LPARAM lParam) {
  return m_object.OnWindowMessage(window, message, wParam, lParam);
}
