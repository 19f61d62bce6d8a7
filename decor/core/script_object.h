#pragma once
// Script object decors. A script object is a decor that is also a script scope: its thread runs
// the methods of one script class, whose member variables are the object's own. Scripts drive it
// by messages: a message named like a method of the class starts that method with the message's
// parameters, abandoning whatever the object's script was doing. "#Lock" stops messages from
// starting methods until "#Unlock" (or a new Start). The object runs its script each frame from
// its tick, inside the frame's time: waits split the frame between the script and the children.
//
// Its execution context answers what concerns its own script (thread, class scope, variables,
// held wait, instruction dispatch) and passes every other request to the context of the decor
// (its owner). Names resolve through the local variables, the members, the module's globals,
// then the owner; functions through the class, the decor queries, then the owner.
//
// The machinery is one template over the node class the object is: CObjectBase and CObject are
// the script's 2D Object decors (over CNode); the 3D stage builds its objects over its own node
// decor. The config-listening layer (CObject in 2D): while the object is in the tree and not
// suspended it listens for configuration changes (0x8001) and sends itself "OnConfig_Changed".
// The template members are defined in script_object_impl.h, which only the files that
// instantiate them include.

#include <string>

#include "decor/core/node.h"
#include "decor/core/script_scope.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"
#include "script/values/command_value.h"
#include "script/values/variable.h"

class CModuleScope;
class CNativeFunctionTable;
class CScriptModule;

// Where a kind of script object points its fatal errors and which decor queries it offers.
struct CScriptObjectSites {
  // Linking: no module table, module or class.
  int linkFileId;
  int linkNoTable;
  int linkNoModule;
  int linkNoClass;
  // Starting: no module table, module or class.
  int loadFileId;
  int loadNoTable;
  int loadNoModule;
  int loadNoClass;
  // The script: an endless time slice, an expression without value, an endless preparation, a
  // method that cannot bind its arguments (no class, no method).
  int scriptFileId;
  int sliceLoop;
  int noValue;
  int prepareLoop;
  int bindNoClass;
  int bindNoMethod;
  // A call of another file's entry.
  int callEntryFileId;
  int callEntry;
  // The built-in decor queries of the object's scripts.
  const CNativeFunctionTable& (*queries)();
};

template <class TNode>
class CScriptObjectOn : public TNode, public CScriptScope {
 public:
  // Unlinked, not running, not prepared, not silent. The class command's name is the class, its
  // parameters the creation arguments; the node is built from nodeArgs.
  template <class... TNodeArgs>
  CScriptObjectOn(const CFilePath& scriptFile, const CCommandValue& classCommand,
                  TNodeArgs... nodeArgs)
      : TNode(nodeArgs...), m_scriptFile(scriptFile), m_classCommand(classCommand) {}
  // The node part, the script file, the class command and the silent flag; no script state.
  CScriptObjectOn(const CScriptObjectOn& other);
  ~CScriptObjectOn() override;

  // A silent object never reports a running action.
  void SetSilent(bool silent) { m_silent = silent; }
  bool IsSilent() const { return m_silent; }
  bool IsInputLocked() const { return m_inputLocked; }
  CVariableMap& GetMembers() { return m_members; }
  const CCommandValue& GetClassCommand() const { return m_classCommand; }

  // ---- Decor operations ----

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
  // In the scratch value of the current level of evaluations, or in the storage the expression
  // denotes, without a copy.
  const CVariant& EvaluateValue(const CExpression& expression) override;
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
  void RunRequest(CAction& request) override { TNode::RunAction(request); }
  CEndlessLoopSite GetEndlessLoopSite() override;
  CEndlessLoopSite GetNoValueSite() override;
  // The context of the decor, which the object passes what is not its own.
  CExecutionContext& Owner();
  // Where this kind of object points its fatal errors and which queries it offers.
  virtual const CScriptObjectSites& GetObjectSites() const = 0;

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

// The config-listening layer over a script object class.
template <class TObject>
class CConfigObjectOn : public TObject {
 public:
  using TObject::TObject;
  CConfigObjectOn(const CConfigObjectOn& other) : TObject(other) {}
  // When started: leaves the chain and releases as ReleaseActions does.
  ~CConfigObjectOn() override;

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
    explicit CConfigListener(CConfigObjectOn& object) : m_object(object) {}
    int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                  platform::LPARAM lParam) override {
      return m_object.OnWindowMessage(window, message, wParam, lParam);
    }

   private:
    CConfigObjectOn& m_object;
  };

  CConfigListener m_listener{*this};
  bool m_listening = false;
};

// The script's 2D object base (kind 3009).
class CObjectBase : public CScriptObjectOn<CNode> {
 public:
  CObjectBase(int x, int y, int orderKey, const CFilePath& scriptFile,
              const CCommandValue& classCommand)
      : CScriptObjectOn(scriptFile, classCommand, x, y, orderKey) {}
  CObjectBase(const CObjectBase& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;

 protected:
  const CScriptObjectSites& GetObjectSites() const override;
};

// The script's Object decor: the 2D object that listens for configuration changes.
class CObject : public CConfigObjectOn<CObjectBase> {
 public:
  using CConfigObjectOn::CConfigObjectOn;
  CObject(const CObject& other) = default;

  CDecor* Clone() const override;
};

extern template class CScriptObjectOn<CNode>;
extern template class CConfigObjectOn<CObjectBase>;
