/*
 * Runs scripts for tests in a scope that takes the place of a stage. Start puts a routine on the
 * script thread, and each RunFrame moves the clock and hands the measured time to a time slice,
 * for which NextEntry supplies the instructions and AdvanceContent takes the script time.
 * RunFrame, AdvanceContent and AddNote share the slice's start and the time advanced in it, which
 * is how a note gets its time. Functions are sought in the running module alone, variables there
 * first and then among the scope's globals.
 */
#include "tests/support/script_test_scope.h"

#include "foundation/clock.h"
#include "foundation/exception.h"
#include "platform/platform.h"
#include "script/compiler/code_block.h"
#include "script/values/command_value.h"
#include "script/values/native_function.h"

namespace velmora_test {

namespace {

// The stage's source-file id and lines, which the test scope answers with.
constexpr int kStageFileId = 20529;
constexpr int kLineNoValue = 1345;
constexpr int kLineEndlessLoop = 1486;
constexpr int kLineNoModule = 1691;
constexpr int kLineNoRoutine = 1694;

}  // namespace

CTestScriptScope::CTestScriptScope()
    : m_noteCommand([this](CExecutionContext& context, const CVariant& value) {
        // A note run in another context is refused with false, so with several scopes alive each
        // logs its own notes only.
        if (&context != this) return false;
        AddNote(value);
        return true;
      }),
      m_keptStopHook(SetStopRequestHook([this] { ++stops; })) {
  root.SetContext(this);
  root.Start();
  root.Appear();
  modules.SetHost(this);
  m_lastFrame = GetTimeMs();
  m_sliceStart = m_lastFrame;
}

CTestScriptScope::~CTestScriptScope() {
  // The wait ends while the root, the listeners and the fake factory still exist, since members
  // are destroyed only after this body. The stop hook captures this scope, so the kept one must go
  // back before the scope is gone.
  EndWait();
  SetStopRequestHook(m_keptStopHook);
}

void CTestScriptScope::Start(const std::string& file, const std::string& routine) {
  GetScriptThread()->Call(CFilePath(file), routine);
  SetRunning(true);
}

void CTestScriptScope::RunFrame(unsigned ms) {
  platform::Clock().SleepMilliseconds(ms);
  const uint32_t now = GetTimeMs();
  // The slice begins at the previous frame, so m_lastFrame is read here before it is overwritten.
  // With the previous frame at 100 and the clock now at 116, script time starts at 100 and the
  // slice gets 16 ms.
  m_sliceStart = m_lastFrame;
  m_sliceAdvanced = 0;
  m_lastFrame = now;
  RunTimeSlice(now - m_sliceStart);
}

void CTestScriptScope::RunFrames(unsigned ms, int count) {
  for (int i = 0; i < count; ++i) RunFrame(ms);
}

int CTestScriptScope::SendMessage(uint32_t message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
  return listeners.Dispatch(nullptr, message, wParam, lParam);
}

void CTestScriptScope::AddNote(const CVariant& value) {
  // A value with the text "on", noted after 16 ms of a slice that began at 100, is logged as
  // "on@116".
  notes.push_back(NoteText(value) + "@" + std::to_string(GetScriptTime()));
}

CVariant CTestScriptScope::Evaluate(const CExpression& expression) {
  return EvaluateIn(expression, kStageFileId, kLineNoValue);
}

const CVariant& CTestScriptScope::EvaluateValue(const CExpression& expression) {
  return EvaluateValueIn(expression, kStageFileId, kLineNoValue);
}

void CTestScriptScope::JumpToEntry(const CCommandValue& command) {
  GetScriptThread()->CallLocal(command.GetName());
  BindEntryArguments(modules, command, kStageFileId, kLineNoModule, kLineNoRoutine);
}

void CTestScriptScope::CallEntry(const CFilePath& file, const CCommandValue& command) {
  GetScriptThread()->Call(file, command.GetName());
  BindEntryArguments(modules, command, kStageFileId, kLineNoModule, kLineNoRoutine);
}

CModuleScope* CTestScriptScope::GetCurrentModuleScope() {
  // A stopped thread gives null here before its module is looked for; CurrentModule itself makes
  // no such check.
  if (GetScriptThread()->IsStopped()) return nullptr;
  CScriptModule* module = CurrentModule();
  return module != nullptr ? &module->GetGlobalScope() : nullptr;
}

void CTestScriptScope::AddMessageListener(platform::CMessageListener* listener, int priority) {
  listeners.AddListener(listener, priority);
}

void CTestScriptScope::RemoveMessageListener(platform::CMessageListener* listener) {
  listeners.RemoveListener(listener);
}

CScriptModule* CTestScriptScope::ModuleOfCurrentFile() {
  const CFilePath file = GetScriptThread()->GetCurrentFile();
  // A thread without a file has an empty path, which is answered with null without asking the
  // table.
  return file.GetRawName().empty() ? nullptr : modules.Find(file);
}

CVariable* CTestScriptScope::FindVariableBeyondLocals(int symbol, const std::string& name) {
  // A module's global hides a global of the same name in the scope, which is reached only when the
  // module is null or lacks the name.
  if (CScriptModule* module = CurrentModule()) {
    if (CVariable* global = module->GetGlobalScope().GetVariables().Find(symbol, name))
      return global;
  }
  return FindGlobalVariable(name);
}

CStructDeclaration* CTestScriptScope::FindStruct(const std::string& className) {
  CScriptModule* module = CurrentModule();
  return module != nullptr ? module->FindStruct(className) : nullptr;
}

const CCodeBlock* CTestScriptScope::FindFunction(const std::string& name) {
  return FindFunction(CurrentModule(), name);
}

const CCodeBlock* CTestScriptScope::FindFunction(CScriptModule* module, const std::string& name) {
  return module != nullptr ? module->GetGlobalScope().FindFunction(name) : nullptr;
}

CScriptType& CTestScriptScope::GetFunctionType(CScriptType& result, const std::string& name,
                                               const std::vector<CScriptType>& argumentTypes) {
  const CCodeBlock* function = FindFunction(name);
  // An unknown function yields a default CScriptType rather than an error; the reference returned
  // is the caller's own result.
  result = function != nullptr ? function->CheckArguments(argumentTypes) : CScriptType();
  return result;
}

CVariant& CTestScriptScope::CallFunction(CVariant& result, const CFunctionCall& call) {
  // The arguments are taken into a local vector because TryCallFunction needs a span it may
  // change. With a null target nothing is remembered, so this path searches by name on each call,
  // and a name not found becomes an exception.
  std::vector<CVariant> arguments = call.GetArguments();
  if (!TryCallFunction(result, call.GetName(), call.GetBuiltin(), arguments, nullptr))
    throw CException_Operate("");
  return result;
}

bool CTestScriptScope::TryCallFunction(CVariant& result, const std::string& name,
                                       const CNativeFunction*, std::span<CVariant> arguments,
                                       CCallTarget* target) {
  // The search depends on the running module only, and holds while the table's stamp does.
  CScriptModule* module = CurrentModule();
  const void* moduleScope = module != nullptr ? &module->GetGlobalScope() : nullptr;
  // A call target remembers the function under the module scope and the table's stamp. If either
  // differs from what was kept, the search by name runs again and the new result is kept. A failed
  // search returns before Keep, so a missing function is never remembered as missing.
  const CCodeBlock* function =
      target != nullptr
          ? static_cast<const CCodeBlock*>(target->Find(nullptr, moduleScope, modules.GetStamp()))
          : nullptr;
  if (function == nullptr) {
    function = FindFunction(module, name);
    if (function == nullptr) return false;
    if (target != nullptr) target->Keep(nullptr, moduleScope, modules.GetStamp(), function);
  }
  if (target != nullptr) KeepCounts(*target, modules.GetStampLocation());
  function->CallInPlace(*this, arguments, result);
  return true;
}

CVariant& CTestScriptScope::CallMethod(CVariant&, CVariableMap*, const std::string&,
                                       const CFunctionCall&) {
  throw CException_Operate("");
}

void CTestScriptScope::AdvanceContent(unsigned ms) {
  ticks.push_back(ms);
  // The time is added before the root ticks, so a note logged during the tick already carries the
  // advanced script time.
  m_sliceAdvanced += ms;
  root.Tick(ms);
}

const CCodeBlockEntry* CTestScriptScope::NextEntry(CScriptThread& thread) {
  return thread.NextInstructionFromFile(modules);
}

CEndlessLoopSite CTestScriptScope::GetNoValueSite() { return {kStageFileId, kLineNoValue}; }

CEndlessLoopSite CTestScriptScope::GetEndlessLoopSite() {
  return CEndlessLoopSite{kStageFileId, kLineEndlessLoop};
}

}  // namespace velmora_test
