#pragma once
// The script thread: the resumable cursor of one script owner (a stage, a sub-stage, a script
// object decor). It knows which routine of which script file runs and where, keeps the
// suspended callers of that routine, and says whether the script waits (milliseconds of script
// time still to pass) or has stopped. It runs nothing itself: each frame the owner's time slice
// asks it for the next entry and hands that to the owner's execution context, and the flow
// instructions (jump, return, wait) act back on it. Not an operating-system thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "script/compiler/code_block.h"
#include "script/values/script_interfaces.h"

class CModuleScope;
class CModuleTable;
class CScriptModule;

// One running routine: its file, its name (a motion of the module's global scope, or a method
// of a class scope) and the index of the next entry to hand out. Positions are 16-bit: all
// arithmetic on them wraps at 65,536, so a routine a thread runs holds at most 65,535 entries.
struct CScriptFrame {
  CFilePath file;
  std::string routine;
  uint16_t position = 0;

  // The routine's code block, resolved once when the frame first hands out an entry from a
  // source (a module table or a class scope); the source's stamp tells when to resolve again.
  const CCodeBlock* block = nullptr;
  int entryCount = 0;  // the block's
  CScriptModule* module = nullptr;
  const void* resolvedFrom = nullptr;
  unsigned resolvedStamp = 0;

  // The jumps: the relative one adds the low 16 bits of the offset, wrapping; the absolute one
  // stores the low 16 bits of the position. The targets answer where each leads from a position.
  static uint16_t RelativeTarget(uint16_t from, int offset) {
    return static_cast<uint16_t>(from + static_cast<uint16_t>(offset));
  }
  static uint16_t AbsoluteTarget(int target) { return static_cast<uint16_t>(target); }
  void JumpRelative(int offset) { position = RelativeTarget(position, offset); }
  void JumpAbsolute(int target) { position = AbsoluteTarget(target); }
};

class CScriptThread {
 public:
  // No frame, not stopped, no wait.
  CScriptThread();
  CScriptThread(const CScriptThread&) = delete;
  CScriptThread& operator=(const CScriptThread&) = delete;
  virtual ~CScriptThread();

  // Starts the routine of the file as a call: the current frame, if any, is suspended and
  // resumes where it stood once the routine returns. Clears the stopped flag; the wait stays.
  void Call(const CFilePath& file, const std::string& routine);
  // The same with the current frame's file; a thread without a frame is an internal error.
  void CallLocal(const std::string& routine);
  // Leaves the current routine: its caller resumes, or without one the thread resets.
  void Return();
  // Stopped, no wait, no frames.
  void Reset();
  // Both clear the stopped flag and need a current frame. The absolute form stores the low 16
  // bits of the position; the relative form adds the low 16 bits of the offset, wrapping.
  void JumpAbsolute(int position) {
    CScriptFrame& frame = RequireFrame(kLineJumpWithoutFrame);
    Resume();
    frame.JumpAbsolute(position);
  }
  void JumpRelative(int offset) {
    CScriptFrame& frame = RequireFrame(kLineJumpWithoutFrame);
    Resume();
    frame.JumpRelative(offset);
  }
  // Where the count of changes of the current frame, its module and the stopped flag lies: a new
  // count (NextLookupChange) at each.
  const uint64_t* GetChangeCount() const { return &m_change; }

  // Adds to the wait count and returns it; a negative amount is an internal error.
  int AddWait(int milliseconds) {
    if (milliseconds < 0) RaiseNegativeWait(kLineAddNegative);
    return m_waitCount += milliseconds;
  }
  // Takes from the wait count; a negative amount is an internal error.
  void ReleaseWait(int milliseconds) {
    if (milliseconds < 0) RaiseNegativeWait(kLineReleaseNegative);
    m_waitCount -= milliseconds;
  }
  void ClearWait() { m_waitCount = 0; }
  bool IsWaiting() const { return m_waitCount > 0; }
  int GetWaitCount() const { return m_waitCount; }
  bool IsStopped() const { return m_stopped; }

  // The current frame's file and routine; empty while the thread has no frame.
  CFilePath GetCurrentFile() const;
  std::string GetCurrentLabel() const;
  // The next entry's index in the current routine (0 without a frame).
  int GetPosition() const { return m_current ? m_current->position : 0; }
  // Callers waiting for the current routine to return.
  int GetSuspendedCount() const { return static_cast<int>(m_suspended.size()); }
  // The module the current routine was resolved in through a module table, or null (no frame,
  // not resolved yet, or resolved in a class scope).
  CScriptModule* GetCurrentModule() const { return m_current ? m_current->module : nullptr; }

  // The next entry of the running routine, its position advanced past it; null while stopped or
  // waiting. A routine that has run past its end returns to its caller and the caller goes on;
  // when no frame is left the thread resets. From a module table, routines are motions of the
  // global scope of their file's module (compiled on demand); from a class scope, its methods.
  // A routine the module does not have is an internal error of the module scope.
  const CCodeBlockEntry* NextInstructionFromFile(CModuleTable& table);
  const CCodeBlockEntry* NextInstructionFromScope(const CModuleScope& scope);
  // Runs quiet entries (CCodeBlockEntry::IsQuiet) of the current routine, from first, the entry
  // one of the two above has just handed out. A quiet entry changes nothing of the thread but the
  // position, so the routine's next entry is handed out at once, with only its end checked; that
  // counts a pass (countPasses(1)), and the entry runs if it is quiet. Returns the first entry
  // handed out that is not quiet (not run), or null at the routine's end, where the two above
  // take over. runner.Run(entry, frame, position, passesLeft) runs an entry on the current frame,
  // whose position it gets in position (the frame holds the same), moves position alone by the
  // entry's jump, and answers how many entries it stood for; each beyond the first counts a pass
  // of its own, counted together with the next entry's (countPasses(n) counts n passes as n calls
  // of countPasses(1) would, and answers how many passes are left before the next endless-loop
  // question, which passesLeft hands on). Inlined into the slice's loop, so that the position and
  // the count of passes stay in registers.
  template <class Runner, class CountPasses>
  [[gnu::always_inline]] const CCodeBlockEntry* RunQuietEntries(const CCodeBlockEntry& first,
                                                                Runner& runner,
                                                                CountPasses&& countPasses) {
    CScriptFrame& frame = *m_current;
    const CCodeBlock& block = *frame.block;
    const int count = frame.entryCount;
    const CCodeBlockEntry* entry = &first;
    uint16_t position = frame.position;
    uint16_t index = static_cast<uint16_t>(position - 1);  // the entry's
    int passesLeft = countPasses(0);
    for (;;) {
      const int ran = runner.Run(*entry, frame, position, passesLeft);
      if (position >= count) {
        frame.position = position;
        countPasses(ran - 1);
        return nullptr;
      }
      frame.position = static_cast<uint16_t>(position + 1);
      passesLeft = countPasses(ran);
      // An entry that leads back to itself (the step of a for loop with an empty body) is handed
      // out again as it is, so that the next pass does not wait for the step's answer to find its
      // entry: the pass runs while the answer is still being worked out.
      if (position != index) {
        entry = &block.GetEntry(position);
        if (!entry->IsQuiet()) return entry;
        index = position;
      }
      ++position;
    }
  }

 private:
  // Lines of the negative-amount errors and of a jump without a frame.
  static constexpr int kLineReleaseNegative = 226;
  static constexpr int kLineAddNegative = 233;
  static constexpr int kLineJumpWithoutFrame = 171;
  [[noreturn]] static void RaiseNegativeWait(int line);
  [[noreturn]] static void RaiseWithoutFrame(int line);
  // Finds the frame's code block in the source (a module table or a class scope).
  using ResolveFrame = void (*)(const void* resolver, CScriptFrame& frame);
  const CCodeBlockEntry* NextInstruction(const void* source, unsigned stamp, ResolveFrame resolve,
                                         const void* resolver);
  // The same once the current frame needs its block resolved, or has run past its end.
  [[gnu::noinline]] const CCodeBlockEntry* NextInstructionResolving(const void* source,
                                                                    unsigned stamp,
                                                                    ResolveFrame resolve,
                                                                    const void* resolver);
  // Clears the stopped flag.
  void Resume() {
    if (!m_stopped) return;
    m_stopped = false;
    NoteChange();
  }
  // The current frame, which the operation needs: without one, an internal error at the line.
  CScriptFrame& RequireFrame(int line) {
    if (!m_current) RaiseWithoutFrame(line);
    return *m_current;
  }

  // Counts (NextLookupChange) every change of what the running module is found from: the current
  // frame, its module, the stopped flag.
  void NoteChange() { m_change = NextLookupChange(); }

  std::unique_ptr<CScriptFrame> m_current;
  uint64_t m_change = NextLookupChange();
  bool m_stopped = false;
  int m_waitCount = 0;
  // Most recent caller last.
  std::vector<std::unique_ptr<CScriptFrame>> m_suspended;
};
