// The weight sources, the per-pixel defaults of the row forms, and the colour-fade and
// cross-fade operators. The 28 mode operators live in blend_modes.cpp.

#include "raster/pixel_operator.h"

#include "foundation/main_thread.h"

using Pixel = std::uint32_t;

// Pairs each pixel with the weight at its own index, so weights must hold count entries; a count
// of 0 writes nothing.
void CPixelOperator::ApplyRow(Pixel* dst, const Pixel* src, const int* weights, int count) const {
  for (int i = 0; i < count; ++i) ApplyWeighted(dst + i, src + i, weights + i);
}

void CPixelOperator::ApplyRowFull(Pixel* dst, const Pixel* src, int count) const {
  for (int i = 0; i < count; ++i) ApplyFull(dst + i, src + i);
}

namespace {

class CConstantFullSource final : public COpacitySource {
 public:
  int GetWeight(const Pixel*, const Pixel*) const override { return 255; }
  void GetWeightRow(const Pixel*, const Pixel*, int count, int* weights) const override {
    for (int i = 0; i < count; ++i) weights[i] = 255;
  }
  bool IsAlwaysFull() const override { return true; }
};

class CConstantOpacitySource final : public COpacitySource {
 public:
  int GetWeight(const Pixel*, const Pixel*) const override { return m_opacity; }
  void GetWeightRow(const Pixel*, const Pixel*, int count, int* weights) const override {
    for (int i = 0; i < count; ++i) weights[i] = m_opacity;
  }
  int m_opacity = 255;
};

class CSourceAlphaSource final : public COpacitySource {
 public:
  int GetWeight(const Pixel*, const Pixel* src) const override {
    return static_cast<int>(*src >> 24);
  }
  void GetWeightRow(const Pixel*, const Pixel* src, int count, int* weights) const override {
    for (int i = 0; i < count; ++i) weights[i] = static_cast<int>(src[i] >> 24);
  }
};

// Adding 1 to the opacity lets 255 keep the alpha exactly; alpha 200 at opacity 127 gives (200 x
// 128) >> 8 = 100.
class CScaledAlphaSource final : public COpacitySource {
 public:
  int GetWeight(const Pixel*, const Pixel* src) const override {
    return (static_cast<int>(*src >> 24) * (m_opacity + 1)) >> 8;
  }
  void GetWeightRow(const Pixel*, const Pixel* src, int count, int* weights) const override {
    const int scale = m_opacity + 1;
    for (int i = 0; i < count; ++i) weights[i] = (static_cast<int>(src[i] >> 24) * scale) >> 8;
  }
  int m_opacity = 255;
};

CConstantFullSource g_constantFull;
CConstantOpacitySource g_constantOpacity;
CSourceAlphaSource g_sourceAlpha;
CScaledAlphaSource g_scaledAlpha;

}  // namespace

// Returns a shared object, not a copy: a later call with another opacity below 255 and the same
// alpha choice changes the weights seen through an earlier reference. Finish one draw before
// requesting the source for the next.
COpacitySource& GetOpacitySource(bool sourceHasAlpha, int opacity) {
  AssertMainThread();  // the singletons hold the opacity of the drawing call in progress
  if (opacity >= 255) {
    if (sourceHasAlpha) return g_sourceAlpha;
    return g_constantFull;
  }
  if (sourceHasAlpha) {
    g_scaledAlpha.m_opacity = opacity;
    return g_scaledAlpha;
  }
  g_constantOpacity.m_opacity = opacity;
  return g_constantOpacity;
}

void ComposeRow(const COpacitySource& weights, const CPixelOperator& op, Pixel* dst,
                const Pixel* src, int count) {
  if (weights.IsAlwaysFull()) {
    op.ApplyRowFull(dst, src, count);
    return;
  }
  // Weights are fetched in pieces so that a fixed stack buffer serves a row of any length; 600
  // pixels go as 256, 256 and 88.
  constexpr int kChunk = 256;
  int rowWeights[kChunk];
  for (int done = 0; done < count; done += kChunk) {
    const int n = count - done < kChunk ? count - done : kChunk;
    weights.GetWeightRow(dst + done, src + done, n, rowWeights);
    op.ApplyRow(dst + done, src + done, rowWeights, n);
  }
}

CColorFadeOperator::CColorFadeOperator(const CPixelOperator& inner, double amount,
                                       std::uint32_t colour)
    : m_inner(&inner) {
  const int a = static_cast<int>(amount * 255);
  m_red = static_cast<int>((colour >> 16) & 0xFF) * a;
  m_green = static_cast<int>((colour >> 8) & 0xFF) * a;
  m_blue = static_cast<int>(colour & 0xFF) * a;
  m_sourceWeight = 256 - a;
}

// The result has alpha 0, so the source's opacity must already be in the weight handed to Apply.
Pixel CColorFadeOperator::Mix(Pixel src) const {
  const auto mix = [this](Pixel channel, int product) {
    return static_cast<Pixel>((m_sourceWeight * static_cast<int>(channel & 0xFF) + product) >> 8) &
           0xFF;
  };
  return (mix(src >> 16, m_red) << 16) | (mix(src >> 8, m_green) << 8) | mix(src, m_blue);
}

void CColorFadeOperator::Apply(Pixel* dst, const Pixel* src, const int* weight) const {
  const Pixel mixed = Mix(*src);
  m_inner->ApplyWeighted(dst, &mixed, weight);
}

void CColorFadeOperator::ApplyFull(Pixel* dst, const Pixel* src) const {
  const Pixel mixed = Mix(*src);
  m_inner->ApplyFull(dst, &mixed);
}

// The two weights add up to 256: progress 0.25 gives 191 and 65. Since m_weightB is computed from
// m_weightA, the class must declare m_weightA first. An override of 255 is OR-ed in to make a
// picture without alpha count as opaque.
CCrossFadeOperator::CCrossFadeOperator(const CPixelOperator& mode, const COpacitySource& weights,
                                       double progress, bool aHasAlpha, bool bHasAlpha)
    : m_mode(&mode),
      m_weights(&weights),
      m_weightA(static_cast<int>((1.0 - progress) * 255)),
      m_weightB(256 - m_weightA),
      m_alphaOverrideA(aHasAlpha ? 0 : 255),
      m_alphaOverrideB(bHasAlpha ? 0 : 255) {}

void CCrossFadeOperator::Apply(Pixel* dst, const Pixel* a, const Pixel* b) const {
  const std::uint32_t shareA =
      ((*a >> 24) | m_alphaOverrideA) * static_cast<std::uint32_t>(m_weightA);
  const std::uint32_t shareB =
      ((*b >> 24) | m_alphaOverrideB) * static_cast<std::uint32_t>(m_weightB);
  const std::uint32_t total = shareA + shareB;
  // Besides skipping a pixel whose mixed alpha would be 0, this keeps the division below from
  // meeting a total of 0.
  if ((total >> 8) == 0) return;
  // Averages by alpha share, so a transparent pixel does not tint the mix: an opaque 200 against
  // alpha 0 stays 200, and only the mixed alpha drops.
  const auto channel = [&](int shift) {
    const std::uint32_t ca = (*a >> shift) & 0xFF;
    const std::uint32_t cb = (*b >> shift) & 0xFF;
    return ((cb * shareB + ca * shareA) / total) << shift;
  };
  const Pixel mixed = ((total >> 8) << 24) | channel(16) | channel(8) | channel(0);
  // The weight is taken from the mixed pixel, so a source that reads alpha sees the blended alpha
  // and not that of either picture.
  const int weight = m_weights->GetWeight(dst, &mixed);
  m_mode->ApplyWeighted(dst, &mixed, &weight);
}
