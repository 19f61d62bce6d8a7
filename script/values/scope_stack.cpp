/*
 * Runs the larger and rarer steps of the scope stack over one sequence of entries and a table of
 * each symbol's innermost entry. Declaring appends an entry that remembers the one it hides;
 * closing a block pops entries back to its first and uncovers the hidden ones. Blocks and
 * declarations need an open frame, or an internal error is raised.
 */
#include "script/values/scope_stack.h"

#include "script/values/script_errors.h"

namespace {

// Source-file id of the scope stack's internal errors, and the lines that name each misuse.
constexpr int kScopeStackFileId = 20660;
constexpr int kLineDeclareNoFrame = 81;
constexpr int kLinePopFrameNoFrame = 151;
constexpr int kLinePushBlockNoFrame = 167;
constexpr int kLinePopBlocksNoFrame = 182;
constexpr int kLinePopBlocksNoBlock = 189;
constexpr int kLineSkipTwice = 221;

}  // namespace

CScopeStack::~CScopeStack() { Clear(); }

void CScopeStack::RequireFrame(int fatalLine) const {
  if (m_frames.empty()) RaiseScriptInternalError(kScopeStackFileId, fatalLine);
}

const CScopeStack::CBlock* CScopeStack::InnermostBlock() const {
  return TopFrameHasBlock() ? &m_blocks.back() : nullptr;
}

void CScopeStack::RaiseSkipTwice() { RaiseScriptInternalError(kScopeStackFileId, kLineSkipTwice); }

void CScopeStack::PopFrameWithBlocks() {
  RequireFrame(kLinePopFrameNoFrame);
  PopBlocks(-1);
  m_frameEntryStart = m_frames.back().callerEntryStart;
  // Restored after PopBlocks, which may have set a new count, so that searches the caller's frame
  // kept are valid again.
  m_shape = m_frames.back().callerShape;
  m_frames.pop_back();
}

void CScopeStack::PushBlock(int level) {
  RequireFrame(kLinePushBlockNoFrame);
  // An empty block changes no search.
  m_blocks.push_back(CBlock{level, m_entryCount});
}

void CScopeStack::PopBlocks(int level) {
  RequireFrame(kLinePopBlocksNoFrame);
  if (!TopFrameHasBlock()) RaiseScriptInternalError(kScopeStackFileId, kLinePopBlocksNoBlock);
  const uint32_t entries = m_entryCount;
  // With levels -1, 0, 1 and 2 open, level 1 closes 2, then 1; a level above the innermost closes
  // nothing.
  while (TopFrameHasBlock() && m_blocks.back().level >= level) {
    PopEntriesTo(m_blocks.back().firstEntry);
    m_blocks.pop_back();
  }
  if (m_entryCount != entries) NoteShapeChange();
}

void CScopeStack::DeclareVariable(const std::string& name, const CVariable& variable) {
  RequireFrame(kLineDeclareNoFrame);
  // Without a block the declaration is dropped and its name is not interned.
  if (!TopFrameHasBlock()) return;
  CVariable copy(variable);
  DeclareVariable(InternVariableName(name), std::move(copy));
}

template <typename... VariableArguments>
void CScopeStack::Declare(int symbol, VariableArguments&&... variableArguments) {
  RequireFrame(kLineDeclareNoFrame);
  if (!TopFrameHasBlock()) return;
  if (static_cast<size_t>(symbol) >= m_innermostCount) {
    // Symbol 5 with 3 slots grows the table to 6. This comes before the reference below, which a
    // resize could leave dangling.
    m_innermost.resize(static_cast<size_t>(symbol) + 1, nullptr);
    m_innermostCount = m_innermost.size();
  }
  CEntry*& innermost = m_innermost[static_cast<size_t>(symbol)];
  // A second declaration in one block replaces the first in place. The name's innermost entry is
  // in the innermost block exactly when it was declared there: every later block is closed.
  if (innermost != nullptr && innermost->index >= m_blocks.back().firstEntry) {
    // Built in full first, so arguments that refer to the value being replaced are read before it
    // changes. The entry keeps its index and the entry it hides.
    const CVariable variable(std::forward<VariableArguments>(variableArguments)...);
    innermost->variable = variable;
    NoteShapeChange();
    return;
  }
  AddEntry(innermost, symbol, std::forward<VariableArguments>(variableArguments)...);
}

void CScopeStack::DeclareVariable(int symbol, CVariable&& variable) {
  Declare(symbol, std::move(variable));
}

// The general path of the inline declaration by type and value.
template void CScopeStack::Declare(int symbol, const CScriptType& type, CVariant&& value);

void CScopeStack::DeclareVariable(int symbol, const CScriptType& type, const CVariant& value) {
  Declare(symbol, type, value);
}

bool CScopeStack::IsDeclaredInBlock(const std::string& name) const {
  const CBlock* block = InnermostBlock();
  const int symbol = FindVariableSymbol(name);
  if (block == nullptr || symbol < 0 || static_cast<size_t>(symbol) >= m_innermostCount)
    return false;
  const CEntry* entry = m_innermost[static_cast<size_t>(symbol)];
  // For a block whose first entry is 5, an entry at 3 belongs to an outer block or a frame below.
  return entry != nullptr && entry->index >= block->firstEntry;
}

CVariable* CScopeStack::FindVariable(const std::string& name) {
  return FindVariable(FindVariableSymbol(name));
}

int CScopeStack::GetInnermostBlockSize() const {
  const CBlock* block = InnermostBlock();
  return block != nullptr ? static_cast<int>(m_entryCount - block->firstEntry) : 0;
}

void CScopeStack::AddChunk() {
  m_chunks.emplace_back();
  m_chunks.back().reserve(kChunkSize);
  // Growing m_chunks moves the inner vectors but not their buffers, so these pointers stay valid.
  m_chunkStarts.push_back(m_chunks.back().data());
}

void CScopeStack::DropValue(CVariable& variable) {
  CVariant empty;
  variable.GetValue().Swap(empty);
}

void CScopeStack::Clear() {
  PopEntriesTo(0);
  m_frames.clear();
  m_blocks.clear();
  m_skipNextPush = false;
  m_frameEntryStart = UINT32_MAX;
  // The count moves on instead of returning to 0, so answers kept from before the clearing cannot
  // match.
  NoteShapeChange();
}
