#pragma once
// CSubStage: the SubStage decor, an 800 x 600 decor that behaves like a small stage inside a
// stage. It runs a script file of its own from an entry ("Main" when the entry command has no
// name) with its own thread, module table, local variables, ready state, text scale and listener
// chain, and it is the execution context of every decor its script creates. What a stage alone
// has (the manager, the focus navigator, the control groups, the sound) it asks of its owner, the
// context of the decor.
//
// Its listener chain joins the owner's as one listener. Under "ControlLock" the pointer buttons,
// the wheel, the pointer's moves and the key messages pass it by untouched (they go on to the
// owner's later listeners); double clicks and everything else still reach its listeners.
//
// The game sets four flags before Start: record positions (the files it calls are compiled
// privately with statement marks, and the owner hears of every statement), forward yield (a
// yield also ends the owner's slice), tempo timed switch (the timed switch runs on tempo-scaled
// time) and forward text (the text notifications also reach the owner).
//
// Three slots hold the sub-stage's value actions (category 15): two value tweens (kinds 50010,
// 50011), replaced by finishing the old one first, and a timed switch (50012), replaced without
// running the old one's end. The front layer's opacity is the animated value: children of order
// key 0 or more are drawn, redrawn and hit through it in every tree walk, children below 0 are
// not.

#include <memory>
#include <string>

#include "decor/core/action.h"
#include "decor/core/node.h"
#include "decor/core/ready_state.h"
#include "decor/core/script_scope.h"
#include "decor/core/shared_text_scale.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"
#include "script/compiler/module_cache.h"
#include "script/values/command_value.h"

class CModuleScope;
class CScriptModule;

inline constexpr int kKindValueTween = 50010;
inline constexpr int kKindValueTween2 = 50011;
inline constexpr int kKindTimedSwitch = 50012;

// The value actions a sub-stage holds (category 15). The timed switch can be finished at once.
class CSubStageValueAction : public CAction {
 public:
  int GetCategory() const override { return kCategorySubStageValue; }
  // Completes a timed switch at once on the decor (StopValueAnimation); nothing by default.
  virtual void FinishSwitch(CDecor& decor) {}
};

class CSubStage : public CNode, public CScriptScope {
 public:
  // Every flag clear, listener priority 0, no value actions, animated value 1.
  CSubStage(int x, int y, int orderKey, const CFilePath& scriptFile,
            const CCommandValue& entryCommand);
  // The node part, the script file and the entry command; flags and priority start clear.
  CSubStage(const CSubStage& other);
  ~CSubStage() override;

  // The game's settings (before Start).
  void SetControlLocked(bool locked) { m_controlLocked = locked; }
  void SetRecordPositions(bool record) { m_recordPositions = record; }
  void SetForwardYield(bool forward) { m_forwardYield = forward; }
  void SetTempoTimedSwitch(bool scaled) { m_tempoTimedSwitch = scaled; }
  void SetForwardText(bool forward) { m_forwardText = forward; }
  void SetListenerPriority(int priority) { m_listenerPriority = priority; }
  bool IsControlLocked() const { return m_controlLocked; }
  bool IsRecordingPositions() const { return m_recordPositions; }
  bool IsForwardingYield() const { return m_forwardYield; }
  int GetListenerPriority() const { return m_listenerPriority; }

  // ---- Decor operations ----

  CDecor* Clone() const override;
  // Joins the owner's chain and starts the script at the entry (nothing without a file).
  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  // The default purge, then one ready preparation (as a stage's frame start).
  void PurgeRemoved() override;
  // The Tempo channel, the value actions and the timed switch, then the script's slice.
  void Tick(unsigned elapsedMs) override;
  // Asked by a child of order key 0 or more, the front layer's opacity multiplies in.
  void GetGlobalOpacity(double& value, CDecor* asking) override;
  // "ControlLock" and "ControlRelease"; other messages go to the node.
  void ReceiveMessage(const CVariant& message) override;
  void RunAction(CAction& request) override;
  void Suspend() override;
  void Resume() override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  // Channels 1 and 6 also count the running script; only channel 1 answers -1 for it.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  CExecutionContext* GetChildContext() override { return this; }
  CExecutionContext* FindScriptContext() override { return this; }

  // Resets the thread and the locals and calls the command's entry of the script file.
  virtual void StartScript(const CCommandValue& entryCommand);
  // Runs another file (or the same) from its entry; removeChildren empties the sub-stage first.
  virtual void Restart(const CFilePath& file, const CCommandValue& entryCommand,
                       bool removeChildren);

  // ---- Value actions ----

  // The front layer's opacity; a change marks the whole subtree for redrawing.
  void SetAnimatedValue(double value);
  double GetAnimatedValue() const { return m_animatedValue; }
  // A timed switch is held and runs.
  bool IsValueAnimationRunning() const;
  // Finishes the held timed switch at once and drops it.
  void StopValueAnimation();
  // Ends a held key wait; false (nothing done) for any other wait.
  bool ReleaseWait();

  // ---- CExecutionContext ----

  CVariant Evaluate(const CExpression& expression) override;
  // In the scratch value of the current level of evaluations, or in the storage the expression
  // denotes, without a copy.
  const CVariant& EvaluateValue(const CExpression& expression) override;
  // Ends this slice; also the owner's when forward yield is set.
  void YieldFrame() override;
  void JumpToEntry(const CCommandValue& command) override;
  // With record positions, a file the table does not hold yet is compiled privately with
  // statement marks; then the thread calls the entry and its parameters are bound.
  void CallEntry(const CFilePath& file, const CCommandValue& command) override;
  CModuleScope* GetCurrentModuleScope() override;
  CModuleTable* GetModuleTable() override { return &m_modules; }
  void RaiseEvent(const CCommandValue& event) override;
  void AddMessageListener(platform::CMessageListener* listener, int priority) override;
  void RemoveMessageListener(platform::CMessageListener* listener) override;
  CDecor* GetRootDecor() override { return this; }
  CExecutionContext* GetCreationContext() override { return this; }
  CExecutionContext* GetParentContext() override { return &Owner(); }
  CExecutionContext* GetRootContext() override;
  CExecutionContext* GetStageContext() override;
  CStageManager* GetStageManager() override;
  CSharedTextScale* GetSharedTextScale() override { return &m_textScale; }
  CFocusNavigator* GetFocusNavigator() override;
  CControlGroupIndex* GetControlGroupIndex() override;
  CStageSound* GetSoundSystem() override;
  void Trace(const std::string& text, int value) override;
  void BeginReady(int milliseconds) override { m_readyState.Begin(milliseconds); }
  void EndReady() override { m_readyState.End(); }
  bool IsReadyAllowed() override;
  void EnterStatement(const CScriptPosition& position) override;
  void LeaveStatement(const CScriptPosition& position) override;
  void NotifyWait(int channel) override;
  void OnTextLogged(const std::string& key, const std::string& markup, const CFilePath& voice,
                    bool bracketed, bool sameKey) override;
  void OnTextBegin(CDecor* decor) override;
  void OnTextEnd(CDecor* decor, const CIntPoint& end, int characters) override;
  void OnTextDecorRemoved(CDecor* decor) override;
  bool IsWaitKeyMessage(int code) override;
  bool IsWaitKeyKey(int virtualKey) override;
  bool IsSelectMessage(int code) override;
  bool IsSelectKey(int virtualKey) override;
  bool IsButtonMessage(int code) override;
  bool IsButtonKey(int virtualKey) override;

  // ---- CVariableLookup ----

  CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override;
  CStructDeclaration* FindStruct(const std::string& className) override;
  int GetCompilerMode() override;

  // ---- CFunctionLookup ----

  bool IsFunction(const std::string& name) override;
  bool TryCallFunction(CVariant& result, const std::string& name, const CNativeFunction* builtin,
                       std::span<CVariant> arguments, CCallTarget* target) override {
    return TryCallScriptFirst(m_modules, result, name, builtin, arguments, target);
  }
  CScriptType& GetFunctionType(CScriptType& result, const std::string& name,
                               const std::vector<CScriptType>& argumentTypes) override;
  bool QuerySideEffects(const std::string& name, bool* sideEffects) override;
  CVariant& CallFunction(CVariant& result, const CFunctionCall& call) override;
  CVariant& CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                       const CFunctionCall& call) override;

  // ---- CScriptSliceOwner ----

  // The children and the node's own actions (only with time), then the held wait.
  void AdvanceContent(unsigned ms) final;
  const CCodeBlockEntry* NextEntry(CScriptThread& thread) final {
    return thread.NextInstructionFromFile(m_modules);
  }

  CReadyState& GetReadyState() { return m_readyState; }

 protected:
  void RunRequest(CAction& request) override { CNode::RunAction(request); }
  // Categories 50010 to 50012 go to their slots; other kinds are ignored.
  void RunValueAction(const CInstructionRoot& instruction) override;
  CEndlessLoopSite GetEndlessLoopSite() override;
  CEndlessLoopSite GetNoValueSite() override;
  // Children of order key 0 or more are shown through the front layer, whose opacity is the
  // animated value; those below through the back layer, which changes nothing.
  void ApplyChildLayer(const CDecor& child, CTransform2D& transform) override;
  bool HasChildLayers() const override { return true; }
  CExecutionContext& Owner() { return *GetContext(); }

 private:
  // The sub-stage's listeners, one listener of the owner's chain; applies the control lock.
  class CInnerChain : public platform::CMessageListenerList {
   public:
    explicit CInnerChain(CSubStage& subStage) : m_subStage(subStage) {}
    int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                  platform::LPARAM lParam) override;

   private:
    CSubStage& m_subStage;
  };

  // Ends and drops the value actions and the held wait, resets the script, leaves the chain.
  void ReleaseScript();
  void JoinOwnerChain();
  void LeaveOwnerChain();
  // The held value actions step; tweens that stopped are ended, a stopped switch is dropped.
  void StepValueActions(unsigned elapsedMs);

  CInnerChain m_inner{*this};
  bool m_inOwnerChain = false;
  CFilePath m_scriptFile;
  CCommandValue m_entryCommand;
  CModuleTable m_modules;
  bool m_controlLocked = false;
  bool m_recordPositions = false;
  bool m_forwardYield = false;
  bool m_tempoTimedSwitch = false;
  bool m_forwardText = false;
  CReadyState m_readyState;
  int m_listenerPriority = 0;
  double m_animatedValue = 1.0;
  CSharedTextScale m_textScale;
  std::unique_ptr<CAction> m_timedSwitch;
  std::unique_ptr<CAction> m_valueTween;
  std::unique_ptr<CAction> m_valueTween2;
};
