/*
 * Keeps a script's place as a current frame plus a stack of suspended callers, and hands out its
 * entries one at a time. The wait count and the stopped flag belong to the whole thread, not to a
 * frame. A frame finds its code block when an entry is first requested and keeps it until the
 * source or its stamp differs.
 */
#include "script/compiler/script_thread.h"

#include "script/compiler/code_block.h"
#include "script/compiler/module_cache.h"
#include "script/compiler/module_scope.h"
#include "script/values/script_errors.h"

namespace {

// Source-file id of the thread's internal errors, and their lines.
constexpr int kScriptThreadFileId = 20513;
constexpr int kLineCallLocalWithoutFrame = 112;

}  // namespace

CScriptThread::CScriptThread() = default;

CScriptThread::~CScriptThread() = default;

void CScriptThread::RaiseWithoutFrame(int line) {
  RaiseScriptInternalError(kScriptThreadFileId, line);
}

void CScriptThread::Call(const CFilePath& file, const std::string& routine) {
  m_stopped = false;
  auto frame = std::make_unique<CScriptFrame>();
  frame->file = file;
  frame->routine = routine;
  if (m_current) m_suspended.push_back(std::move(m_current));
  m_current = std::move(frame);
  NoteChange();
}

void CScriptThread::CallLocal(const std::string& routine) {
  const CFilePath file = RequireFrame(kLineCallLocalWithoutFrame).file;
  Call(file, routine);
}

// The wait count survives a return to a caller, but the reset after the outermost routine clears
// it.
void CScriptThread::Return() {
  if (m_suspended.empty()) {
    Reset();
    return;
  }
  m_stopped = false;
  m_current = std::move(m_suspended.back());
  m_suspended.pop_back();
  NoteChange();
}

void CScriptThread::Reset() {
  m_stopped = true;
  m_waitCount = 0;
  m_current.reset();
  m_suspended.clear();
  NoteChange();
}

void CScriptThread::RaiseNegativeWait(int line) {
  RaiseScriptInternalError(kScriptThreadFileId, line);
}

CFilePath CScriptThread::GetCurrentFile() const {
  return m_current ? m_current->file : CFilePath();
}

std::string CScriptThread::GetCurrentLabel() const {
  return m_current ? m_current->routine : std::string();
}

const CCodeBlockEntry* CScriptThread::NextInstruction(const void* source, unsigned stamp,
                                                      ResolveFrame resolve, const void* resolver) {
  if (m_stopped || m_waitCount > 0) return nullptr;
  CScriptFrame* frame = m_current.get();
  // The usual case: the running routine, resolved from this source, has another entry.
  if (frame != nullptr && frame->resolvedFrom == source && frame->resolvedStamp == stamp &&
      frame->position < frame->entryCount) {
    // The position moves on before the entry runs, so a relative jump counts from the following
    // entry: for an entry at index 4 the position is 5, and an offset of -1 leads back to it.
    return &frame->block->GetEntry(frame->position++);
  }
  return NextInstructionResolving(source, stamp, resolve, resolver);
}

const CCodeBlockEntry* CScriptThread::NextInstructionResolving(const void* source, unsigned stamp,
                                                               ResolveFrame resolve,
                                                               const void* resolver) {
  // Each turn reads the current frame anew, because Return destroys the ended one; nested routines
  // that have all ended are left within one call.
  while (m_current) {
    CScriptFrame& frame = *m_current;
    if (frame.resolvedFrom != source || frame.resolvedStamp != stamp || frame.block == nullptr) {
      // Resolving again keeps the position, so the frame goes on at the same index in the block
      // found now.
      resolve(resolver, frame);
      NoteChange();
      frame.entryCount = frame.block->GetInstructionCount();
      frame.resolvedFrom = source;
      frame.resolvedStamp = stamp;
    }
    if (frame.position < frame.block->GetInstructionCount())
      return &frame.block->GetEntry(frame.position++);
    // The routine has ended: its caller goes on, or the thread resets.
    Return();
  }
  // This also marks a thread that never had a frame as stopped.
  Reset();
  return nullptr;
}

const CCodeBlockEntry* CScriptThread::NextInstructionFromFile(CModuleTable& table) {
  return NextInstruction(
      &table, table.GetStamp(),
      [](const void* resolver, CScriptFrame& frame) {
        CScriptModule* module =
            static_cast<CModuleTable*>(const_cast<void*>(resolver))->GetModule(frame.file);
        frame.block = &module->GetGlobalScope().GetRequiredMethod(frame.routine);
        frame.module = module;
      },
      &table);
}

const CCodeBlockEntry* CScriptThread::NextInstructionFromScope(const CModuleScope& scope) {
  // The stamp is fixed at 0, so a frame looks its method up once and keeps the block while the
  // same scope asks.
  return NextInstruction(
      &scope, 0,
      [](const void* resolver, CScriptFrame& frame) {
        frame.block = &static_cast<const CModuleScope*>(resolver)->GetRequiredMethod(frame.routine);
        frame.module = nullptr;
      },
      &scope);
}
