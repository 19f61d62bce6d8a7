/*
 * Gives each operation of the interface a fixed answer and keeps no state, so calls that would
 * change something leave later answers as they were. The context getters are the exception to the
 * null pointers: they return the object itself, so code that asks for its parent, root or stage
 * context gets one it can call.
 */
#pragma once
// An execution context that has nothing: every operation a scope must answer answers null,
// false or nothing. Test doubles derive from it and override what their tests use.

#include <string>

#include "script/values/script_interfaces.h"
#include "script/values/variant.h"

namespace velmora_test {

class CNullExecutionContext : public CExecutionContext {
 public:
  CVariant Evaluate(const CExpression&) override { return CVariant(); }
  void YieldFrame() override {}
  void StopScript() override {}
  void JumpToEntry(const CCommandValue&) override {}
  void CallEntry(const CFilePath&, const CCommandValue&) override {}
  void SetRunning(bool) override {}
  // Agrees with CanRun: the script counts as stopped from the start, and SetRunning does not
  // change that. A double that needs a running script has to override both queries.
  bool IsScriptStopped() override { return true; }
  bool CanRun() override { return false; }
  void EndWait() override {}
  CScriptThread* GetScriptThread() override { return nullptr; }
  CModuleScope* GetCurrentModuleScope() override { return nullptr; }
  CModuleTable* GetModuleTable() override { return nullptr; }
  CScopeStack* GetScopeStack() override { return nullptr; }
  void RaiseEvent(const CCommandValue&) override {}
  void RunInstruction(const std::string&, const CInstructionRoot*) override {}
  // Goes through the virtual RunInstruction, so a double that overrides only that one also
  // receives the instructions passed here.
  void ExecuteInstruction(const CInstructionRoot* instruction) override {
    RunInstruction(std::string(), instruction);
  }
  void AddMessageListener(platform::CMessageListener*, int) override {}
  void RemoveMessageListener(platform::CMessageListener*) override {}
  CDecor* GetRootDecor() override { return nullptr; }
  CExecutionContext* GetCreationContext() override { return this; }
  // A walk up the parents never reaches null here; it has to end by comparing with the root
  // context, which is this same object.
  CExecutionContext* GetParentContext() override { return this; }
  CExecutionContext* GetRootContext() override { return this; }
  CExecutionContext* GetStageContext() override { return this; }
  CStageManager* GetStageManager() override { return nullptr; }
  CSharedTextScale* GetSharedTextScale() override { return nullptr; }
  CFocusNavigator* GetFocusNavigator() override { return nullptr; }
  CControlGroupIndex* GetControlGroupIndex() override { return nullptr; }
  CStageSound* GetSoundSystem() override { return nullptr; }
  void Trace(const std::string&, int) override {}
  CVariableLookup* GetVariableLookup() override { return nullptr; }
  CFunctionLookup* GetFunctionLookup() override { return nullptr; }
};

}  // namespace velmora_test
