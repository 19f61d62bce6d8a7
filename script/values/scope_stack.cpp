#include "script/values/scope_stack.h"

#include "script/values/script_errors.h"

namespace {

// Source-file id of the scope stack's internal errors, and the lines that name each misuse.
constexpr int kFileId = 20660;
constexpr int kLineDeclareNoFrame = 81;
constexpr int kLinePopFrameNoFrame = 151;
constexpr int kLinePushBlockNoFrame = 167;
constexpr int kLinePopBlocksNoFrame = 182;
constexpr int kLinePopBlocksNoBlock = 189;
constexpr int kLineSkipTwice = 221;

}  // namespace

CScopeStack::Frame& CScopeStack::TopFrame(int fatalLine) {
  if (m_frames.empty()) RaiseScriptInternalError(kFileId, fatalLine);
  return m_frames.back();
}

const CScopeStack::Block* CScopeStack::InnermostBlock() const {
  if (m_frames.empty() || m_frames.back().empty()) return nullptr;
  return &m_frames.back().back();
}

void CScopeStack::PushFrame() {
  if (m_skipNextPush) {
    m_skipNextPush = false;
    return;
  }
  m_frames.emplace_back();
  m_frames.back().push_back(Block{-1, {}});
}

void CScopeStack::SkipNextPush() {
  if (m_skipNextPush) RaiseScriptInternalError(kFileId, kLineSkipTwice);
  m_skipNextPush = true;
}

void CScopeStack::PopFrame() {
  if (m_frames.empty()) RaiseScriptInternalError(kFileId, kLinePopFrameNoFrame);
  PopBlocks(-1);
  m_frames.pop_back();
}

void CScopeStack::PushBlock(int level) { TopFrame(kLinePushBlockNoFrame).push_back(Block{level, {}}); }

void CScopeStack::PopBlocks(int level) {
  Frame& frame = TopFrame(kLinePopBlocksNoFrame);
  if (frame.empty()) RaiseScriptInternalError(kFileId, kLinePopBlocksNoBlock);
  while (!frame.empty() && frame.back().level >= level) frame.pop_back();
}

void CScopeStack::DeclareVariable(const std::string& name, const CVariable& variable) {
  Frame& frame = TopFrame(kLineDeclareNoFrame);
  if (frame.empty()) return;
  frame.back().variables[name] = variable;
}

bool CScopeStack::IsDeclaredInBlock(const std::string& name) const {
  const Block* block = InnermostBlock();
  return block && block->variables.count(name) != 0;
}

CVariable* CScopeStack::FindVariable(const std::string& name) {
  if (m_frames.empty()) return nullptr;
  Frame& frame = m_frames.back();
  for (auto block = frame.rbegin(); block != frame.rend(); ++block) {
    auto it = block->variables.find(name);
    if (it != block->variables.end()) return &it->second;
  }
  return nullptr;
}

int CScopeStack::GetInnermostBlockSize() const {
  const Block* block = InnermostBlock();
  return block ? static_cast<int>(block->variables.size()) : 0;
}

void CScopeStack::Clear() {
  m_frames.clear();
  m_skipNextPush = false;
}
