#pragma once
// One frame's time slice of a script owner: the thread hands out entries, the owner's context
// runs them, and time passes only while the script waits, so that every action sees exactly the
// milliseconds that elapsed before the next instruction runs. Stages, sub-stages and script
// object decors drive their threads through this one loop and differ only in the hooks below.

class CCodeBlockEntry;
class CScriptThread;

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
  // The thread's next entry, from the owner's module table or class scope.
  virtual const CCodeBlockEntry* NextEntry(CScriptThread& thread) = 0;
  // Runs the entry's instruction with its target in the owner's context.
  virtual void RunEntry(const CCodeBlockEntry& entry) = 0;
};

// Where an owner's endless-loop report points: its source-file id and line.
struct CEndlessLoopSite {
  int fileId;
  int line;
};

// Runs the thread for elapsedMs of frame time. The owner opens its slice first. Each pass
// releases as much of the thread's wait as the frame still has, gives that time to the content
// and the held wait, and runs the next instruction; the loop ends when the context cannot run,
// the thread stops, or a waiting thread has used up the frame. Every 1,000,000 passes the player
// is asked whether to go on (ReportEndlessLoop at the owner's site). The rest of the frame's time
// then goes to the content, unless the slice was yielded.
void RunScriptSlice(CScriptThread& thread, CScriptSliceOwner& owner, unsigned elapsedMs, CEndlessLoopSite site);
