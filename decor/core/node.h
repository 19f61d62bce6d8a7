#pragma once
// CNode: the script's plain node (kind 1000) and the concrete root of every decor class. It
// gives CDecor's pure operations their defaults and adds six action channels: a decor runs at
// most one action per channel (Move, Zoom, Rotate, Opaque, Effect, Tempo), so a move, a zoom, a
// rotation, a fade, a show/hide motion and a tempo change run together, and a new action of a
// kind replaces the running one.
//
// Each frame Tick steps the Tempo channel with the real time, then hands the time scaled by the
// decor's tempo (rounded to whole milliseconds) to the children and to the decor's own actions,
// children first; every ancestor's tempo thus multiplies in. Children without the ticking mark
// (CDecor::NoteTicking) are left out: nothing in them would change.

#include <memory>

#include "decor/core/action.h"
#include "decor/core/decor.h"

class CNode : public CDecor {
 public:
  CNode(int x, int y, int orderKey);
  // Running actions are never copied: the copy's channels are empty.
  CNode(const CNode& other);
  ~CNode() override;

  int Prepare() override;
  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  void PurgeRemoved() override;
  void Tick(unsigned elapsedMs) override;
  void PropagateTransform(const CTransform2D& transform) override;
  void ReceiveMessage(const CVariant& message) override;
  // Category 2 applies at once; categories 4, 5, 6, 7 and 10 replace the action of their channel
  // and take a first step of 0 ms; category 8 does the same unless the copy's Begin refuses,
  // which leaves the Effect channel as it was. Other categories are ignored here.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetLocalRect(CIntRect& out) override;
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  bool IsOpaque(const CTransform2D& transform) override;
  // Channel 1: any channel; 2 to 7: that channel; other numbers: only what the children say.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  CSamplingInterface* GetSamplingInterface() override;
  CBlendInterface* GetBlendInterface() override;
  CFlipInterface* GetFlipInterface() override;
  CColorInterface* GetColorInterface() override;
  void SpareHook(int value) override;
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;
  bool TicksOnlyThroughActions() override;

  // Steps the Move, Zoom, Opaque, Rotate and Effect channels, in this order, and finishes the
  // actions that stopped running.
  void StepActions(unsigned scaledMs);

 protected:
  // Steps the Tempo channel with the real milliseconds (the first step of Tick).
  void StepTempo(unsigned elapsedMs) { StepActionSlot(*this, m_tempoAction, elapsedMs); }

 private:
  // The field of a channel number 2..7, or null.
  std::unique_ptr<CAction>* ChannelSlot(int channel);
  // Calls visit for the action of every channel the number names (all six for kChannelAll),
  // in field order, until it answers true; answers whether one did.
  template <class Visit>
  bool VisitOwnSlots(int channel, Visit&& visit);
  // Whether the channel's action is present and running, and its remaining time.
  bool IsOwnActionRunning(int channel);
  unsigned GetOwnRestTime(int channel);
  // Some channel holds an action (running or not).
  bool HoldsAction() const;
  // Ticks every child by the scaled time. Apart from Tick, so that a decor without children (most
  // of a frame's) does not pay for setting up the walk.
  void TickChildren(unsigned scaledMs);

  struct SChannelField {
    int channel;
    std::unique_ptr<CAction> CNode::*field;
  };
  static constexpr int kChannelCount = 6;
  // The channels in the order their actions are stepped and released; Tempo, last, is stepped
  // only by Tick.
  static const SChannelField kChannelFields[kChannelCount];

  std::unique_ptr<CAction> m_zoomAction;
  std::unique_ptr<CAction> m_moveAction;
  std::unique_ptr<CAction> m_opacityAction;
  std::unique_ptr<CAction> m_rotateAction;
  std::unique_ptr<CAction> m_effectAction;
  std::unique_ptr<CAction> m_tempoAction;
};
