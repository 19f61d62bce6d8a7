/*
 * Keeps one current stage, a stack of suspended callers and a list of retired stages, and moves
 * ownership between them on a call, jump or return. Each frame step is forwarded to the current
 * stage, if there is one. A switch may be asked for by the very stage it replaces, so that stage
 * is only parked in the retired list, and the next update shuts it down and deletes it.
 */
#include "decor/core/stage_manager.h"

#include <iterator>
#include <utility>

#include "decor/core/stage.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/main_window_handle.h"
#include "platform/message_queue.h"
#include "raster/image_cache.h"

namespace {

// Where a failed write of the shared data is reported: the manager's source-file id and the
// line of each switch.
constexpr int kManagerFileId = 20594;
constexpr int kLineCallSave = 121;
constexpr int kLineJumpSave = 149;
constexpr int kLineReturnSave = 180;

CStageSoundMaker g_soundMaker = nullptr;
CStageSwitchWriter g_switchWriter = nullptr;

// The maker is read once, while a manager is constructed, so installing another later affects only
// managers made after that.
std::unique_ptr<CStageSound> MakeStageSound(CStageShell& shell) {
  return g_soundMaker != nullptr ? g_soundMaker(shell) : std::make_unique<CStageSound>();
}

}  // namespace

CStageManager::CStageManager(CStageShell& shell) : m_shell(shell), m_sound(MakeStageSound(shell)) {}

CStageSoundMaker SetStageSoundMaker(CStageSoundMaker maker) {
  std::swap(g_soundMaker, maker);
  return maker;
}

CStageSwitchWriter SetStageSwitchWriter(CStageSwitchWriter writer) {
  std::swap(g_switchWriter, writer);
  return writer;
}

CStageManager::~CStageManager() { Shutdown(); }

void CStageManager::SetFirstStage(std::unique_ptr<CStageBase> stage) {
  m_shell.AddMainWindowListener(this, 0);
  m_inMainWindow = true;
  m_sound->Start();
  m_shell.StartInputFilters(*this);
  MakeCurrent(std::move(stage));
}

void CStageManager::MakeCurrent(std::unique_ptr<CStageBase> stage) {
  // Ownership is taken before Start, because the start script may itself switch stages and must
  // then find this stage as the current one.
  m_current = std::move(stage);
  m_current->Start(*this);
}

void CStageManager::BeginFrame() {
  GetImageCache().Trim();
  if (m_current) m_current->BeginFrame();
}

void CStageManager::Update(unsigned elapsedMs) {
  // Comes before the current stage's update, when no script of a retired stage is being run by
  // this call.
  ReleaseRetired();
  m_shell.TickInputFilters(elapsedMs);
  if (m_current) m_current->Update(elapsedMs);
}

void CStageManager::PrepareStage(const CTransform2D& context) {
  if (m_current) m_current->Prepare(context);
}

void CStageManager::DrawStage(CSurface& target, const CTransform2D& context, const CIntRect* clip) {
  if (m_current) m_current->Draw(target, context, clip);
}

bool CStageManager::PresentStage(CPresentTarget& screen) {
  if (!m_current) return false;
  m_current->Present(screen);
  m_shell.UpdateMenuBarAutoShow();
  return true;
}

void CStageManager::InvalidateStage() {
  if (m_current) m_current->Invalidate();
}

int CStageManager::GetStageCount() const {
  return (m_current ? 1 : 0) + static_cast<int>(m_suspended.size());
}

void CStageManager::SavePlayerFilesBeforeSwitch(int line) {
  if (m_sharedData != nullptr && m_sharedData->HasChanged()) {
    const CFilePath file(kSharedDataFile);
    const int result = m_sharedData->Save(file);
    if (result != 0) ReportSaveError(kManagerFileId, line, static_cast<unsigned>(result), file);
  }
  // Runs even when the shared data was unchanged or its write failed.
  if (g_switchWriter != nullptr) g_switchWriter();
}

int CStageManager::CallStage(std::unique_ptr<CStageBase> stage) {
  SavePlayerFilesBeforeSwitch(kLineCallSave);
  m_shell.SetSkipFrameTime();
  if (m_current) {
    m_current->Suspend();
    m_suspended.push_back(std::move(m_current));
  }
  MakeCurrent(std::move(stage));
  return 0;
}

int CStageManager::JumpStage(std::unique_ptr<CStageBase> stage) {
  SavePlayerFilesBeforeSwitch(kLineJumpSave);
  m_shell.SetSkipFrameTime();
  if (m_current) RetireStage(std::move(m_current));
  MakeCurrent(std::move(stage));
  return 0;
}

int CStageManager::ReturnStage(const std::string& result) {
  if (m_suspended.empty()) return 1;
  m_shell.SetSkipFrameTime();
  SavePlayerFilesBeforeSwitch(kLineReturnSave);
  // With A, B and C suspended in that order and only C passing the result on, the walk stops at B.
  // The oldest stage is never asked, since no caller lies beneath it.
  auto callerAt = std::prev(m_suspended.end());
  while (callerAt != m_suspended.begin() && (*callerAt)->PassesResultOn(result)) --callerAt;
  CStageBase& caller = **callerAt;
  // Tested before any stage is moved, so a refusal leaves the current stage and the stack as they
  // were.
  if (!caller.AcceptsResult(*m_current, result)) return 2;
  caller.TakeResult(*m_current, result);
  RetireStage(std::move(m_current));
  // In the example above this retires C, leaving B last in the list to be taken out as current.
  while (m_suspended.back().get() != &caller) {
    RetireStage(std::move(m_suspended.back()));
    m_suspended.pop_back();
  }
  m_current = std::move(m_suspended.back());
  m_suspended.pop_back();
  m_current->Resume();
  m_current->Invalidate();
  m_current->OnReturned(*m_current, result);
  return 0;
}

void CStageManager::HandOverInPlace() {
  m_shell.SetSkipFrameTime();
  SavePlayerFilesBeforeSwitch(kLineReturnSave);
}

void CStageManager::RetireStage(std::unique_ptr<CStageBase> stage) {
  if (!stage) return;
  stage->Suspend();
  stage->OnRetired();
  m_retired.push_back(std::move(stage));
}

void CStageManager::ReleaseRetired() {
  // A stage shut down here may retire others; they wait for the next call.
  std::list<std::unique_ptr<CStageBase>> releasing;
  // Swapping first keeps the loop on a list that nothing else appends to.
  releasing.swap(m_retired);
  for (std::unique_ptr<CStageBase>& stage : releasing) {
    // Called while the object is still whole, so the derived class's override runs.
    stage->Shutdown();
    stage.reset();
  }
}

void CStageManager::DropAllStages() {
  RetireStage(std::move(m_current));
  for (std::unique_ptr<CStageBase>& stage : m_suspended) {
    stage->Suspend();
    stage->OnRetired();
    // Leaves a null pointer in the list until the clear below.
    m_retired.push_back(std::move(stage));
  }
  m_suspended.clear();
}

void CStageManager::Shutdown() {
  // Stages go first, as their shutdown may still use the sound groups.
  DropAllStages();
  ReleaseRetired();
  m_sound->Stop();
  m_shell.StopInputFilters(*this);
  Clear();
  if (m_inMainWindow) {
    m_shell.RemoveMainWindowListener(this);
    m_inMainWindow = false;
  }
}

// Posted rather than sent, so the caller carries on until the message is pumped.
void RequestExit() { platform::PostMessage(GetMainWindowHandle(), platform::WM_CLOSE, 0, 0); }
