#pragma once
// Stages: one screen of the game each. CStageBase is what the stage manager drives: the frame
// steps (begin frame, update, prepare, draw, present), suspension and resumption under a called
// stage, and the result protocol of a return. It is itself a listener list, so the manager
// forwards window messages to the current stage and the stage on to its own listeners.
//
// CStage is the stage with an 800 x 600 decor tree over an opaque white background and the
// script that runs the screen: it is the tree's script scope (execution context, variable and
// function lookups over its own module table), runs its script's time slice each frame, redraws
// only the cells of its update region that changed and presents only those. Its own checks are
// fatal internal errors at source-file id 20529.

#include <memory>
#include <string>

#include "decor/core/control_groups.h"
#include "decor/core/decor_kind.h"
#include "decor/core/focus_navigator.h"
#include "decor/core/ready_state.h"
#include "decor/core/script_scope.h"
#include "decor/core/update_region.h"
#include "foundation/file_path.h"
#include "platform/message_listener.h"
#include "script/compiler/module_cache.h"
#include "script/values/command_value.h"
#include "script/values/script_position.h"

class CDecor;
class CModuleScope;
class CPresentTarget;
class CStageManager;
class CStageShell;
class CSurface;
class CTransform2D;

// The source-file id of the stage's reports, and of the system functions' that stages answer.
inline constexpr int kStageFileId = 20529;

class CStageBase : public platform::CMessageListenerList {
 public:
  CStageBase() = default;
  // Leaves the manager's chain, then empties the stage's own listeners.
  ~CStageBase() override;

  // Remembers the manager and joins its chain with priority 0.
  virtual void Start(CStageManager& manager);
  // Releases what the stage holds; the manager calls it before deleting a retired stage.
  virtual void Shutdown() = 0;
  virtual void BeginFrame() = 0;
  virtual void Update(unsigned elapsedMs) = 0;
  virtual void Prepare(const CTransform2D& context) = 0;
  virtual void Draw(CSurface& target, const CTransform2D& context, const CIntRect* clip) = 0;
  virtual void Present(CPresentTarget& screen) = 0;
  // A fresh stage of the same screen (script file and start command); nothing else is copied.
  virtual std::unique_ptr<CStageBase> Clone() const = 0;
  // Leaves and rejoins the manager's chain while another stage is called on top.
  virtual void Suspend();
  virtual void Resume();
  // The next draw redraws the whole screen.
  virtual void Invalidate() = 0;
  // The result protocol of a return from `finishing` to this stage.
  virtual bool AcceptsResult(CStageBase& finishing, const std::string& result) { return true; }
  virtual void TakeResult(CStageBase& finishing, const std::string& result) {}
  virtual void OnReturned(CStageBase& self, const std::string& result) {}
  // A suspended stage that a result of the stage it called goes past: the return retires it with
  // the finishing stage and offers the result to its own caller. None by default.
  virtual bool PassesResultOn(const std::string& result) { return false; }
  // Taken out by a jump, a return or the manager's drop-all; deleted at the next update.
  virtual void OnRetired() {}
  // 0 for a bare stage, 1 for CStage, 3 for a script stage.
  virtual int GetStageKind() const { return 0; }
  virtual bool HasDecorTree() const { return false; }

  CStageManager* GetManager() const { return m_manager; }
  bool IsAttached() const { return m_attached; }

 protected:
  // When attached: leaves the manager's chain. Then empties the stage's own listener list.
  void Detach();

 private:
  bool m_attached = false;
  CStageManager* m_manager = nullptr;
};

// The decor a stage's tree stands on comes from the decor library (the tree may not include
// it): an 800 x 600 colour decor of opaque white at (0, 0), order key 0, blend mode 1. The
// library installs its maker; a stage made before that is an internal error.
using CStageRootMaker = std::unique_ptr<CDecor> (*)();
CStageRootMaker SetStageRootMaker(CStageRootMaker maker);

class CStage : public CStageBase, public CScriptScope {
 public:
  // The stage of a script file, starting at the entry the command names (its name) with the
  // command's parameters bound to the entry's. An empty file runs no script; an empty name runs
  // no entry. Nothing runs before Start.
  CStage(const CFilePath& scriptFile, const CCommandValue& startCommand);
  ~CStage() override;

  // ---- CStageBase ----

  // PreMessageHook, then the stage's own listeners, then PostMessageHook: the first nonzero
  // answer.
  int OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                platform::LPARAM lParam) override;
  // Activate.
  void Start(CStageManager& manager) override;
  // Ends the held wait, releases the tree's actions, the modules, the script and the ready
  // state, detaches the focus navigator, clears the control groups and leaves the manager.
  void Shutdown() override;
  // Deletes the decors removed during the last frame; one ready preparation.
  void BeginFrame() override;
  // The pointer is read anew, then the script's time slice runs.
  void Update(unsigned elapsedMs) override;
  void Prepare(const CTransform2D& context) override;
  // Redraws the changed cells of the update region into target (the context is not used).
  void Draw(CSurface& target, const CTransform2D& context, const CIntRect* clip) override;
  // Presents the redrawn cell rectangles, after the vertical blank when the configuration
  // asks for it.
  void Present(CPresentTarget& screen) override;
  std::unique_ptr<CStageBase> Clone() const override;
  // Leaves the manager's chain, suspends the tree and ends the current time slice.
  void Suspend() override;
  void Resume() override;
  void Invalidate() override;
  // The focus goes back to the control remembered when this stage called the finishing one.
  void TakeResult(CStageBase& finishing, const std::string& result) override;
  int GetStageKind() const override { return 1; }
  bool HasDecorTree() const override { return true; }

  // ---- Operations of CStage ----

  // Joins the manager, prepares the tree, the focus navigator and the update region (all
  // dirty), then runs the start script to its first wait.
  virtual void Activate(CStageManager& manager);
  // Resets the script and enters the command's entry of the file, then runs it to its first wait.
  virtual void RunStartScript(const CFilePath& file, const CCommandValue& command);
  // The stage's built-in functions: the system table, unless a screen puts its own in front.
  virtual bool IsBuiltInFunction(const std::string& name);
  virtual CScriptType& GetBuiltInType(CScriptType& result, const std::string& name,
                                      const std::vector<CScriptType>& argumentTypes);
  virtual bool QueryBuiltInSideEffects(const std::string& name, bool* sideEffects);
  virtual CVariant& CallBuiltIn(CVariant& result, const CFunctionCall& call);
  // The manager's sound channels, then the tree, advance by the milliseconds.
  virtual void Tick(unsigned elapsedMs);
  virtual int PreMessageHook(platform::WindowHandle window, uint32_t message,
                             platform::WPARAM wParam, platform::LPARAM lParam);
  virtual int PostMessageHook(platform::WindowHandle window, uint32_t message,
                              platform::WPARAM wParam, platform::LPARAM lParam);

  // Services the game screens call.

  // Attaches the decor under the path, starts it and shows it at once.
  void AddDecor(const std::string& path, CDecor* decor);
  void RemoveDecor(const std::string& pattern);
  // Sends the message "ButtonPush" to the decors the pattern names.
  void SendButtonPush(const std::string& pattern);
  // The focused control is remembered, then the manager switches; its answer.
  int CallStage(std::unique_ptr<CStageBase> stage);
  int JumpStage(std::unique_ptr<CStageBase> stage);
  // The manager's answer; -1 without a manager.
  int ReturnStage(const std::string& result);
  // The path of the decor under the pointer, computed at most once between pointer moves.
  std::string GetHoverPath();
  // A new 800 x 600 surface with the whole tree drawn into it; the caller owns it.
  std::unique_ptr<CSurface> CreateScreenSurface();

  const CFilePath& GetScriptFile() const { return m_scriptFile; }
  const CCommandValue& GetStartCommand() const { return m_startCommand; }
  bool IsFirstRun() const { return m_firstRun; }
  void ClearFirstRun() { m_firstRun = false; }
  CReadyState& GetReadyState() { return m_readyState; }
  const CUpdateRegion& GetUpdateRegion() const { return m_updateRegion; }
  // The position of the statement being run, when one was recorded.
  bool GetRecordedStatement(CScriptPosition& out) const;

  // ---- CExecutionContext ----

  CVariant Evaluate(const CExpression& expression) override;
  // In the scratch value of the current level of evaluations, or in the storage the expression
  // denotes, without a copy.
  const CVariant& EvaluateValue(const CExpression& expression) override;
  // Unless a sound channel is the clock master: the slice ends and the next frame counts 17 ms.
  void YieldFrame() override;
  void JumpToEntry(const CCommandValue& command) override;
  void CallEntry(const CFilePath& file, const CCommandValue& command) override;
  CModuleScope* GetCurrentModuleScope() override;
  CModuleTable* GetModuleTable() override { return &m_modules; }
  void RaiseEvent(const CCommandValue& event) override {}
  void AddMessageListener(platform::CMessageListener* listener, int priority) override;
  void RemoveMessageListener(platform::CMessageListener* listener) override;
  CDecor* GetRootDecor() override { return m_root.get(); }
  CExecutionContext* GetCreationContext() override { return this; }
  CExecutionContext* GetParentContext() override { return this; }
  CExecutionContext* GetRootContext() override { return this; }
  CExecutionContext* GetStageContext() override { return this; }
  CStageManager* GetStageManager() override { return GetManager(); }
  CSharedTextScale* GetSharedTextScale() override { return nullptr; }
  CFocusNavigator* GetFocusNavigator() override { return &m_focusNavigator; }
  CControlGroupIndex* GetControlGroupIndex() override { return &m_controlGroups; }
  // The manager's sound system; null before the stage joins a manager.
  CStageSound* GetSoundSystem() override;
  void Trace(const std::string& text, int value) override {}
  void BeginReady(int milliseconds) override { m_readyState.Begin(milliseconds); }
  void EndReady() override { m_readyState.End(); }
  void EnterStatement(const CScriptPosition& position) override;
  void LeaveStatement(const CScriptPosition& position) override { m_statementRecorded = false; }

  // ---- CVariableLookup ----

  // Beyond the variable stack: the members of the instance whose method runs, the running file's
  // module, then the share variables.
  CVariable* FindVariableBeyondLocals(int symbol, const std::string& name) override;
  CVariable* FindGlobalVariable(const std::string& name) override;
  CStructDeclaration* FindStruct(const std::string& className) override;
  int GetCompilerMode() override { return kEngineSpaceKind; }

  // ---- CFunctionLookup ----

  // The class whose method runs, the running file's module, then the built-ins.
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

  void AdvanceContent(unsigned ms) final { Tick(ms); }
  const CCodeBlockEntry* NextEntry(CScriptThread& thread) final;

 protected:
  CStage(const CStage& other);
  // Categories 2, 4, 5 and 6 move, scale, fade or change the root decor; others do nothing here.
  void RunRequest(CAction& request) override;
  CEndlessLoopSite GetEndlessLoopSite() override;
  CEndlessLoopSite GetNoValueSite() override;
  // The shell of the manager the stage is attached to; null before Start.
  CStageShell* GetShell() const;

 private:
  void ReadCursor();

  std::unique_ptr<CDecor> m_root;
  CModuleTable m_modules;
  CReadyState m_readyState;
  CFilePath m_scriptFile;
  CCommandValue m_startCommand;
  bool m_firstRun = false;
  CUpdateRegion m_updateRegion;
  int m_cursorX = 0;
  int m_cursorY = 0;
  std::string m_hoverPath;
  CFocusNavigator m_focusNavigator;
  CControlGroupIndex m_controlGroups;
  bool m_statementRecorded = false;
  CScriptPosition m_recordedStatement;
};
