/*
 * Carries out a timed script block either ahead of time or in place, as Begin decides. Ahead of
 * time, Expand pulls the entries from the owner's thread and CollectEntry runs, clones or keeps
 * them, filling m_prepared and the wait list. Poll then loads waiters while Advance counts the
 * time, until Finish or Complete hands over to RunPrepared. In place, the thread runs the block
 * itself and End adds the wait. The wait list must be filled before it is activated, since Add
 * ignores decors afterwards.
 */
#include "decor/core/ready_state.h"

#include <utility>

#include "decor/core/action.h"
#include "decor/core/decor.h"
#include "decor/core/script_object.h"
#include "decor/core/stage_manager.h"
#include "foundation/error_dialogs.h"
#include "script/compiler/call_by_name.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/script_interfaces.h"

namespace {

// Where the expansion's endless-loop report points.
constexpr int kFileId = 20579;
constexpr int kLineExpandLoop = 308;

CReadySoundPreparer g_soundPreparer = nullptr;

// An empty side adds no slash: "a" and "b" give "a/b", "a" and "" give "a".
std::string JoinPath(const std::string& prefix, const std::string& path) {
  if (prefix.empty()) return path;
  return path.empty() ? prefix : prefix + "/" + path;
}

}  // namespace

// The swap leaves the former preparer in the parameter, so a caller can keep it and install it
// again later.
CReadySoundPreparer SetReadySoundPreparer(CReadySoundPreparer preparer) {
  std::swap(g_soundPreparer, preparer);
  return preparer;
}

void CReadyWaitList::Add(CDecor* decor) {
  if (!m_active) m_waiters.push_back(decor);
}

void CReadyWaitList::Poll() {
  if (!m_active) return;
  if (m_waiters.empty()) {
    m_active = false;
    return;
  }
  // A nonzero answer leaves this waiter and those behind it in the list, yet IsDone then reports
  // true, so the next Advance within the duration goes to Complete.
  if (m_waiters.front()->Prepare() != 0) {
    m_active = false;
    return;
  }
  m_waiters.pop_front();
}

bool CReadyWaitList::IsDone() {
  if (m_active && m_waiters.empty()) m_active = false;
  return !m_active;
}

// The answers are ignored, so one decor's nonzero result does not keep the later ones from
// loading.
void CReadyWaitList::PrepareAll() {
  if (!m_active) return;
  for (CDecor* decor : m_waiters) decor->Prepare();
  m_active = false;
}

void CReadyWaitList::Clear() {
  if (!m_active) m_waiters.clear();
}

void CReadyWaitList::Reset() {
  m_active = false;
  m_waiters.clear();
}

void CReadyState::Poll() {
  if (m_active) m_waitList.Poll();
}

void CReadyState::Reset() {
  m_active = false;
  m_expanding = false;
  m_waitList.Reset();
  m_prepared.clear();
}

bool CReadyState::IsReadyable() const {
  CStageManager* manager = m_owner != nullptr ? m_owner->GetStageManager() : nullptr;
  return manager != nullptr && manager->GetShell().IsReadyable();
}

void CReadyState::Begin(int milliseconds) {
  Reset();
  // With 0 the block runs in place without giving up the frame, and End adds a wait of 0.
  if (milliseconds == 0) {
    m_duration = 0;
    return;
  }
  if (IsReadyable() && m_owner->IsReadyAllowed()) {
    // Expansion must come before Activate, because the wait list accepts decors only while
    // inactive.
    Expand();
    m_active = true;
    m_duration = milliseconds;
    m_elapsed = 0;
    m_waitList.Activate();
    m_owner->YieldFrame();
    return;
  }
  m_owner->YieldFrame();
  m_duration = milliseconds;
}

// Reached during Expand, this only clears m_expanding, which stops the loop there; the duration is
// then counted by Advance instead of a thread wait.
void CReadyState::End() {
  if (!m_expanding) {
    m_owner->GetScriptThread()->AddWait(m_duration);
    m_duration = 0;
  }
  m_expanding = false;
}

void CReadyState::Expand() {
  m_expanding = true;
  CScriptThread& thread = *m_owner->GetScriptThread();
  CModuleTable& modules = *m_owner->GetModuleTable();
  int passes = 0;
  while (const CCodeBlockEntry* entry = thread.NextInstructionFromFile(modules)) {
    CollectEntry(*m_owner, std::string(), *entry);
    // The count starts again after a report, so a script loop that goes on is reported repeatedly
    // rather than once.
    if (++passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(kFileId, kLineExpandLoop, 0);
      passes = 0;
    }
    if (!m_expanding) break;
  }
  m_expanding = false;
}

void CReadyState::CollectEntry(CExecutionContext& context, const std::string& prefix,
                               const CCodeBlockEntry& entry) {
  const CInstructionRoot* instruction = entry.GetInstruction();
  const int category = instruction->GetCategory();
  const int kind = instruction->GetKind();
  if (category == kCategoryLoopMarker) return;
  if (category == kCategoryStatement) {
    if (kind == kKindCallByName) {
      // Compiled now with its arguments' values; what it compiles to is prepared like the rest.
      CCodeBlock block;
      // The block dies with this branch; what is kept from it are clones or attach actions held by
      // m_prepared, so nothing points back into it.
      static_cast<const CCallByName*>(instruction)->Expand(context, block);
      for (int i = 0; i < block.GetInstructionCount(); ++i)
        CollectEntry(context, prefix, *block.GetInstruction(i));
    } else if (kind == kKindSoundCommand) {
      m_prepared.emplace_back(std::string(), g_soundPreparer != nullptr
                                                 ? g_soundPreparer(*instruction)
                                                 : instruction->Clone());
    } else {
      static_cast<const CInstruction*>(instruction)->Execute(context);
    }
    return;
  }
  if (category == kCategoryFlow) {
    static_cast<const CFlowInstruction*>(instruction)->Execute(*context.GetScriptThread());
    return;
  }
  if (category >= kCategoryApplyAtOnce && category <= kCategoryLastAction) {
    CDecor* created = nullptr;
    std::string path;
    std::unique_ptr<CAction> attach =
        static_cast<const CAction*>(instruction)->PrepareCreation(prefix, created, path);
    // Without an attach action the instruction falls through to the plain clone at the end.
    if (attach) {
      CDecor* root = m_owner->GetRootDecor();
      // Context and stage are set before the decor is queued, so they are in place when Prepare
      // runs. They come from m_owner, also for decors created by an object's constructor.
      created->SetContext(m_owner->GetCreationContext());
      created->SetStage(root != nullptr ? root->GetStage() : nullptr);
      m_prepared.emplace_back(std::string(), std::move(attach));
      m_waitList.Add(created);
      if (created->IsScriptObject()) {
        // The object's constructor runs ahead; what it creates lands below the object's path.
        created->SetParent(root);
        static_cast<CObjectBase*>(created)->PrepareForReady(*this, path);
      }
      return;
    }
  }
  m_prepared.emplace_back(JoinPath(prefix, entry.GetTarget()), instruction->Clone());
}

void CReadyState::RunPrepared() {
  // The waiters are plain pointers to decors owned by the prepared instructions, so they are
  // dropped before those run and are destroyed.
  m_waitList.Reset();
  // Taken out first, so that what runs may reset this state without pulling it from under us.
  std::vector<CCodeBlockEntry> prepared;
  prepared.swap(m_prepared);
  for (const CCodeBlockEntry& entry : prepared)
    m_owner->RunInstruction(entry.GetTarget(), entry.GetInstruction());
}

unsigned CReadyState::Advance(unsigned ms) {
  if (!m_active || ms == 0) return 0;
  const int before = m_elapsed;
  m_elapsed += static_cast<int>(ms);
  // The duration is tested first. With 500 ms, 480 elapsed and a slice of 33, the sum 513 goes to
  // Finish(480), which returns 20 as consumed.
  if (m_elapsed >= m_duration) return Finish(before);
  if (m_waitList.IsDone()) return Complete(ms);
  return ms;
}

unsigned CReadyState::Finish(int elapsedBefore) {
  m_waitList.PrepareAll();
  // Cleared before the instructions run; clearing it afterwards would cancel a ready period that
  // one of them started.
  m_active = false;
  RunPrepared();
  m_owner->YieldFrame();
  return static_cast<unsigned>(m_duration - elapsedBefore);
}

unsigned CReadyState::Complete(unsigned ms) {
  m_active = false;
  RunPrepared();
  // Loaded after 200 of 500 ms, the script still waits 300, so the block takes its full duration
  // either way.
  if (m_elapsed < m_duration) m_owner->GetScriptThread()->AddWait(m_duration - m_elapsed);
  return ms;
}
