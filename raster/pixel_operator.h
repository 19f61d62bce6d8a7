#pragma once
// Pixel operators: how one source pixel is combined with one destination pixel under each of
// the 28 layer blend modes, at full weight and at a partial weight 1..254, and the weight
// sources that turn a draw's opacity and the source alpha into that per-pixel weight.
//
// Pixels are 32-bit words 0xAARRGGBB (bytes B, G, R, A in memory). A weight is an int 0..255:
// 255 takes an operator's full path, 1..254 its weighted path, 0 or less leaves the pixel.

#include <cstdint>
#include <string>

class CPixelOperator {
 public:
  // Combines src into dst with a partial weight (callers pass 1..254; 255 is accepted too).
  virtual void Apply(std::uint32_t* dst, const std::uint32_t* src, const int* weight) const = 0;
  // Combines src into dst at full weight.
  virtual void ApplyFull(std::uint32_t* dst, const std::uint32_t* src) const = 0;

  // Row forms used by the compositing loops: count pixels side by side, weights[i] belonging to
  // pixel i and applied by the weight rule. They compute exactly what the per-pixel calls
  // compute; the mode operators override them with loops that avoid a virtual call per pixel.
  virtual void ApplyRow(std::uint32_t* dst, const std::uint32_t* src, const int* weights,
                        int count) const;
  virtual void ApplyRowFull(std::uint32_t* dst, const std::uint32_t* src, int count) const;

  // The weight rule: 255 calls ApplyFull, 0 or less does nothing, anything else calls Apply.
  void ApplyWeighted(std::uint32_t* dst, const std::uint32_t* src, const int* weight) const {
    if (*weight == 255) {
      ApplyFull(dst, src);
    } else if (*weight > 0) {
      Apply(dst, src, weight);
    }
  }

 protected:
  CPixelOperator() = default;
  ~CPixelOperator() = default;
};

// The operator of blend mode 1..28. Any other number ends the program with the internal-error
// box. The first call, whatever its mode, fills the dissolve table from the C-runtime-style
// generator; a mode's own operator (soft light's table with it) is built on the mode's first call.
CPixelOperator& GetPixelOperator(int mode);

// The number of the blend mode with exactly this name (case-sensitive), 0 when there is none.
int FindBlendMode(const std::string& name);

// The number of blend modes; modes run 1..kBlendModeCount.
inline constexpr int kBlendModeCount = 28;

// The name of blend mode 1..28 ("Normal" ... "Luminosity"); an empty string for other numbers.
const char* GetBlendModeName(int mode);

// Gives the weight of one destination pixel from its source pixel.
class COpacitySource {
 public:
  virtual int GetWeight(const std::uint32_t* dst, const std::uint32_t* src) const = 0;
  // The weights of count pixels side by side (the same values GetWeight gives).
  virtual void GetWeightRow(const std::uint32_t* dst, const std::uint32_t* src, int count,
                            int* weights) const = 0;
  // True when every pixel gets 255, so loops can take the operators' full-weight rows.
  virtual bool IsAlwaysFull() const { return false; }

 protected:
  COpacitySource() = default;
  ~COpacitySource() = default;
};

// One of four shared weight sources: constant 255, constant opacity, source alpha, or source
// alpha scaled by (opacity + 1) / 256. An opacity of 255 or more counts as full; a lower value
// (0 and negatives included) is stored into the shared source and stays until the next call,
// so one drawing call uses its source to the end before another call asks for one.
COpacitySource& GetOpacitySource(bool sourceHasAlpha, int opacity);

// Combines count source pixels into count destination pixels side by side, each weighted by the
// weight source and applied by the weight rule: the inner step of every compositing loop.
void ComposeRow(const COpacitySource& weights, const CPixelOperator& op, std::uint32_t* dst,
                const std::uint32_t* src, int count);

// Mixes every source pixel toward one colour by a fixed amount, then hands it to an inner
// operator. The mixed pixel's alpha byte is 0.
class CColorFadeOperator : public CPixelOperator {
 public:
  // amount 0..1 (its integer part of amount x 255 is the colour's share); colour is ARGB.
  CColorFadeOperator(const CPixelOperator& inner, double amount, std::uint32_t colour);
  void Apply(std::uint32_t* dst, const std::uint32_t* src, const int* weight) const override;
  void ApplyFull(std::uint32_t* dst, const std::uint32_t* src) const override;

 private:
  std::uint32_t Mix(std::uint32_t src) const;

  const CPixelOperator* m_inner;
  int m_red;    // colour red x amount
  int m_green;  // colour green x amount
  int m_blue;   // colour blue x amount
  int m_sourceWeight;
};

// A two-source operator: decides from a pixel of A and a pixel of B what goes into the
// destination pixel, weight included. The two-source compositing loops call it per pixel.
class CPairOperator {
 public:
  virtual void Apply(std::uint32_t* dst, const std::uint32_t* a, const std::uint32_t* b) const = 0;

 protected:
  CPairOperator() = default;
  ~CPairOperator() = default;
};

// Mixes two source pixels (A turning into B by progress 0..1) and puts the mix into the
// destination through a mode operator, weighted by a weight source.
class CCrossFadeOperator : public CPairOperator {
 public:
  CCrossFadeOperator(const CPixelOperator& mode, const COpacitySource& weights, double progress,
                     bool aHasAlpha, bool bHasAlpha);
  void Apply(std::uint32_t* dst, const std::uint32_t* a, const std::uint32_t* b) const override;

 private:
  const CPixelOperator* m_mode;
  const COpacitySource* m_weights;
  int m_weightA;
  int m_weightB;
  std::uint32_t m_alphaOverrideA;  // 0 or 255: 255 counts every A pixel as opaque
  std::uint32_t m_alphaOverrideB;
};
