/*
 * Holds blend, sampling and tint for a decor that draws pixels, and drives one colour action in
 * its own slot beside the base node's actions. RunAction sorts a request into that slot or to the
 * base, TickContent steps the slot and then the base, and the queries combine both. The slot is
 * emptied when a step leaves its action no longer running, on ReleaseActions and on destruction.
 */
#include "decor/core/surface_decor.h"

CSurfaceDecor::CSurfaceDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling)
    : CNode(x, y, orderKey), m_blendMode(blendMode), m_sampling(sampling) {}

CSurfaceDecor::CSurfaceDecor(const CSurfaceDecor& other)
    : CNode(other),
      m_blendMode(other.m_blendMode),
      m_sampling(other.m_sampling),
      m_tint(other.m_tint) {}

CSurfaceDecor::~CSurfaceDecor() { FinishActionSlot(m_colorAction); }

void CSurfaceDecor::SetBlend(int mode) {
  if (mode == m_blendMode) return;
  m_blendMode = mode;
  MarkDirty();
}

void CSurfaceDecor::SetSampling(std::uint8_t sampling) {
  if (sampling == m_sampling) return;
  m_sampling = sampling;
  MarkDirty();
}

void CSurfaceDecor::SetColor(std::int32_t color) {
  if (color == m_tint) return;
  m_tint = color;
  MarkDirty();
}

void CSurfaceDecor::RunAction(CAction& request) {
  if (request.GetCategory() != kCategoryColor) {
    CNode::RunAction(request);
    return;
  }
  TakeColorAction(*this, m_colorAction, request, false);
}

void CSurfaceDecor::TickContent(unsigned scaledMs) {
  if (m_colorAction) {
    const std::int32_t tint = m_tint;
    m_colorAction->Step(*this, scaledMs);
    if (m_tint != tint) MarkDirty();
    // The step is handed the decor itself and may empty the slot, so the pointer is tested again.
    if (m_colorAction && !m_colorAction->IsRunning()) FinishActionSlot(m_colorAction);
  }
  StepActions(scaledMs);
}

bool CSurfaceDecor::IsActionRunning(int channel) {
  return CNode::IsActionRunning(channel) || IsSlotRunning(channel, m_colorAction);
}

unsigned CSurfaceDecor::GetRestActionTime(int channel) {
  return SlotRestTime(channel, m_colorAction, CNode::GetRestActionTime(channel));
}

void CSurfaceDecor::ReleaseActions() {
  FinishActionSlot(m_colorAction);
  CNode::ReleaseActions();
}

void TakeColorAction(CDecor& decor, std::unique_ptr<CAction>& slot, CAction& request,
                     bool firstStep) {
  // The copy is made before the slot is touched, so a request that yields none leaves the running
  // action in place.
  std::unique_ptr<CAction> copy = request.CloneAction();
  if (!copy) return;
  decor.FinishActionSlot(slot);
  slot = std::move(copy);
  slot->Begin(decor);
  decor.MarkDirty();
  // The frames step the colour action from here on.
  decor.NoteTicking();
  if (firstStep && slot) slot->Step(decor, 0);
  if (slot && !slot->IsRunning()) decor.FinishActionSlot(slot);
}
