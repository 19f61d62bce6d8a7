/*
 * Puts new decors into the tree when a script runs. CCreateDecorInstruction keeps a prototype and
 * attaches a fresh clone at each execution, while CAttachDecorInstruction holds one finished decor
 * and gives it away. PrepareCreation links them: it clones the prototype ahead of time and returns
 * the attach instruction that will place the clone later.
 */
#include "actions/create_instructions.h"

#include "decor/core/decor.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kCreateInstructionsCreateFileId = 20184;
constexpr int kAttachFileId = 20190;
constexpr int kCreateInstructionsLineEmptyName = 31;

std::unique_ptr<CDecor> CloneDecor(const CDecor& decor) {
  return std::unique_ptr<CDecor>(decor.Clone());
}

// Attaches the decor under the name below the target and starts it.
void AttachAndStart(CDecor& target, const std::string& name, std::unique_ptr<CDecor> decor) {
  // The decor stays ours until the tree has taken it: a refused name leaves nothing behind.
  CDecor* attached = decor.get();
  target.AddChild(name, attached);
  decor.release();
  // Started only once it is in the tree, and through the raw pointer, since the owning one is now
  // empty.
  attached->Start();
}

}  // namespace

CCreateDecorInstruction::CCreateDecorInstruction(const std::string& name,
                                                 std::unique_ptr<CDecor> prototype)
    : m_prototype(std::move(prototype)), m_name(name) {
  if (m_name.empty())
    RaiseScriptInternalError(kCreateInstructionsCreateFileId, kCreateInstructionsLineEmptyName);
}

// Each copy owns its own prototype. The clone dereferences the pointer, so a prototype must be
// present.
CCreateDecorInstruction::CCreateDecorInstruction(const CCreateDecorInstruction& other)
    : CAction(other), m_prototype(CloneDecor(*other.m_prototype)), m_name(other.m_name) {}

CCreateDecorInstruction::~CCreateDecorInstruction() = default;

std::unique_ptr<CInstructionRoot> CCreateDecorInstruction::Clone() const {
  return std::make_unique<CCreateDecorInstruction>(*this);
}

void CCreateDecorInstruction::Execute(CDecor& decor) {
  // The prototype itself is never attached, which lets the same instruction run again.
  AttachAndStart(decor, m_name, CloneDecor(*m_prototype));
}

std::unique_ptr<CAction> CCreateDecorInstruction::PrepareCreation(const std::string& prefix,
                                                                  CDecor*& created,
                                                                  std::string& path) const {
  std::unique_ptr<CDecor> clone = CloneDecor(*m_prototype);
  // A borrowed pointer: the returned instruction owns the clone until it runs, then the tree does.
  created = clone.get();
  // Prefix "a/b" and name "c" give "a/b/c"; an empty prefix gives just "c", without a leading
  // slash.
  path = prefix.empty() ? m_name : prefix + "/" + m_name;
  return std::make_unique<CAttachDecorInstruction>(path, std::move(clone));
}

CAttachDecorInstruction::CAttachDecorInstruction(const std::string& name,
                                                 std::unique_ptr<CDecor> decor)
    : m_decor(std::move(decor)), m_name(name) {
  if (m_name.empty()) RaiseScriptInternalError(kAttachFileId, kCreateInstructionsLineEmptyName);
}

// The decor may be null here, because an instruction that has run has given it away.
CAttachDecorInstruction::CAttachDecorInstruction(const CAttachDecorInstruction& other)
    : CAction(other),
      m_decor(other.m_decor ? CloneDecor(*other.m_decor) : nullptr),
      m_name(other.m_name) {}

CAttachDecorInstruction::~CAttachDecorInstruction() = default;

std::unique_ptr<CInstructionRoot> CAttachDecorInstruction::Clone() const {
  return std::make_unique<CAttachDecorInstruction>(*this);
}

void CAttachDecorInstruction::Execute(CDecor& decor) {
  // The move empties m_decor, so a second execution does nothing.
  if (m_decor) AttachAndStart(decor, m_name, std::move(m_decor));
}
