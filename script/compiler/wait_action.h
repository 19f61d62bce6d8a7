#pragma once
// Wait and select actions as the script layer sees them. They belong to the actions library:
// the script's statements only build them (through the factory installed here) and append them
// to a routine, and a scope's execution context holds the running copy of one at a time. While
// it is held, the context polls it every time slice and tells it of every action end, until the
// wait finishes itself through CExecutionContext::EndWait.

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/instruction.h"

class CWaitActionBase : public CInstructionRoot {
 public:
  int GetCategory() const final { return kCategoryWaitAction; }
  // Compiled waits keep no state of their own on file.
  void Serialize(CSerialStream&) override {}
  // The copy a context holds; the context owns it.
  std::unique_ptr<CInstructionRoot> Clone() const final { return CloneWait(); }

  // The held copy starts in the context that runs it. It may end itself at once.
  virtual void Begin(CExecutionContext& context) = 0;
  // The context lets go of the wait (it finished, another wait replaces it, or the scope stops);
  // the copy is deleted afterwards.
  virtual void End() = 0;
  // Script time passed (also 0 ms, at least once per time slice).
  virtual void Poll(unsigned elapsedMs) = 0;
  // An action of the channel (1 All ... 7 Tempo) ended in the context's decors.
  virtual void OnActionEnd(int channel) = 0;
  virtual std::unique_ptr<CWaitActionBase> CloneWait() const = 0;
};

// What "Wait" waits for: each part only when set.
struct CWaitParts {
  bool hasTime = false;
  int timeMs = 0;
  bool hasDecor = false;
  std::string decorTargets;
  int decorChannel = 1;
  bool hasSound = false;
  std::string soundTargets;
  int soundAction = 1;
};

// A case of a select: the choice decor's path under the scope's root decor, and where its code
// begins, counted from the instruction after the select action.
struct CSelectChoice {
  std::string name;
  int offset = 0;
};

// Builds the wait and select actions the statements append. The actions library installs the
// real one; tests install fakes.
class CWaitActionFactory {
 public:
  virtual ~CWaitActionFactory() = default;
  // Ends on an input the context accepts, or once more than limitMs have passed (-1: no limit).
  virtual std::unique_ptr<CWaitActionBase> MakeWaitKey(int limitMs) = 0;
  // Ends when no decor the targets name runs an action of the channel (1 All ... 7 Tempo).
  virtual std::unique_ptr<CWaitActionBase> MakeWaitDecor(const std::string& targets,
                                                         int channel) = 0;
  // Ends when the sound actions (1 All, 2 Play, 3 Volume, 4 Pan, 5 Frequency) of the channels end.
  virtual std::unique_ptr<CWaitActionBase> MakeWaitSound(const std::string& targets,
                                                         int soundAction) = 0;
  // Ends once every part that was set is satisfied; with no part, at once.
  virtual std::unique_ptr<CWaitActionBase> MakeWait(const CWaitParts& parts) = 0;
  // Holds the script until the player picks a choice, then moves the thread by its offset.
  virtual std::unique_ptr<CWaitActionBase> MakeSelect(
      const std::vector<CSelectChoice>& choices) = 0;
};

// Installs the factory (not owned; null: none); returns the one installed before. Compiling a
// wait or select statement without a factory is the syntax error of an unbound statement.
CWaitActionFactory* SetWaitActionFactory(CWaitActionFactory* factory);
CWaitActionFactory* GetWaitActionFactory();
