#pragma once
// CReadyState: the state of a stage's "ready" statement, which prepares the pictures and sounds
// of the block that follows it one per frame before the block runs. The preparation itself comes
// with the next stage work; until then the state takes the stage's calls and stays idle, so a
// "ready" block runs at once.

class CExecutionContext;

class CReadyState {
 public:
  // The context whose instructions the preparation runs.
  void SetOwner(CExecutionContext* owner) { m_owner = owner; }
  CExecutionContext* GetOwner() const { return m_owner; }
  // Prepares one waiting picture or sound (once per frame).
  void Poll() {}
  // Forgets everything prepared or waiting.
  void Reset() {}
  // The "ready" statement's block begins, with its time limit in milliseconds, and ends.
  void Begin(int milliseconds) {}
  void End() {}
  // A preparation holds the script.
  bool IsActive() const { return false; }

 private:
  CExecutionContext* m_owner = nullptr;
};
