#pragma once
// The nested blocks of local variables of running script functions: one frame per running
// function (or the top level), one block per brace-delimited block of it. The compiler keeps
// one at compile time and the interpreter one at run time, and both move in step.

#include <string>
#include <vector>

#include "script/values/variable.h"

class CScopeStack {
 public:
  CScopeStack() = default;
  virtual ~CScopeStack() = default;

  // Appends a frame with its base block (level -1), unless a skip was asked for: then the skip
  // is cleared and the frame the caller has just opened is reused.
  void PushFrame();
  // The next PushFrame reuses the current frame. Asking twice is an internal error.
  void SkipNextPush();
  // Closes every block of the top frame and removes it.
  void PopFrame();
  // Appends an empty block with that nesting level to the top frame.
  void PushBlock(int level);
  // Removes, innermost first, every block of the top frame whose level is at least level.
  void PopBlocks(int level);
  // Declares (or redeclares) the variable in the innermost block of the top frame.
  void DeclareVariable(const std::string& name, const CVariable& variable);
  bool IsDeclaredInBlock(const std::string& name) const;
  // Searches the blocks of the top frame only, innermost first; null when absent.
  CVariable* FindVariable(const std::string& name);
  int GetInnermostBlockSize() const;
  int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
  // Removes every frame and clears the skip.
  void Clear();

 private:
  struct Block {
    int level;
    CVariableMap::Entries variables;
  };
  using Frame = std::vector<Block>;

  Frame& TopFrame(int fatalLine);
  const Block* InnermostBlock() const;

  std::vector<Frame> m_frames;
  bool m_skipNextPush = false;
};
