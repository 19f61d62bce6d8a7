/*
 * Connects a screen's script and its decor tree with the stage manager. Activate attaches the
 * stage to the manager, prepares the root decor and the script state, and then runs the start
 * script; after that, Update gives the script its time slice, Tick advances sound and decors, and
 * Draw and Present repaint changed areas. Script names are looked up in the running module first
 * and then in the services reached through the manager or its shell, so without a manager those
 * lookups find nothing. Shutdown undoes the activation and also runs from the destructor.
 */
#include "decor/core/stage.h"

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "decor/core/frame_redraw.h"
#include "decor/core/stage_manager.h"
#include "decor/core/stage_services.h"
#include "foundation/math2d.h"
#include "platform/window_messages.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/values/native_function.h"
#include "script/values/script_errors.h"

namespace {

// The lines of the stage's internal errors.
constexpr int kLineNoRoot = 140;
constexpr int kLineNoClass = 1325;
constexpr int kLineNoMethod = 1329;
constexpr int kLineNoValue = 1345;
constexpr int kLineEndlessLoop = 1486;
constexpr int kLineNoModule = 1691;
constexpr int kLineNoRoutine = 1694;

// The screen and its update grid.
constexpr int kStageWidth = 800;
constexpr int kStageHeight = 600;
constexpr int kGridCells = 8;

// Shared by the whole program and needed before the first stage is constructed: the constructor
// builds its root decor with it, and a null maker is an internal error.
CStageRootMaker g_rootMaker = nullptr;

std::unique_ptr<CDecor> MakeStageRoot() {
  if (g_rootMaker == nullptr) RaiseScriptInternalError(kStageFileId, kLineNoRoot);
  return g_rootMaker();
}

}  // namespace

CStageRootMaker SetStageRootMaker(CStageRootMaker maker) {
  // After the swap the parameter holds the former maker, so the caller gets it back and can
  // restore it later.
  std::swap(g_rootMaker, maker);
  return maker;
}

// ---- CStageBase ----

CStageBase::~CStageBase() { Detach(); }

void CStageBase::Start(CStageManager& manager) {
  m_manager = &manager;
  manager.AddListener(this, 0);
  m_attached = true;
}

void CStageBase::Suspend() {
  // m_attached stays set while suspended, so Detach still does its full work on a suspended stage.
  if (m_manager != nullptr) m_manager->RemoveListener(this);
}

void CStageBase::Resume() {
  if (m_manager != nullptr) m_manager->AddListener(this, 0);
}

void CStageBase::Detach() {
  if (m_attached) {
    // Detach runs again from the base destructor after CStage::Shutdown has called it. Clearing
    // the flag makes that second run skip the manager and go straight to Clear.
    m_attached = false;
    if (m_manager != nullptr) m_manager->RemoveListener(this);
  }
  Clear();
}

// ---- CStage: life ----

CStage::CStage(const CFilePath& scriptFile, const CCommandValue& startCommand)
    : m_root(MakeStageRoot()), m_scriptFile(scriptFile), m_startCommand(startCommand) {}

// Only the script file and the start command are taken over. The copy builds its own root decor
// and has to be started itself; no running script, wait or focus is carried across.
CStage::CStage(const CStage& other) : CStage(other.m_scriptFile, other.m_startCommand) {}

// By now the parts of a derived stage are already destroyed, so the call names this class's
// Shutdown explicitly.
CStage::~CStage() { CStage::Shutdown(); }

std::unique_ptr<CStageBase> CStage::Clone() const {
  return std::unique_ptr<CStageBase>(new CStage(*this));
}

CStageShell* CStage::GetShell() const {
  return GetManager() != nullptr ? &GetManager()->GetShell() : nullptr;
}

CStageSound* CStage::GetSoundSystem() {
  return GetManager() != nullptr ? &GetManager()->GetSound() : nullptr;
}

void CStage::ReadCursor() {
  // The cached path belongs to the old cursor position; GetHoverPath finds it anew when asked.
  // Without a shell the last position is kept.
  m_hoverPath.clear();
  if (CStageShell* shell = GetShell()) shell->GetCursorStagePos(m_cursorX, m_cursorY);
}

void CStage::Start(CStageManager& manager) { Activate(manager); }

// The order matters: the manager, module host, root decor and update region must be in place
// before the last line, since the start script can use them at once.
void CStage::Activate(CStageManager& manager) {
  CStageBase::Start(manager);
  m_readyState.SetOwner(this);
  UseReadyState(&m_readyState);
  m_modules.SetHost(this);
  m_focusNavigator.Attach(*this, &manager.GetShell());
  m_root->SetSpaceKind(GetCompilerMode());
  m_root->SetContext(this);
  m_root->SetStage(this);
  m_root->Start();
  m_root->SetVisible(true, false);
  SetRunning(true);
  m_firstRun = true;
  m_statementRecorded = false;
  manager.GetShell().SetSkipFrameTime();
  // A wait left from an earlier run would otherwise hold the new script before its first
  // instruction.
  EndWait();
  ReadCursor();
  m_updateRegion.Init(kGridCells, kGridCells, kStageWidth, kStageHeight);
  // Nothing has been drawn yet, so the first frame has to cover the whole 800 by 600 screen.
  m_updateRegion.SetAllDirty();
  if (!m_scriptFile.GetRawName().empty()) RunStartScript(m_scriptFile, m_startCommand);
}

void CStage::RunStartScript(const CFilePath& file, const CCommandValue& command) {
  // Position and local variables of a former script are dropped before the new entry is called.
  // With an empty command name no routine is entered.
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  if (!command.GetName().empty()) CallEntry(file, command);
  SetRunning(true);
  // The zero-length update runs the script to its first wait before this returns. The call is
  // virtual, so a derived stage's Update runs here too.
  Update(0);
}

void CStage::Shutdown() {
  // The wait goes first, while the thread, modules and decors it may refer to still exist. Because
  // the destructor also comes through here for stages that were never started, the steps below
  // must cope with an untouched stage.
  EndWait();
  m_root->ReleaseActions();
  m_modules.Clear();
  GetScriptThread()->Reset();
  GetScopeStack()->Clear();
  m_readyState.Reset();
  m_focusNavigator.Detach(*this);
  m_controlGroups.Clear();
  Detach();
}

// ---- CStage: frames ----

int CStage::OnMessage(platform::WindowHandle window, uint32_t message, platform::WPARAM wParam,
                      platform::LPARAM lParam) {
  int result = PreMessageHook(window, message, wParam, lParam);
  // The first nonzero result ends the handling: if the pre-hook returns 1, neither the listeners
  // nor the post-hook see the message.
  if (result == 0) result = Dispatch(window, message, wParam, lParam);
  if (result == 0) result = PostMessageHook(window, message, wParam, lParam);
  return result;
}

int CStage::PreMessageHook(platform::WindowHandle, uint32_t message, platform::WPARAM,
                           platform::LPARAM) {
  // The position is refreshed before the message is dispatched, so listeners that ask for the
  // hover path get the one under the new position.
  if (message == platform::WM_MOUSEMOVE) ReadCursor();
  return 0;
}

int CStage::PostMessageHook(platform::WindowHandle, uint32_t, platform::WPARAM, platform::LPARAM) {
  return 0;
}

void CStage::BeginFrame() {
  m_root->PurgeRemoved();
  m_readyState.Poll();
}

void CStage::Update(unsigned elapsedMs) {
  // Read before the slice, so that script statements in this frame work with the current cursor
  // position.
  ReadCursor();
  RunTimeSlice(elapsedMs);
}

void CStage::Tick(unsigned elapsedMs) {
  if (CStageManager* manager = GetManager()) manager->GetSound().Update(elapsedMs);
  m_root->Tick(elapsedMs);
}

void CStage::Prepare(const CTransform2D& context) { m_root->PropagateTransform(context); }

void CStage::Draw(CSurface& target, const CTransform2D&, const CIntRect* clip) {
  RedrawChangedAreas(*m_root, m_updateRegion, target, clip);
}

void CStage::Present(CPresentTarget& screen) {
  CStageShell* shell = GetShell();
  // The wait happens once, ahead of the first rectangle, and not between rectangles.
  if (shell != nullptr && shell->IsSyncReflesh()) shell->WaitForVerticalBlank();
  std::vector<CIntRect> rects;
  m_updateRegion.GetDirtyRects(rects);
  for (const CIntRect& rect : rects) screen.Present(rect);
}

void CStage::Suspend() {
  CStageBase::Suspend();
  m_root->Suspend();
  // Closes the slice as well, so a script that suspends its own stage runs no further instruction
  // this frame, unless the shell is the clock sync master.
  YieldFrame();
}

void CStage::Resume() {
  CStageBase::Resume();
  m_root->Resume();
  // The cursor may have moved while the stage was suspended and received no messages.
  ReadCursor();
}

void CStage::Invalidate() { m_root->InvalidateTree(); }

void CStage::TakeResult(CStageBase& finishing, const std::string&) {
  // Counterpart of RememberFocus in CallStage and JumpStage. A finishing stage without a decor
  // tree leaves the focus as it is.
  if (finishing.HasDecorTree()) m_focusNavigator.RestoreFocus();
}

// ---- CStage: services of the screens ----

void CStage::AddDecor(const std::string& path, CDecor* decor) {
  m_root->AddChild(path, decor);
  decor->Start();
  decor->Appear();
}

void CStage::RemoveDecor(const std::string& pattern) { m_root->RemoveByPath(pattern); }

void CStage::SendButtonPush(const std::string& pattern) {
  CVariant message;
  message.SetCommand(CCommandValue("ButtonPush"));
  m_root->SendMessageTo(pattern, message);
}

int CStage::CallStage(std::unique_ptr<CStageBase> stage) {
  // Focus is saved before the manager switches stages. The stage must have been started, since
  // that is what sets the manager.
  m_focusNavigator.RememberFocus();
  return GetManager()->CallStage(std::move(stage));
}

int CStage::JumpStage(std::unique_ptr<CStageBase> stage) {
  m_focusNavigator.RememberFocus();
  return GetManager()->JumpStage(std::move(stage));
}

int CStage::ReturnStage(const std::string& result) {
  return GetManager() != nullptr ? GetManager()->ReturnStage(result) : -1;
}

std::string CStage::GetHoverPath() {
  // An empty path means "not known yet", so when the cursor is over nothing the hit test is
  // repeated on the next call.
  if (m_hoverPath.empty()) {
    m_root->HitTestPath(static_cast<double>(m_cursorX), static_cast<double>(m_cursorY),
                        CTransform2D(), false, m_hoverPath);
  }
  return m_hoverPath;
}

std::unique_ptr<CSurface> CStage::CreateScreenSurface() {
  auto surface = std::make_unique<CSurface>();
  surface->CreateFilled(kStageWidth, kStageHeight, 0);
  // Draws the whole tree without a clip and bypasses m_updateRegion, so taking the picture doesn't
  // consume areas still waiting to be redrawn on screen.
  m_root->Draw(*surface, CTransform2D(), nullptr);
  return surface;
}

bool CStage::GetRecordedStatement(CScriptPosition& out) const {
  // When nothing has been recorded since activation, the caller's position is left unchanged.
  if (m_statementRecorded) out = m_recordedStatement;
  return m_statementRecorded;
}

// ---- CStage: the script ----

CVariant CStage::Evaluate(const CExpression& expression) {
  return EvaluateIn(expression, kStageFileId, kLineNoValue);
}

const CVariant& CStage::EvaluateValue(const CExpression& expression) {
  return EvaluateValueIn(expression, kStageFileId, kLineNoValue);
}

void CStage::YieldFrame() {
  CStageShell* shell = GetShell();
  // A clock sync master keeps its slice open, so yielding has no effect there. With no shell the
  // slice is still closed.
  if (shell != nullptr && shell->IsClockSyncMaster()) return;
  CloseSlice();
  if (shell != nullptr) shell->SetSkipFrameTime();
}

void CStage::JumpToEntry(const CCommandValue& command) {
  // The thread must enter the routine before the arguments are bound, because binding looks up the
  // module by the file the thread is in. CallLocal stays in the current file, whereas CallEntry
  // names one.
  GetScriptThread()->CallLocal(command.GetName());
  BindEntryArguments(m_modules, command, kStageFileId, kLineNoModule, kLineNoRoutine);
}

void CStage::CallEntry(const CFilePath& file, const CCommandValue& command) {
  GetScriptThread()->Call(file, command.GetName());
  BindEntryArguments(m_modules, command, kStageFileId, kLineNoModule, kLineNoRoutine);
}

CModuleScope* CStage::GetCurrentModuleScope() {
  CScriptModule* module = RunningModule(m_modules);
  return module != nullptr ? &module->GetGlobalScope() : nullptr;
}

void CStage::AddMessageListener(platform::CMessageListener* listener, int priority) {
  AddListener(listener, priority);
}

void CStage::RemoveMessageListener(platform::CMessageListener* listener) {
  RemoveListener(listener);
}

void CStage::EnterStatement(const CScriptPosition& position) {
  m_recordedStatement = position;
  m_statementRecorded = true;
}

const CCodeBlockEntry* CStage::NextEntry(CScriptThread& thread) {
  return thread.NextInstructionFromFile(m_modules);
}

void CStage::RunRequest(CAction& request) {
  // Narrows the default, which hands requests to the root decor: only these four categories reach
  // it, and the others are dropped.
  switch (request.GetCategory()) {
    case kCategoryApplyAtOnce:
    case kCategoryOpacity:
    case kCategoryScale:
    case kCategoryPosition: m_root->RunAction(request); return;
    default: return;
  }
}

CEndlessLoopSite CStage::GetNoValueSite() { return {kStageFileId, kLineNoValue}; }

CEndlessLoopSite CStage::GetEndlessLoopSite() {
  return CEndlessLoopSite{kStageFileId, kLineEndlessLoop};
}

// ---- CStage: lookups ----

CVariable* CStage::FindVariableBeyondLocals(int symbol, const std::string& name) {
  // Members and module globals come first, so a script variable hides a shared variable of the
  // same name.
  if (CVariable* found = FindScriptVariable(m_modules, symbol, name)) return found;
  return FindGlobalVariable(name);
}

CVariable* CStage::FindGlobalVariable(const std::string& name) {
  CStageManager* manager = GetManager();
  CSharedDataService* shared = manager != nullptr ? manager->GetSharedData() : nullptr;
  return shared != nullptr ? shared->FindShareVariable(name) : nullptr;
}

CStructDeclaration* CStage::FindStruct(const std::string& className) {
  CScriptModule* module = RunningModule(m_modules);
  return module != nullptr ? module->FindStruct(className) : nullptr;
}

bool CStage::IsFunction(const std::string& name) {
  // Script functions take precedence over built-ins. GetFunctionType and CallFunction use the same
  // order, so the type reported for a name belongs to the function that will run.
  return FindScriptFunction(m_modules, name) != nullptr || IsBuiltInFunction(name);
}

CScriptType& CStage::GetFunctionType(CScriptType& result, const std::string& name,
                                     const std::vector<CScriptType>& argumentTypes) {
  if (GetScriptFunctionType(m_modules, result, name, argumentTypes)) return result;
  return GetBuiltInType(result, name, argumentTypes);
}

bool CStage::QuerySideEffects(const std::string& name, bool* sideEffects) {
  // Only built-ins are asked; for a name that is only a script function the answer is false.
  return QueryBuiltInSideEffects(name, sideEffects);
}

CVariant& CStage::CallFunction(CVariant& result, const CFunctionCall& call) {
  if (const CCodeBlock* function = FindScriptFunction(m_modules, call.GetName())) {
    return CallScriptFunction(result, *function, call);
  }
  return CallBuiltIn(result, call);
}

CVariant& CStage::CallMethod(CVariant& result, CVariableMap* members, const std::string& className,
                             const CFunctionCall& call) {
  return CallScriptMethod(m_modules, result, members, className, call, kStageFileId, kLineNoClass,
                          kLineNoMethod);
}

// ---- CStage: built-ins ----

bool CStage::IsBuiltInFunction(const std::string& name) {
  CStageShell* shell = GetShell();
  return shell != nullptr && shell->GetSystemFunctions().Find(name) != nullptr;
}

CScriptType& CStage::GetBuiltInType(CScriptType& result, const std::string& name,
                                    const std::vector<CScriptType>& argumentTypes) {
  CStageShell* shell = GetShell();
  if (shell == nullptr) {
    // The caller's object may still hold an earlier type, so it is reset rather than left alone.
    result = CScriptType();
    return result;
  }
  return shell->GetSystemFunctions().GetResultType(result, name, argumentTypes, nullptr);
}

bool CStage::QueryBuiltInSideEffects(const std::string& name, bool* sideEffects) {
  CStageShell* shell = GetShell();
  const CNativeFunction* function =
      shell != nullptr ? shell->GetSystemFunctions().Find(name) : nullptr;
  // An unknown name leaves the caller's flag untouched, so the flag may be read only after a true
  // result.
  if (function == nullptr) return false;
  *sideEffects = function->HasSideEffects();
  return true;
}

CVariant& CStage::CallBuiltIn(CVariant& result, const CFunctionCall& call) {
  CStageShell* shell = GetShell();
  if (shell == nullptr) {
    // Without a shell there are no built-ins, and the call yields a default value instead of
    // whatever result held before.
    result = CVariant();
    return result;
  }
  CExecutionContext* context = this;
  return shell->GetSystemFunctions().Call(result, context, call);
}
