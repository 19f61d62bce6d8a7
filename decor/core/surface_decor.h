#pragma once
// CSurfaceDecor: the base of the decors that draw pixels (balloons, buffers, masks, numbers,
// texts and, through CPictureDecor, every picture). It adds a blend mode, a sampling mode and a
// tint colour, each reached by scripts through a small interface, and a seventh action slot for
// the running colour action, which counts in the Effect channel.

#include <cstdint>
#include <memory>

#include "decor/core/node.h"

// Each setter below stores the value and marks the decor dirty, only when the value differs.
class CBlendInterface {
 public:
  // A blend mode number of DrawImage: 1 "Normal" .. 28.
  virtual void SetBlend(int mode) = 0;
  virtual int GetBlend() const = 0;

 protected:
  ~CBlendInterface() = default;
};

class CSamplingInterface {
 public:
  // Non-zero: smooth (bilinear) sampling.
  virtual void SetSampling(std::uint8_t sampling) = 0;
  virtual std::uint8_t GetSampling() const = 0;

 protected:
  ~CSamplingInterface() = default;
};

class CColorInterface {
 public:
  // An ARGB colour that multiplies the picture; -1 (opaque white) means no tint.
  virtual std::int32_t GetColor() const = 0;
  virtual void SetColor(std::int32_t color) = 0;

 protected:
  ~CColorInterface() = default;
};

class CSurfaceDecor : public CNode,
                      public CBlendInterface,
                      public CSamplingInterface,
                      public CColorInterface {
 public:
  CSurfaceDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling);
  // Copies blend mode, sampling and tint; the colour action stays with the original.
  CSurfaceDecor(const CSurfaceDecor& other);
  ~CSurfaceDecor() override;

  void SetBlend(int mode) override;
  int GetBlend() const override { return m_blendMode; }
  void SetSampling(std::uint8_t sampling) override;
  std::uint8_t GetSampling() const override { return m_sampling; }
  std::int32_t GetColor() const override { return m_tint; }
  void SetColor(std::int32_t color) override;

  CSamplingInterface* GetSamplingInterface() override { return this; }
  CBlendInterface* GetBlendInterface() override { return this; }
  CColorInterface* GetColorInterface() override { return this; }

  // A colour request (category 9) replaces the running colour action and begins without a
  // first step; everything else goes to the node's channels.
  void RunAction(CAction& request) override;
  // Steps the colour action (a changed tint redraws the decor), then the node's channels.
  void TickContent(unsigned scaledMs) override;
  // Channels 1 and 6 also see the colour action.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  void ReleaseActions() override;

 protected:
  bool HoldsColorAction() const { return m_colorAction != nullptr; }

 private:
  int m_blendMode;
  std::uint8_t m_sampling;
  std::int32_t m_tint = -1;
  std::unique_ptr<CAction> m_colorAction;
};

// Takes a colour request (category 9) into the slot: the running action ends and goes, the
// request's copy begins on the decor and the decor is redrawn; a copy that is not running (after
// a first step of 0 ms when firstStep is set) ends and goes at once.
void TakeColorAction(CDecor& decor, std::unique_ptr<CAction>& slot, CAction& request,
                     bool firstStep);

// Whether a query on the channel includes the Effect channel's extra actions.
inline bool ChannelIncludesEffect(int channel) {
  return channel == kChannelAll || channel == kChannelEffect;
}

// Whether the action in one of a decor's extra slots (colour action, picture effect) runs, for
// a query on the channel.
template <class Action>
bool IsSlotRunning(int channel, const std::unique_ptr<Action>& slot) {
  return ChannelIncludesEffect(channel) && slot && slot->IsRunning();
}

// The larger of longest and, for a query on the channel, the slot's remaining time.
template <class Action>
unsigned SlotRestTime(int channel, const std::unique_ptr<Action>& slot, unsigned longest) {
  if (!ChannelIncludesEffect(channel) || !slot) return longest;
  const unsigned rest = slot->GetRestTime();
  return rest > longest ? rest : longest;
}
