#pragma once
// A script scope for tests over a CNode root, shaped like a stage: its own thread, module table,
// variable stack, window-message chain and held wait, lookups in the stage's order (locals, the
// running module's globals and functions, then the scope's own globals), and frames driven by the
// virtual clock. It logs what the script did:
// - ticks: the milliseconds each advance of script time gave the decors (only advances of more
//   than 0 ms), in order;
// - notes: "<value>@<script time in ms>" for every run of the test command "Note(v = <value>)"
//   in this scope (see note_command.h);
// - stops: the requests of "quit" to stop the application;
// - traces: the texts handed to Trace.
// While a scope lives, it holds a note command (so modules loaded on demand know "Note"), it is
// the stop hook and, through its fake factory, the maker of wait and select actions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/node.h"
#include "decor/core/script_scope.h"
#include "platform/message_listener.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/variable.h"
#include "tests/support/fake_wait_actions.h"
#include "tests/support/note_command.h"

namespace velmora_test {

class CTestScriptScope : public CScriptScope {
 public:
  CTestScriptScope();
  ~CTestScriptScope() override;

  // Starts the routine of the script file (a path under the pack folder, "Script\\Main.txt") and
  // sets the scope running.
  void Start(const std::string& file, const std::string& routine);
  // Moves the virtual clock on by ms and runs one time slice with the time the clock measured
  // since the previous frame.
  void RunFrame(unsigned ms);
  void RunFrames(unsigned ms, int count);
  // Offers a window message to the scope's listener chain; the chain's answer.
  int SendMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
  // The clock's time when the current slice began plus the script time it has advanced since.
  uint32_t GetScriptTime() const { return m_sliceStart + m_sliceAdvanced; }
  // Logs a note of the value at the current script time.
  void AddNote(const CVariant& value);

  CNode root{0, 0, 0};
  CModuleTable modules;
  platform::CMessageListenerList listeners;
  CVariableMap globals;
  CFakeWaitFactory waits;
  std::vector<unsigned> ticks;
  std::vector<std::string> notes;
  int stops = 0;
  std::vector<std::string> traces;

  // ---- CExecutionContext ----
  CVariant Evaluate(const CExpression& expression) override;
  const CVariant& EvaluateValue(const CExpression& expression) override;
  void YieldFrame() override { CloseSlice(); }
  void JumpToEntry(const CCommandValue& command) override;
  void CallEntry(const CFilePath& file, const CCommandValue& command) override;
  CModuleScope* GetCurrentModuleScope() override;
  CModuleTable* GetModuleTable() override { return &modules; }
  void RaiseEvent(const CCommandValue&) override {}
  void AddMessageListener(platform::CMessageListener* listener, int priority) override;
  void RemoveMessageListener(platform::CMessageListener* listener) override;
  CDecor* GetRootDecor() override { return &root; }
  CExecutionContext* GetCreationContext() override { return this; }
  CExecutionContext* GetParentContext() override { return this; }
  CExecutionContext* GetRootContext() override { return this; }
  CExecutionContext* GetStageContext() override { return this; }
  CStageManager* GetStageManager() override { return nullptr; }
  CSharedTextScale* GetSharedTextScale() override { return nullptr; }
  CFocusNavigator* GetFocusNavigator() override { return nullptr; }
  CControlGroupIndex* GetControlGroupIndex() override { return nullptr; }
  CStageSound* GetSoundSystem() override { return nullptr; }
  void Trace(const std::string& text, int value) override { traces.push_back(text); }

  // ---- CVariableLookup ----
  CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override { return globals.Find(name); }
  CStructDeclaration* FindStruct(const std::string& className) override;
  int GetCompilerMode() override { return 500; }

  // ---- CFunctionLookup ----
  bool IsFunction(const std::string& name) override { return FindFunction(name) != nullptr; }
  CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                               const std::vector<CScriptType>& argumentTypes) override;
  bool QuerySideEffects(const std::string&, bool*) override { return false; }
  CVariant& CallFunction(CVariant& result, const CFunctionCall& call) override;
  bool TryCallFunction(CVariant& result, const std::string& name, const CNativeFunction* builtin,
                       std::span<CVariant> arguments, CCallTarget* target) override;
  CVariant& CallMethod(CVariant& result, CVariableMap*, const std::string&,
                       const CFunctionCall&) override;

  // ---- CScriptSliceOwner ----
  void AdvanceContent(unsigned ms) override;
  const CCodeBlockEntry* NextEntry(CScriptThread& thread) override;

 protected:
  CEndlessLoopSite GetEndlessLoopSite() override;
  CEndlessLoopSite GetNoValueSite() override;

 private:
  // The module of the running routine, or null when the thread has no file.
  CScriptModule* CurrentModule() {
    if (CScriptModule* resolved = CScriptScope::GetScriptThread()->GetCurrentModule())
      return resolved;
    return ModuleOfCurrentFile();
  }
  // The module the table holds for the thread's file, or null.
  CScriptModule* ModuleOfCurrentFile();
  const CCodeBlock* FindFunction(const std::string& name);
  // The same in the module, which is CurrentModule's.
  static const CCodeBlock* FindFunction(CScriptModule* module, const std::string& name);

  uint32_t m_lastFrame = 0;
  uint32_t m_sliceStart = 0;
  uint32_t m_sliceAdvanced = 0;
  CNoteCommand m_noteCommand;
  CStopRequestHook m_keptStopHook;
};

}  // namespace velmora_test
