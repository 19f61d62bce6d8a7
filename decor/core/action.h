#pragma once
// The protocol between decors and the actions they run: the requests that script commands hand
// to decors (categories 2 to 22 of the instruction root) and the running copies that decors keep
// in their action channels. The action classes themselves belong to the actions subsystem; the
// decor tree only calls the operations declared here.
//
// A request is never consumed: a decor applies a category-2 request at once (Execute) and makes
// its own running copy of any other (CloneAction), so one request serves any number of decors.
// A running copy lives in one channel from Begin until it stops running, is replaced or is
// released; End is called on it before it is deleted, except for a show/hide copy whose Begin
// refused.

#include <cstdint>
#include <memory>
#include <string>

#include "script/compiler/instruction.h"

class CDecor;
class CSurface;
class CTransform2D;
struct CIntRect;

// Action channels, as scripts number them in waits and queries. Queries through a channel
// include the decor's whole subtree; kChannelAll asks every channel.
inline constexpr int kChannelAll = 1;
inline constexpr int kChannelMove = 2;
inline constexpr int kChannelZoom = 3;
inline constexpr int kChannelRotate = 4;
inline constexpr int kChannelOpaque = 5;
inline constexpr int kChannelEffect = 6;
inline constexpr int kChannelTempo = 7;

// The channel that runs actions of the category; 0 for categories no channel takes.
int ChannelOfCategory(int category);

// The word a script gives as an action's target to keep that value where it stands.
inline constexpr const char* kIntactWord = "Intact";

class CPictureEffect;
class CPictureParameter;

class CAction : public CInstructionRoot {
 public:
  // Category 2: applies the request to the decor at once (hit mode, depth, blend, sampling,
  // flip, lock, unlock). The base does nothing.
  virtual void Execute(CDecor& decor);
  // The running copy a decor stores in a channel; null from a request that never runs.
  virtual std::unique_ptr<CAction> CloneAction() const;
  // Starts the copy on the decor. Only a show/hide copy (category 8) may refuse, answering
  // false; the decor then deletes it without End.
  virtual bool Begin(CDecor& decor);
  // Advances by the elapsed milliseconds and writes the decor's values.
  virtual void Step(CDecor& decor, unsigned elapsedMs);
  // False once the action has finished.
  virtual bool IsRunning() const;
  // Remaining milliseconds.
  virtual unsigned GetRestTime() const;
  // Completes the action on the decor. The base tells the decor's context that the channel of
  // the action's category ended (CExecutionContext::NotifyWait), which wakes scripts waiting
  // for it; an override ends with the base call.
  virtual void End(CDecor& decor);
  // The running copies of the two picture families (categories 3 and 11) that picture decors
  // keep apart from the channels; null from every other action.
  virtual std::unique_ptr<CPictureEffect> ClonePictureEffect() const;
  virtual std::unique_ptr<CPictureParameter> ClonePictureParameter() const;
  // A creation prepared ahead by a "ready" statement: an action that attaches a fresh clone of
  // the created decor under its name below the prefix path, with the clone in `created` (owned
  // by the action until it runs) and that path in `path`; null from every action that creates
  // nothing.
  virtual std::unique_ptr<CAction> PrepareCreation(const std::string& prefix, CDecor*& created,
                                                   std::string& path) const;
};

// A picture effect (category 3: transform, transition, map transform, blur). While it runs it
// may draw the picture in place of the decor; it counts in the Effect channel.
class CPictureEffect : public CAction {
 public:
  // Draws the picture (or its srcRect part) through the transform.
  virtual void DrawPicture(CSurface& target, const CSurface& picture, const CTransform2D& transform,
                           const CIntRect* srcRect, const CIntRect* clip, int blendMode,
                           bool smooth, std::uint32_t tint) = 0;
  // Draws a width x height rectangle of the ARGB colour through the transform (a colour decor's
  // fill).
  virtual void DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform,
                        int width, int height, const CIntRect* clip, int blendMode) = 0;
  // What the effect draws for a picture of that size, in the picture's coordinates.
  virtual void GetBounds(int width, int height, CIntRect& out) = 0;
  // Whether anything is drawn, and whether it covers the picture's rectangle, with the
  // transform.
  virtual bool AcceptsTransform(const CTransform2D& transform) = 0;
  virtual bool IsOpaqueFor(const CTransform2D& transform) = 0;
  // Whether the decor may drop the effect now. The base: once it stopped running; an effect
  // that keeps drawing its last state stays attached after its time.
  virtual bool IsFinished() const { return !IsRunning(); }
};

// Whether the action in a decor's slot is done and may go.
inline bool IsSlotActionFinished(const CAction& action) { return !action.IsRunning(); }
inline bool IsSlotActionFinished(const CPictureEffect& effect) { return effect.IsFinished(); }

// Takes a picture effect request (category 3) into the slot: the held effect ends and goes, the
// request's copy begins on the decor and the decor is redrawn; there is no first step.
void TakePictureEffect(CDecor& decor, std::unique_ptr<CPictureEffect>& slot, CAction& request);

// A picture parameter object (category 11): applied once when it arrives and then every tick,
// it sets picture state such as the flips from another decor's move direction.
class CPictureParameter : public CAction {
 public:
  virtual void Apply(CDecor& picture, unsigned elapsedMs) = 0;
};

// When the slot holds an action: End on the decor, delete it, clear the slot.
template <class Action>
void FinishAction(CDecor& decor, std::unique_ptr<Action>& slot) {
  if (!slot) return;
  slot->End(decor);
  slot.reset();
}

// StepActionSlot on a slot that holds an action. Never inlined, so that the test of an empty
// slot, inlined, is all that an idle channel costs a frame.
template <class Action>
[[gnu::noinline]] void StepHeldAction(CDecor& decor, std::unique_ptr<Action>& slot,
                                      unsigned scaledMs) {
  slot->Step(decor, scaledMs);
  if (slot && IsSlotActionFinished(*slot)) [[unlikely]]
    FinishAction(decor, slot);
}

// Steps the action in the slot, if any, and ends and drops it once it is finished (a picture
// effect may stay after its time).
template <class Action>
inline void StepActionSlot(CDecor& decor, std::unique_ptr<Action>& slot, unsigned scaledMs) {
  if (slot) StepHeldAction(decor, slot, scaledMs);
}
