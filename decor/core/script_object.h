#pragma once
// Script object decors. CObjectBase is a decor that is also a script scope: its thread runs the
// methods of one script class, whose member variables are the object's own. Scripts drive it by
// messages: a message named like a method of the class starts that method with the message's
// parameters, abandoning whatever the object's script was doing. "#Lock" stops messages from
// starting methods until "#Unlock" (or a new Start). The object runs its script each frame from
// its tick, inside the frame's time: waits split the frame between the script and the children.
//
// Its execution context answers what concerns its own script (thread, class scope, variables,
// held wait, instruction dispatch) and passes every other request to the context of the decor
// (its owner). Names resolve through the local variables, the members, the module's globals,
// then the owner; functions through the class, the decor queries, then the owner.
//
// CObject is the script's Object decor: while it is in the tree and not suspended it listens for
// configuration changes (0x8001) and sends itself "OnConfig_Changed".

#include <string>

#include "decor/core/node.h"
#include "decor/core/script_scope.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"
#include "script/values/command_value.h"
#include "script/values/variable.h"

class CModuleScope;
class CScriptModule;

class CObjectBase : public CNode, public CScriptScope {
 public:
  // Unlinked, not running, not prepared, not silent. The class command's name is the class, its
  // parameters the creation arguments.
  CObjectBase(int x, int y, int orderKey, const CFilePath& scriptFile,
              const CCommandValue& classCommand);
  // The node part, the script file, the class command and the silent flag; no script state.
  CObjectBase(const CObjectBase& other);
  ~CObjectBase() override;

  // A silent object never reports a running action.
  void SetSilent(bool silent) { m_silent = silent; }
  bool IsSilent() const { return m_silent; }
  bool IsInputLocked() const { return m_inputLocked; }
  CVariableMap& GetMembers() { return m_members; }
  const CCommandValue& GetClassCommand() const { return m_classCommand; }

  // ---- Decor operations ----

  CDecor* Clone() const override;
  // Unlocks, loads the class (unless prepared ahead) and starts its constructor, a method named
  // like the class, with the creation arguments; then runs the script for 0 ms.
  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  // The Tempo channel with the real time, then the script's slice with the time scaled by tempo.
  void Tick(unsigned elapsedMs) override;
  // "#Lock" and "#Unlock" lock and unlock; then, unless locked, a message naming a method of the
  // class starts it. Other messages are ignored.
  void ReceiveMessage(const CVariant& message) override;
  // Runs in the object's context: waits are held, statements run, actions go to the channels.
  void RunAction(CAction& request) override;
  void Suspend() override;
  void LockInput() override;
  void UnlockInput() override;
  int GetKind() const override;
  // Channels 1 (All) and 6 (Effect) also count the running script; nothing when silent.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // Sends itself "OnEnter".
  void OnEnter(int value) override;
  bool IsScriptObject() override { return true; }
  CExecutionContext* FindScriptContext() override { return this; }
  // Compiles the script file's module when needed (through the owner's module table) and finds
  // the class; a missing table, module or class is fatal.
  void Link() override;
  void Unlink() override;
  // Hooks of the controls built on the object.
  virtual void OnLocked() {}
  virtual void OnUnlocked() {}

  // ---- Script operations ----

  // Abandons what the script did and starts the method the command names with its parameters,
  // then runs it for 0 ms.
  void StartScriptAt(const CCommandValue& command);
  // The class's members, copied from its declarations; running. An empty class name stops it.
  void LoadClass();
  // A "ready" block prepares the object ahead: the class is loaded and the constructor's
  // instructions go one by one to the ready state's collector, below the object's path; Start
  // then neither loads the class nor runs the constructor again.
  void PrepareForReady(CReadyState& readyState, const std::string& path);

  // ---- CExecutionContext ----

  CVariant Evaluate(const CExpression& expression) override;
  void YieldFrame() override;
  void JumpToEntry(const CCommandValue& command) override;
  // An object has no entries of other files: fatal.
  void CallEntry(const CFilePath& file, const CCommandValue& command) override;
  CModuleScope* GetCurrentModuleScope() override;
  CModuleTable* GetModuleTable() override;
  void RaiseEvent(const CCommandValue& event) override;
  void AddMessageListener(platform::CMessageListener* listener, int priority) override;
  void RemoveMessageListener(platform::CMessageListener* listener) override;
  CDecor* GetRootDecor() override { return this; }
  CExecutionContext* GetCreationContext() override;
  CExecutionContext* GetParentContext() override;
  CExecutionContext* GetRootContext() override;
  CExecutionContext* GetStageContext() override;
  CStageManager* GetStageManager() override;
  CSharedTextScale* GetSharedTextScale() override;
  CFocusNavigator* GetFocusNavigator() override;
  CControlGroupIndex* GetControlGroupIndex() override;
  CStageSound* GetSoundSystem() override;
  void Trace(const std::string& text, int value) override;
  // The held wait hears of the channel, then the owner.
  void NotifyWait(int channel) override;

  // ---- CVariableLookup ----

  CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override;
  CStructDeclaration* FindStruct(const std::string& className) override;
  int GetCompilerMode() override;

  // ---- CFunctionLookup ----

  bool IsFunction(const std::string& name) override;
  CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                               const std::vector<CScriptType>& argumentTypes) override;
  bool QuerySideEffects(const std::string& name, bool* sideEffects) override;
  CVariant& CallFunction(CVariant& result, const CFunctionCall& call) override;
  CVariant& CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                       const CFunctionCall& call) override;

  // ---- CScriptSliceOwner ----

  // The children, then the node's own actions.
  void AdvanceContent(unsigned ms) final;
  const CCodeBlockEntry* NextEntry(CScriptThread& thread) final;

 protected:
  // Action requests with an empty target go to the node's channels.
  void RunRequest(CAction& request) override { CNode::RunAction(request); }
  CEndlessLoopSite GetEndlessLoopSite() override;
  CEndlessLoopSite GetNoValueSite() override;
  // The context of the decor, which the object passes what is not its own.
  CExecutionContext& Owner();

 private:
  // The method of the class named like the thread's current label binds the command's
  // parameters.
  void BindMethodArguments(const CCommandValue& command);
  const CCodeBlock* FindClassFunction(const std::string& name) const;

  CFilePath m_scriptFile;
  CCommandValue m_classCommand;
  CScriptModule* m_module = nullptr;
  CModuleScope* m_class = nullptr;
  bool m_inputLocked = false;
  bool m_prepared = false;
  CVariableMap m_members;
  bool m_silent = false;
};

class CObject : public CObjectBase {
 public:
  using CObjectBase::CObjectBase;
  CObject(const CObject& other);
  // When started: leaves the chain and releases as ReleaseActions does.
  ~CObject() override;

  CDecor* Clone() const override;
  // Joins the context's listener chain with priority 0 after starting.
  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  void Suspend() override;
  void Resume() override;

 protected:
  // A setting changed (the message 0x8001: its change code and new value). The object sends
  // itself "OnConfig_Changed"; controls that follow a setting override it.
  virtual void OnSettingChanged(int code, int value);
  // Every window message of the context's chain while the object listens; nonzero stops the
  // chain. The object hands 0x8001 to OnSettingChanged and lets every message go on; controls
  // that watch the pointer or keys override it and end with the object's.
  virtual int OnWindowMessage(platform::WindowHandle window, uint32_t message,
                              platform::WPARAM wParam, platform::LPARAM lParam);

 private:
  // Hands every message to OnWindowMessage.
  class CConfigListener : public platform::CMessageListener {
   public:
    explicit CConfigListener(CObject& object) : m_object(object) {}
    int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                  platform::LPARAM lParam) override;

   private:
    CObject& m_object;
  };

  CConfigListener m_listener{*this};
  bool m_listening = false;
};
