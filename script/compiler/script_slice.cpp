/*
 * Spends one frame's milliseconds on a script thread, alternating between letting time pass for
 * the owner and running a single entry. Entries that set no wait therefore all run at the same
 * moment of script time.
 */
#include "script/compiler/script_slice.h"

#include <algorithm>

#include "foundation/error_dialogs.h"
#include "script/compiler/script_thread.h"

namespace {

constexpr int kPassesPerEndlessLoopReport = 1000000;

// Script time passes for the owner: its content only when time passed, its wait always.
void AdvanceTime(CScriptSliceOwner& owner, unsigned ms) {
  if (ms > 0) owner.AdvanceContent(ms);
  owner.PollWait(ms);
}

}  // namespace

void RunScriptSlice(CScriptThread& thread, CScriptSliceOwner& owner, unsigned elapsedMs, CEndlessLoopSite site) {
  unsigned rest = elapsedMs;
  int passes = 0;
  while (owner.CanRun()) {
    // With 16 ms left and a wait of 10, this pass releases 10 and the remaining 6 serve later
    // waits.
    const unsigned step = std::min(static_cast<unsigned>(thread.GetWaitCount()), rest);
    thread.ReleaseWait(static_cast<int>(step));
    rest -= step;
    AdvanceTime(owner, step);
    if (!owner.CanRun()) break;
    if (const CCodeBlockEntry* entry = owner.NextEntry(thread)) {
      owner.RunEntry(*entry);
    } else if (thread.IsStopped() || rest == 0) {
      break;
    }
    if (++passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(site.fileId, site.line, 0);
      passes = 0;
    }
  }
  if (owner.IsSliceOpen()) AdvanceTime(owner, rest);
}
