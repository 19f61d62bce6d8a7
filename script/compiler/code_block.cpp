/*
 * Stores a routine's parameters and its instructions as entries held by value in one vector. The
 * append methods take ownership of instructions, MoveInstructionsTo passes whole entries between
 * blocks, and copying a block clones each instruction. The parameters serve CheckArguments, which
 * matches a call's types against them, and a flag kept beside them records whether plain ints fit
 * them all.
 */
#include "script/compiler/code_block.h"

#include <iterator>

#include "foundation/exception.h"
#include "script/values/script_errors.h"

namespace {

// The lines that name each misuse of a code block.
constexpr int kLineReplaceNegative = 98;
constexpr int kLineReplacePastEnd = 101;
constexpr int kLineGetNegative = 152;

// Most blocks hold a handful of entries: the first append makes room for that many at once
// instead of growing through 1, 2 and 4.
constexpr size_t kFirstEntries = 8;

// Acts only on a vector without storage, so room received through SwapEntries is kept.
void ReserveFirstEntries(CCodeBlockEntries& entries) {
  if (entries.capacity() == 0) entries.reserve(kFirstEntries);
}

}  // namespace

// The quiet form is copied, not read again: it depends on whether fast forms were enabled when the
// original entry was made.
CCodeBlockEntry::CCodeBlockEntry(const CCodeBlockEntry& other)
    : m_target(other.m_target),
      m_instruction(other.m_instruction ? other.m_instruction->Clone() : nullptr),
      m_category(other.m_category),
      m_kind(other.m_kind),
      m_quietForm(other.m_quietForm) {}

CCodeBlock::CCodeBlock() : m_resultType(kKindVoid) {}

CCodeBlock::CCodeBlock(const CCodeBlock& other)
    : m_name(other.m_name),
      m_parameters(other.m_parameters),
      m_entries(other.m_entries),
      m_resultType(other.m_resultType),
      m_parametersTakePlainInts(other.m_parametersTakePlainInts) {}

CCodeBlock::~CCodeBlock() = default;

void CCodeBlock::Clear() {
  m_entries.clear();
  m_parameters.clear();
  // With no parameters left, nothing refuses a plain int.
  m_parametersTakePlainInts = true;
}

void CCodeBlock::Append(std::unique_ptr<CInstructionRoot> instruction) {
  ReserveFirstEntries(m_entries);
  m_entries.emplace_back(std::string(), std::move(instruction));
}

void CCodeBlock::AppendLabelled(const std::string& target,
                                std::unique_ptr<CInstructionRoot> instruction) {
  ReserveFirstEntries(m_entries);
  m_entries.emplace_back(target, std::move(instruction));
}

void CCodeBlock::AppendEntry(std::unique_ptr<CCodeBlockEntry> entry) {
  // Moves the target and the cached values along unchanged; the emptied entry object is freed on
  // return. The pointer must not be null.
  m_entries.push_back(std::move(*entry));
}

CCodeBlockEntry* CCodeBlock::GetInstruction(int position) {
  if (position < 0) RaiseScriptInternalError(kCodeBlockFileId, kLineGetNegative);
  return position < GetInstructionCount() ? &m_entries[static_cast<size_t>(position)] : nullptr;
}

const CCodeBlockEntry* CCodeBlock::GetInstruction(int position) const {
  return const_cast<CCodeBlock*>(this)->GetInstruction(position);
}

const CInstructionRoot* CCodeBlock::GetLastInstruction() const {
  return m_entries.empty() ? nullptr : m_entries.back().GetInstruction();
}

void CCodeBlock::ReplaceInstruction(int position, std::unique_ptr<CInstructionRoot> instruction) {
  if (position < 0) RaiseScriptInternalError(kCodeBlockFileId, kLineReplaceNegative);
  if (position >= GetInstructionCount())
    RaiseScriptInternalError(kCodeBlockFileId, kLineReplacePastEnd);
  // A new entry is built so that category, kind and quiet form are read from the new instruction.
  m_entries[static_cast<size_t>(position)] = CCodeBlockEntry(std::string(), std::move(instruction));
}

void CCodeBlock::RemoveLast() {
  if (!m_entries.empty()) m_entries.pop_back();
}

void CCodeBlock::MoveInstructionsTo(CCodeBlock& other) {
  // Inserting a vector's own range into itself is not allowed, and the clear below would empty the
  // block.
  if (&other == this) return;
  // Appended as a range, so that the target grows geometrically however often blocks move in.
  other.m_entries.insert(other.m_entries.end(), std::make_move_iterator(m_entries.begin()),
                         std::make_move_iterator(m_entries.end()));
  // The moved-from entries hold no instructions and have to go; the vector keeps its room for
  // SwapEntries.
  m_entries.clear();
}

void CCodeBlock::AddParameter(const std::string& name, const CVariable& value) {
  m_parameters.push_back(CCodeBlockParameter{name, value, InternVariableName(name)});
  // The flag only falls here: int and variant parameters leave it alone, and one parameter of
  // another type clears it until Clear.
  if (!Accepts(value.GetType(), PlainIntType())) m_parametersTakePlainInts = false;
}

CScriptType CCodeBlock::CheckArguments(const std::vector<CScriptType>& argumentTypes) const {
  // The counts are compared first because the loop indexes the arguments by parameter position.
  // Parameters int and variant accept an int followed by anything; a single int throws here.
  if (argumentTypes.size() != m_parameters.size()) throw CException_Operate("");
  for (size_t i = 0; i < m_parameters.size(); ++i) {
    if (!Accepts(m_parameters[i].value.GetType(), argumentTypes[i])) throw CException_Operate("");
  }
  return m_resultType;
}
