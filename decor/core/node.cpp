#include "decor/core/node.h"

#include <algorithm>
#include <climits>
#include <typeinfo>

#include "foundation/sjis_string.h"

namespace {

// The categories whose actions a node keeps in its channels. Picture effects (3) and colour
// actions (9) count in the Effect channel too, but only picture and surface decors run them.
constexpr int kChannelCategories[] = {kCategoryOpacity, kCategoryScale,          kCategoryPosition,
                                      kCategoryAngle,   kCategoryShowHidePreset, kCategoryTempo};

}  // namespace

const CNode::SChannelField CNode::kChannelFields[kChannelCount] = {
    {kChannelMove, &CNode::m_moveAction},      {kChannelZoom, &CNode::m_zoomAction},
    {kChannelOpaque, &CNode::m_opacityAction}, {kChannelRotate, &CNode::m_rotateAction},
    {kChannelEffect, &CNode::m_effectAction},  {kChannelTempo, &CNode::m_tempoAction},
};

std::unique_ptr<CAction>* CNode::ChannelSlot(int channel) {
  for (const SChannelField& entry : kChannelFields) {
    if (entry.channel == channel) return &(this->*entry.field);
  }
  return nullptr;
}

CNode::CNode(int x, int y, int orderKey) : CDecor(x, y, orderKey) {}

CNode::CNode(const CNode& other) : CDecor(other) {}

CNode::~CNode() { CNode::ReleaseActions(); }

int CNode::Prepare() { return 0; }

void CNode::Start() { ResetDrawState(); }

void CNode::Stop() {
  StopChildren();
  RemoveAllChildren();
}

void CNode::ReleaseActions() {
  for (const SChannelField& entry : kChannelFields) FinishActionSlot(this->*entry.field);
  ClearRunFlags();
  RemoveAllChildren();
  PurgeRemovedChildren();
}

CDecor* CNode::Clone() const { return new CNode(*this); }

void CNode::PurgeRemoved() {
  PurgeRemovedChildren();
  ForEachChildSafely([](CDecor* child) { child->PurgeRemoved(); });
}

void CNode::Tick(unsigned elapsedMs) {
  StepTempo(elapsedMs);
  // At the usual tempo of 1 the rounding gives the time back unchanged (up to INT_MAX, where it
  // starts to clamp): most decors of a frame skip it.
  const double tempo = GetTempo();
  const unsigned scaledMs = tempo == 1.0 && elapsedMs <= static_cast<unsigned>(INT_MAX)
                                ? elapsedMs
                                : static_cast<unsigned>(std::max(RoundToInt(tempo * elapsedMs), 0));
  if (!GetChildren().empty()) TickChildren(scaledMs);
  TickContent(scaledMs);
  if (!HoldsAction() && TicksOnlyThroughActions()) SettleTicking();
}

void CNode::TickChildren(unsigned scaledMs) { TickMarkedChildren(scaledMs); }

bool CNode::HoldsAction() const {
#pragma GCC unroll 6
  for (const SChannelField& entry : kChannelFields) {
    if (this->*entry.field) return true;
  }
  return false;
}

// Only a plain node knows what its Tick does: a derived class may tick content of its own, and
// answers for itself.
bool CNode::TicksOnlyThroughActions() { return typeid(*this) == typeid(CNode); }

void CNode::StepActions(unsigned scaledMs) {
  // Every channel but the last, Tempo. Unrolled, the fields are known and an empty one costs a
  // test.
#pragma GCC unroll 8
  for (int i = 0; i + 1 < kChannelCount; ++i) {
    StepActionSlot(*this, this->*kChannelFields[i].field, scaledMs);
  }
}

void CNode::TickContent(unsigned scaledMs) { StepActions(scaledMs); }

void CNode::PropagateTransform(const CTransform2D& transform) {
  if (GetChildren().empty()) return;
  CTransform2D local;
  GetLocalTransform(local);
  CTransform2D combined = transform;
  combined.Compose(local);
  ForEachChildSafely([&combined](CDecor* child) { child->PropagateTransform(combined); });
}

void CNode::ReceiveMessage(const CVariant&) {}

void CNode::RunAction(CAction& request) {
  const int category = request.GetCategory();
  if (category == kCategoryApplyAtOnce) {
    request.Execute(*this);
    return;
  }
  if (std::find(std::begin(kChannelCategories), std::end(kChannelCategories), category) ==
      std::end(kChannelCategories)) {
    return;
  }
  std::unique_ptr<CAction>* slot = ChannelSlot(ChannelOfCategory(category));
  std::unique_ptr<CAction> copy = request.CloneAction();
  if (!copy) return;
  if (category == kCategoryShowHidePreset) {
    if (!copy->Begin(*this)) return;  // refused: the copy is deleted without End
    FinishActionSlot(*slot);
    *slot = std::move(copy);
  } else {
    FinishActionSlot(*slot);
    *slot = std::move(copy);
    (*slot)->Begin(*this);
  }
  // The channel now holds an action, which the frames step from here on.
  NoteTicking();
  StepActionSlot(*this, *slot, 0);
}

int CNode::GetKind() const { return kDecorNode; }

void CNode::GetSize(int& width, int& height) { width = height = 0; }

void CNode::GetLocalRect(CIntRect& out) {
  int width, height;
  GetSize(width, height);
  out = CIntRect(0, 0, width, height);
}

void CNode::GetDrawBounds(CIntRect& out) { out = CIntRect(); }
bool CNode::HasContent(const CTransform2D&) { return false; }
bool CNode::IsOpaque(const CTransform2D&) { return false; }

template <class Visit>
bool CNode::VisitOwnSlots(int channel, Visit&& visit) {
  if (channel != kChannelAll) {
    const std::unique_ptr<CAction>* slot = ChannelSlot(channel);
    return slot != nullptr && *slot && visit(**slot);
  }
  // Every field, unrolled into six plain loads: a wait asks every channel of many decors each
  // frame, most of them idle.
#pragma GCC unroll 6
  for (const SChannelField& entry : kChannelFields) {
    const std::unique_ptr<CAction>& slot = this->*entry.field;
    if (slot && visit(*slot)) return true;
  }
  return false;
}

bool CNode::IsOwnActionRunning(int channel) {
  return VisitOwnSlots(channel, [](const CAction& action) { return action.IsRunning(); });
}

unsigned CNode::GetOwnRestTime(int channel) {
  unsigned longest = 0;
  VisitOwnSlots(channel, [&longest](const CAction& action) {
    longest = std::max(longest, action.GetRestTime());
    return false;
  });
  return longest;
}

bool CNode::IsActionRunning(int channel) {
  for (const auto& entry : GetChildren()) {
    if (entry.second->IsActionRunning(channel)) return true;
  }
  return IsOwnActionRunning(channel);
}

unsigned CNode::GetRestActionTime(int channel) {
  unsigned longest = 0;
  for (const auto& entry : GetChildren()) {
    longest = std::max(longest, entry.second->GetRestActionTime(channel));
  }
  return std::max(longest, GetOwnRestTime(channel));
}

bool CNode::HitTestSelf(double, double, const CTransform2D&, bool) { return false; }
CSamplingInterface* CNode::GetSamplingInterface() { return nullptr; }
CBlendInterface* CNode::GetBlendInterface() { return nullptr; }
CFlipInterface* CNode::GetFlipInterface() { return nullptr; }
CColorInterface* CNode::GetColorInterface() { return nullptr; }
void CNode::SpareHook(int) {}
void CNode::DrawSelf(CSurface&, const CTransform2D&, const CIntRect*) {}
void CNode::UpdateDirtyArea(const CTransform2D&, const CIntRect*) {}
