#pragma once
// CReadyState: the state of a "ready" statement of a stage or sub-stage script, which gives the
// block that builds a scene a duration in milliseconds. When the configuration allows it
// (IsReadyable), the block's instructions are taken out of the script at once: the decors they
// create are cloned now and loaded one per frame, and the instructions run together when
// everything is loaded or when the duration is over; the script then waits for the rest of the
// duration. Otherwise the block yields the frame, runs normally and waits the duration after it.
//
// While a ready period is active the owner's time slice gives its time to Advance instead of
// the script thread, and the stage's frame start calls Poll.

#include <list>
#include <string>
#include <vector>

#include "script/compiler/code_block.h"

class CDecor;
class CExecutionContext;

// How the ready state copies a sound command it takes out of the script; the sound library
// installs one that loads a SoundLoad's sound ahead. Null: a plain copy. Returns the one
// installed before.
using CReadySoundPreparer = std::unique_ptr<CInstructionRoot> (*)(const CInstructionRoot& command);
CReadySoundPreparer SetReadySoundPreparer(CReadySoundPreparer preparer);

// The decors still to load, prepared one per call of Poll. Decors are owned by the prepared
// instructions that attach them.
class CReadyWaitList {
 public:
  virtual ~CReadyWaitList() = default;

  void Activate() { m_active = true; }
  // Appends, unless the list is active.
  void Add(CDecor* decor);
  // When active: prepares the first waiter, which leaves the list when it answers 0; a nonzero
  // answer stops the preparation (the list becomes inactive). An empty list becomes inactive.
  void Poll();
  // Inactive, or active and empty (it becomes inactive then).
  bool IsDone();
  // When active: prepares every waiter in order, then becomes inactive.
  void PrepareAll();
  // Empties the list unless it is active.
  void Clear();
  // Inactive and empty.
  void Reset();
  bool IsActive() const { return m_active; }
  size_t GetSize() const { return m_waiters.size(); }

 private:
  bool m_active = false;
  std::list<CDecor*> m_waiters;
};

class CReadyState {
 public:
  // The context whose script the statement belongs to (set when the stage activates).
  void SetOwner(CExecutionContext* owner) { m_owner = owner; }
  CExecutionContext* GetOwner() const { return m_owner; }
  // One waiting decor is loaded (once per frame, while a ready period is active).
  void Poll();
  // Back to idle: nothing prepared, nothing waiting (shut-down, a sub-stage's start and stop).
  void Reset();
  // The statement's start with its duration in milliseconds, and its end.
  void Begin(int milliseconds);
  void End();
  // Takes up to ms of the frame's time for the active ready period: the part it consumed.
  unsigned Advance(unsigned ms);
  // A ready period holds the script.
  bool IsActive() const { return m_active; }
  // Prepares one instruction of the block, or of the constructor of a script object the block
  // creates: statements and flow instructions run now in the context, creations are cloned,
  // everything else is kept for the end, its target below the prefix path.
  void CollectEntry(CExecutionContext& context, const std::string& prefix,
                    const CCodeBlockEntry& entry);
  const CReadyWaitList& GetWaitList() const { return m_waitList; }

 private:
  bool IsReadyable() const;
  // Takes the block's instructions out of the owner's thread until its end runs.
  void Expand();
  // Everything prepared runs in the owner's context, in script order; the block is emptied.
  void RunPrepared();
  // The duration is over: what is still waiting loads at once, and the frame ends. The part of
  // the frame's time up to the end of the duration.
  unsigned Finish(int elapsedBefore);
  // Everything loaded before the duration was over: the script waits for the rest.
  unsigned Complete(unsigned ms);

  CExecutionContext* m_owner = nullptr;
  CReadyWaitList m_waitList;
  // The block's instructions in prepared form, in script order.
  std::vector<CCodeBlockEntry> m_prepared;
  bool m_active = false;
  bool m_expanding = false;
  int m_duration = 0;  // ms
  int m_elapsed = 0;   // ms of the current ready period
};
