#pragma once
// The nested blocks of local variables of running script functions: one frame per running
// function (or the top level), one block per brace-delimited block of it. The compiler keeps
// one at compile time and the interpreter one at run time, and both move in step.
//
// A name is found in the blocks of the top frame only, innermost first. The stack keeps, for
// every variable name (by its number, variable_symbols.h), the variable most recently declared
// under it that is still open: that is the innermost one, and it belongs to the top frame exactly
// when it was declared after the top frame began. So a search by number costs the same however
// deep the blocks and frames are, and opening or closing a frame or block allocates nothing once
// the stack has been that deep before.
//
// The stack counts its shapes (GetShape): every change of which variable a number finds in the
// top frame, or of a variable's declared type, gives a new count, and closing a frame brings back
// the count its caller's frame had, since that frame is again exactly what it was. A reader that
// kept the answers of its searches (CLocalsMemo) trusts them while the count stays the same.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/values/variable.h"
#include "script/values/variable_symbols.h"

class CScopeStack {
 public:
  CScopeStack() = default;
  CScopeStack(const CScopeStack&) = delete;
  CScopeStack& operator=(const CScopeStack&) = delete;
  virtual ~CScopeStack();

  // Appends a frame with its base block (level -1), unless a skip was asked for: then the skip
  // is cleared and the frame the caller has just opened is reused.
  void PushFrame() {
    if (m_skipNextPush) {
      m_skipNextPush = false;
      return;
    }
    AppendFrame();
  }
  // The next PushFrame reuses the current frame. Asking twice is an internal error.
  void SkipNextPush() {
    if (m_skipNextPush) RaiseSkipTwice();
    m_skipNextPush = true;
  }
  // Closes every block of the top frame and removes it.
  void PopFrame() {
    // The usual frame at its end: its base block alone.
    if (!m_frames.empty() && m_blocks.size() == m_frames.back().firstBlock + 1) {
      PopEntriesTo(m_blocks.back().firstEntry);
      m_blocks.pop_back();
      m_frameEntryStart = m_frames.back().callerEntryStart;
      m_shape = m_frames.back().callerShape;
      m_frames.pop_back();
      return;
    }
    PopFrameWithBlocks();
  }
  // Opens the frame of a function called inside an expression with its parameters declared, as
  // PushFrame and then DeclareVariable(symbolOf(i), values[i].GetType(), std::move(values[i]))
  // for each value in order: a variant parameter holds a value of its argument's own type. The
  // values may also be plain ints, each declared as the value SetInt makes of it.
  template <typename SymbolOf, typename Value>
  [[gnu::always_inline]] void PushFrameWithParameters(SymbolOf symbolOf, std::span<Value> values) {
    if (m_skipNextPush) {
      PushFrame();
      for (size_t i = 0; i < values.size(); ++i) DeclareParameter(symbolOf(i), values[i]);
      return;
    }
    AppendFrame();
    const uint32_t frameStart = m_entryCount;
    for (size_t i = 0; i < values.size(); ++i) {
      const int symbol = symbolOf(i);
      // The usual parameter, of a name known to the stack and not declared before it.
      if (static_cast<size_t>(symbol) < m_innermostCount) {
        CEntry*& innermost = m_innermost[static_cast<size_t>(symbol)];
        if (innermost == nullptr || innermost->index < frameStart) {
          const uint32_t index = m_entryCount;
          if (index < m_builtCount) {
            // The entry closed last at this place, declared again.
            CEntry& entry = EntryAt(index);
            entry.symbol = symbol;
            entry.shadowed = innermost;
            RedeclareParameter(entry.variable, values[i]);
            m_entryCount = index + 1;
            innermost = &entry;
          } else {
            AddParameterEntry(innermost, symbol, values[i]);
          }
          continue;
        }
      }
      DeclareParameter(symbol, values[i]);
    }
  }
  // Appends an empty block with that nesting level to the top frame.
  void PushBlock(int level);
  // Removes, innermost first, every block of the top frame whose level is at least level.
  void PopBlocks(int level);
  // Declares (or redeclares) the variable in the innermost block of the top frame.
  void DeclareVariable(const std::string& name, const CVariable& variable);
  // The same by the name's number (InternVariableName). The variable is taken over.
  void DeclareVariable(int symbol, CVariable&& variable);
  // The same with the variable built in its place from its declared type and value (taken over,
  // or copied).
  void DeclareVariable(int symbol, const CScriptType& type, CVariant&& value) {
    // The usual declaration, of a name not yet declared in the innermost block, made in place.
    if (CEntry** innermost = FreshEntrySlot(symbol)) {
      AddEntry(*innermost, symbol, type, std::move(value));
      return;
    }
    Declare(symbol, type, std::move(value));
  }
  void DeclareVariable(int symbol, const CScriptType& type, const CVariant& value);
  bool IsDeclaredInBlock(const std::string& name) const;
  // Searches the blocks of the top frame only, innermost first; null when absent.
  CVariable* FindVariable(const std::string& name);
  // The same by the name's number; kNoVariableSymbol finds nothing.
  CVariable* FindVariable(int symbol) {
    // A negative number (kNoVariableSymbol) is out of range as a size_t.
    if (static_cast<size_t>(symbol) >= m_innermostCount) return nullptr;
    CEntry* entry = m_innermost[static_cast<size_t>(symbol)];
    return entry != nullptr && entry->index >= m_frameEntryStart ? &entry->variable : nullptr;
  }
  // The value of the variable of the top frame that value is, searched among the frame's latest
  // few declarations; null when value lies elsewhere. A function that returns one of its own
  // variables hands the value over instead of copying it, as the frame goes with the return.
  CVariant* FindTopFrameValue(const CVariant& value) {
    if (m_frameEntryStart == UINT32_MAX) return nullptr;
    constexpr uint32_t kSearched = 8;
    const uint32_t end =
        m_entryCount > m_frameEntryStart + kSearched ? m_entryCount - kSearched : m_frameEntryStart;
    for (uint32_t index = m_entryCount; index > end; --index) {
      CVariable& variable = EntryAt(index - 1).variable;
      if (&variable.GetValue() == &value) return &variable.GetValue();
    }
    return nullptr;
  }
  int GetInnermostBlockSize() const;
  int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
  // The count of the stack's shape: the same count, the same variable (with the same declared
  // type) for every number in the top frame, or none for the same numbers.
  uint64_t GetShape() const { return m_shape; }
  // Removes every frame and clears the skip.
  void Clear();

 private:
  // One declared variable. Entries of all frames lie in one sequence, in declaration order.
  struct CEntry {
    // The variable is built from variableArguments as a CVariable constructor takes them.
    template <typename... VariableArguments>
    CEntry(int symbol, uint32_t index, CEntry* shadowed, VariableArguments&&... variableArguments)
        : symbol(symbol),
          variable(std::forward<VariableArguments>(variableArguments)...),
          index(index),
          shadowed(shadowed) {}
    int symbol;
    CVariable variable;
    uint32_t index;    // its place in the sequence
    CEntry* shadowed;  // the entry of the same name it hides, or null
  };
  struct CBlock {
    int level;
    uint32_t firstEntry;
  };
  struct CFrame {
    uint32_t firstBlock;
    uint32_t firstEntry;
    // Where the entries of the frame below begin (UINT32_MAX for none): the start again once
    // this frame goes.
    uint32_t callerEntryStart;
    // The stack's shape count before this frame: the count again once this frame goes.
    uint64_t callerShape;
  };
  // Entries live in chunks of a fixed capacity that never reallocate, so that a variable stays
  // where it is while others are declared (expressions hold references to variables while a
  // function they call declares its own). Chunks and the entries built in them are kept for reuse.
  static constexpr uint32_t kChunkSize = 64;

  [[gnu::always_inline]] void AppendFrame() {
    m_frames.push_back(CFrame{static_cast<uint32_t>(m_blocks.size()), m_entryCount,
                              m_frameEntryStart, m_shape});
    m_blocks.push_back(CBlock{-1, m_entryCount});
    m_frameEntryStart = m_entryCount;
    NoteShapeChange();
  }
  // A new shape count, never given before by this stack.
  void NoteShapeChange() { m_shape = ++m_shapesCounted; }
  // PopFrame for a frame with blocks besides its base block, or without a frame.
  void PopFrameWithBlocks();
  // DeclareVariable by number, the variable made from variableArguments as CVariable takes them.
  template <typename... VariableArguments>
  void Declare(int symbol, VariableArguments&&... variableArguments);
  [[noreturn]] static void RaiseSkipTwice();
  // The innermost block of the top frame, or null without a frame or block.
  const CBlock* InnermostBlock() const;
  bool TopFrameHasBlock() const {
    return !m_frames.empty() && m_blocks.size() > m_frames.back().firstBlock;
  }
  void RequireFrame(int fatalLine) const;
  // Where a declaration of the name in the innermost block of the top frame records its entry,
  // when the name is known to the stack and is not declared in that block yet; otherwise null
  // (Declare's general path).
  CEntry** FreshEntrySlot(int symbol) {
    if (!TopFrameHasBlock() || static_cast<size_t>(symbol) >= m_innermostCount) return nullptr;
    CEntry*& innermost = m_innermost[static_cast<size_t>(symbol)];
    if (innermost != nullptr && innermost->index >= m_blocks.back().firstEntry) return nullptr;
    return &innermost;
  }
  // Appends the entry of a fresh declaration, made from variableArguments as CVariable takes
  // them, and records it as the name's innermost (innermost is the name's record). An entry
  // closed before at that place is declared again instead of built anew.
  template <typename... VariableArguments>
  void AddEntry(CEntry*& innermost, int symbol, VariableArguments&&... variableArguments) {
    const uint32_t index = m_entryCount;
    CEntry* entry;
    if (index < m_builtCount) {
      entry = &EntryAt(index);
      entry->symbol = symbol;
      entry->shadowed = innermost;
      Redeclare(entry->variable, std::forward<VariableArguments>(variableArguments)...);
    } else {
      if (index / kChunkSize == m_chunks.size()) AddChunk();
      entry = &m_chunks.back().emplace_back(symbol, index, innermost,
                                            std::forward<VariableArguments>(variableArguments)...);
      ++m_builtCount;
    }
    ++m_entryCount;
    innermost = entry;
    NoteShapeChange();
  }
  void AddChunk();
  CEntry& EntryAt(uint32_t index) { return m_chunkStarts[index / kChunkSize][index % kChunkSize]; }
  // A closed entry's variable made as CVariable's constructor makes it from the arguments.
  static void Redeclare(CVariable& variable, CVariable&& made) { variable = made; }
  static void Redeclare(CVariable& variable, const CScriptType& type, CVariant&& value) {
    variable.Redeclare(type, std::move(value));
  }
  static void Redeclare(CVariable& variable, const CScriptType& type, const CVariant& value) {
    variable.Redeclare(type, value);
  }
  // A parameter's declaration as PushFrameWithParameters makes it: a value (CVariant, taken over,
  // or const CVariant, copied) with its own type, or the value SetInt makes of a plain int (out of
  // line: a made value would cost the usual calls a frame of their own).
  template <typename Value>
  void DeclareParameter(int symbol, Value& value) {
    DeclareVariable(symbol, value.GetType(), std::move(value));
  }
  [[gnu::noinline]] void DeclareParameter(int symbol, int32_t number) {
    DeclareVariable(symbol, PlainIntType(), MakeIntVariant(number));
  }
  // The same as a fresh entry (AddEntry).
  template <typename Value>
  void AddParameterEntry(CEntry*& innermost, int symbol, Value& value) {
    AddEntry(innermost, symbol, value.GetType(), std::move(value));
  }
  [[gnu::noinline]] void AddParameterEntry(CEntry*& innermost, int symbol, int32_t number) {
    AddEntry(innermost, symbol, PlainIntType(), MakeIntVariant(number));
  }
  // A closed entry's variable declared again as that parameter.
  template <typename Value>
  static void RedeclareParameter(CVariable& variable, Value& value) {
    Redeclare(variable, value.GetType(), std::move(value));
  }
  static void RedeclareParameter(CVariable& variable, int32_t number) {
    variable.RedeclarePlainInt(number);
  }
  // Closes the entries from the end of the sequence down to firstEntry, latest first, each giving
  // its name back to the entry it hid. A closed entry stays built for the next declaration at its
  // place, holding nothing that owns memory: a string, container or struct value is dropped.
  void PopEntriesTo(uint32_t firstEntry) {
    while (m_entryCount > firstEntry) {
      --m_entryCount;
      CEntry& entry = EntryAt(m_entryCount);
      m_innermost[static_cast<size_t>(entry.symbol)] = entry.shadowed;
      if (entry.variable.GetValue().GetKind() >= kKindString) DropValue(entry.variable);
    }
  }
  // Replaces the variable's value with an empty one.
  static void DropValue(CVariable& variable);

  std::vector<CFrame> m_frames;
  std::vector<CBlock> m_blocks;  // of every frame, in order
  std::vector<std::vector<CEntry>> m_chunks;
  // Each chunk's first entry, by chunk: where EntryAt finds an entry in one step.
  std::vector<CEntry*> m_chunkStarts;
  uint32_t m_entryCount = 0;
  // The entries built so far, open or closed: those below it are kept built for reuse.
  uint32_t m_builtCount = 0;
  // Where the top frame's entries begin (UINT32_MAX without a frame: no entry is the top frame's).
  uint32_t m_frameEntryStart = UINT32_MAX;
  // By name number: the innermost open entry declared under it, or null.
  std::vector<CEntry*> m_innermost;
  // m_innermost.size(), kept beside it: the searches by number compare with it first.
  size_t m_innermostCount = 0;
  bool m_skipNextPush = false;
  // The current shape count (GetShape), and the counts given so far.
  uint64_t m_shape = 0;
  uint64_t m_shapesCounted = 0;
};
