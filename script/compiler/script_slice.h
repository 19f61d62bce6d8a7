#pragma once
// One frame's time slice of a script owner: the thread hands out entries, the owner's context
// runs them, and time passes only while the script waits, so that every action sees exactly the
// milliseconds that elapsed before the next instruction runs. Stages, sub-stages and script
// object decors drive their threads through this one loop and differ only in the hooks below.

#include <algorithm>

#include "foundation/error_dialogs.h"
#include "script/compiler/script_thread.h"
#include "script/compiler/statement_instructions.h"

// What a time slice asks of the owner.
class CScriptSliceOwner {
 public:
  virtual ~CScriptSliceOwner() = default;
  // The owner's context may run an instruction now (running, and the slice not yielded).
  virtual bool CanRun() = 0;
  // Whether the slice is still open: after a yield the rest of the frame's time is not given out.
  virtual bool IsSliceOpen() = 0;
  // Gives the owner's decors and sounds the milliseconds (only called with more than 0).
  virtual void AdvanceContent(unsigned ms) = 0;
  // Polls the wait action the owner holds, if any (also with 0).
  virtual void PollWait(unsigned ms) = 0;
  // Whether the owner holds a wait action that PollWait would poll.
  virtual bool HoldsWait() { return true; }
  // The thread's next entry, from the owner's module table or class scope.
  virtual const CCodeBlockEntry* NextEntry(CScriptThread& thread) = 0;
  // Runs the entry's instruction with its target in the owner's context.
  virtual void RunEntry(const CCodeBlockEntry& entry) = 0;
  // What runs quiet entries (CCodeBlockEntry::IsQuiet) in the owner's context, for one run of
  // them.
  virtual CQuietEntryRunner GetQuietEntryRunner() = 0;
  // A "ready" period holds the script: the frame's time goes to it instead of the thread, and it
  // answers how much of the milliseconds it took.
  virtual bool IsPreparingAhead() { return false; }
  virtual unsigned AdvancePreparation(unsigned ms) { return 0; }
};

// Where an owner's endless-loop report points: its source-file id and line.
struct CEndlessLoopSite {
  int fileId;
  int line;
};

// Runs the thread for elapsedMs of frame time. The owner opens its slice first. While a "ready"
// period holds the script, a pass gives the frame's time to it. Otherwise each pass releases as
// much of the thread's wait as the frame still has, gives that time to the content
// and the held wait, and runs the next instruction; the loop ends when the context cannot run,
// the thread stops, or a waiting thread has used up the frame. Every 1,000,000 passes the player
// is asked whether to go on (ReportEndlessLoop at the owner's site). The rest of the frame's time
// then goes to the content, unless the slice was yielded.
//
// A quiet entry (CCodeBlockEntry::IsQuiet) run by a pass that polled nothing leaves everything the
// next pass checks as it was, but the frame's position: that pass would poll nothing again and
// find the same routine. So after it the frame's next entry runs at once, as a pass of its own,
// and so on while the entries are quiet.
//
// Owner is the owner's own class (a CScriptSliceOwner), so that hooks it makes final are called
// directly: the loop runs once per instruction.
template <class Owner>
void RunScriptSlice(CScriptThread& thread, Owner& owner, unsigned elapsedMs,
                    CEndlessLoopSite site) {
  // Script time passes for the owner: its content only when time passed, its wait always.
  auto advanceTime = [&owner](unsigned ms) {
    if (ms > 0) owner.AdvanceContent(ms);
    owner.PollWait(ms);
  };
  unsigned rest = elapsedMs;
  int passes = 0;
  // Counts that many passes at once, as one at a time would (a run of quiet entries counts no
  // more at once than it was told are left, or a few); answers the passes left before the next
  // question.
  auto countPasses = [&passes, site](int count) {
    passes += count;
    if (passes >= kPassesPerEndlessLoopReport) {
      ReportEndlessLoop(site.fileId, site.line, 0);
      passes -= kPassesPerEndlessLoopReport;
    }
    return kPassesPerEndlessLoopReport - passes;
  };
  while (owner.CanRun()) {
    if (owner.IsPreparingAhead()) {
      const unsigned step = owner.AdvancePreparation(rest);
      rest -= step;
      advanceTime(step);
      if (owner.IsPreparingAhead() && rest == 0) break;
    } else {
      // A pass where nothing waits gives no time and polls nothing: it only runs the next entry.
      const bool polls = thread.GetWaitCount() != 0 || owner.HoldsWait();
      if (polls) {
        const unsigned step = std::min(static_cast<unsigned>(thread.GetWaitCount()), rest);
        thread.ReleaseWait(static_cast<int>(step));
        rest -= step;
        advanceTime(step);
        if (!owner.CanRun()) break;
      }
      const CCodeBlockEntry* entry = owner.NextEntry(thread);
      if (entry == nullptr) {
        if (thread.IsStopped() || rest == 0) break;
      } else {
        if (!polls && entry->IsQuiet()) {
          CQuietEntryRunner runner = owner.GetQuietEntryRunner();
          entry = thread.RunQuietEntries(*entry, runner, countPasses);
        }
        if (entry != nullptr) owner.RunEntry(*entry);
      }
    }
    countPasses(1);
  }
  if (owner.IsSliceOpen()) advanceTime(rest);
}
