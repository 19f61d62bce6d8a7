// The arithmetic of the 28 layer blend modes and their operator singletons.
//
// Each mode is a small struct with two inline functions, Full (d, s) and Partial (d, s, w), on
// whole 32-bit pixels. One template turns a mode into a CPixelOperator whose per-pixel calls
// and row loops share that arithmetic; the row loops exist twice, compiled for the baseline
// processor and for AVX2, and the configuration switches choose one per call. Both compile the
// same integer code, so they give the same bytes.
//
// The arithmetic is written without branches and without integer division by a variable (exact
// float quotients stand in for it), so that the compiler turns both row loops, at full and at
// partial weight, into vector loops over 8 (AVX2) or 4 pixels.

#include <array>
#include <cmath>
#include <map>

#include "foundation/error_dialogs.h"
#include "foundation/random.h"
#include "foundation/text_encoding.h"
#include "raster/color_space.h"
#include "raster/kernel_switches.h"
#include "raster/pixel_operator.h"

namespace {

using Pixel = std::uint32_t;
using color_space_detail::ExactQuotient;

#define VELMORA_INLINE inline __attribute__((always_inline))

VELMORA_INLINE int Blue(Pixel p) { return static_cast<int>(p & 0xFF); }
VELMORA_INLINE int Green(Pixel p) { return static_cast<int>((p >> 8) & 0xFF); }
VELMORA_INLINE int Red(Pixel p) { return static_cast<int>((p >> 16) & 0xFF); }

// Applies a channel function to B, G and R; the destination's alpha byte stays.
template <class F>
VELMORA_INLINE Pixel MapChannels(Pixel d, Pixel s, F f) {
  const Pixel b = static_cast<Pixel>(f(Blue(d), Blue(s))) & 0xFF;
  const Pixel g = static_cast<Pixel>(f(Green(d), Green(s))) & 0xFF;
  const Pixel r = static_cast<Pixel>(f(Red(d), Red(s))) & 0xFF;
  return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

VELMORA_INLINE int Min(int a, int b) { return a < b ? a : b; }
VELMORA_INLINE int Max(int a, int b) { return a > b ? a : b; }
VELMORA_INLINE int Abs(int a) { return a < 0 ? -a : a; }
VELMORA_INLINE int Clamp255(int a) { return Min(Max(a, 0), 255); }

// The two ways of mixing a mode's result x with the destination d by the weight w.
VELMORA_INLINE int Mix256(int x, int d, int w) { return (x * w + d * (256 - w)) >> 8; }
VELMORA_INLINE int Mix255(int x, int d, int w) { return ((d * (255 - w)) >> 8) + ((x * w) >> 8); }

// Pulls a source channel toward the neutral grey 128 by the weight.
VELMORA_INLINE int PullToGrey(int s, int w) { return 128 - (((128 - s) * w) >> 8); }
// Pulls a source channel toward white by the weight.
VELMORA_INLINE int PullToWhite(int s, int w) { return 255 - (((255 - s) * w) >> 8); }

// A mode whose partial weight mixes the full result with the destination channel.
template <int (*kChannel)(int, int), int (*kMix)(int, int, int)>
struct MixedMode {
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) { return MapChannels(d, s, kChannel); }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) { return kMix(kChannel(dc, sc), dc, w); });
  }
};

// A mode whose partial weight first moves the source channel by kPull, then applies the full
// channel function.
template <int (*kChannel)(int, int), int (*kPull)(int, int)>
struct PulledMode {
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) { return MapChannels(d, s, kChannel); }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) { return kChannel(dc, kPull(sc, w)); });
  }
};

VELMORA_INLINE int ScaleByWeight(int s, int w) { return (s * w) >> 8; }

// ---- Channel functions at full weight ------------------------------------------------------

VELMORA_INLINE int AddChannel(int d, int s) { return Min(d + s, 255); }
VELMORA_INLINE int SubChannel(int d, int s) { return Max(d - s, 0); }
VELMORA_INLINE int MultiplyChannel(int d, int s) { return (d * s) >> 8; }
VELMORA_INLINE int ScreenChannel(int d, int s) { return 255 - (((255 - d) * (255 - s)) >> 8); }
// Overlay and hard light compute both halves and pick one, which compiles to a select instead of
// a branch that random pictures would mispredict.
VELMORA_INLINE int OverlayChannel(int d, int s) {
  const int lighter = 255 - (((255 - s) * (255 - d)) >> 7);
  const int darker = (s * d) >> 7;
  return d >= 128 ? lighter : darker;
}
VELMORA_INLINE int HardLightChannel(int d, int s) {
  const int lighter = 255 - (((255 - d) * (255 - s)) >> 7);
  const int darker = (d * s) >> 7;
  return s >= 128 ? lighter : darker;
}
// The quotients below take numerators up to 255 x 255 and divisors 1..255 (a divisor that can
// reach 0 is raised to 1 where its quotient is thrown away), where ExactQuotient is exact.
VELMORA_INLINE int VividLightChannel(int d, int s) {
  // s >= 128: a dodge by 510 - 2s; s < 128: a burn by 2s.
  const int dodgeDivisor = 510 - 2 * s;
  const int dodged = ExactQuotient(d * 255, Max(dodgeDivisor, 1));
  const int burnt = ExactQuotient(Max(d + 2 * s - 255, 0) * 255, Max(2 * s, 1));
  const int dodge = d < dodgeDivisor ? dodged : 255;
  const int burn = d > 255 - 2 * s ? burnt : 0;
  return s >= 128 ? dodge : burn;
}
VELMORA_INLINE int LinearLightChannel(int d, int s) { return Clamp255(d + 2 * s - 255); }
VELMORA_INLINE int PinLightChannel(int d, int s) {
  return s < 128 ? Min(d, 2 * s) : Max(d, 2 * s - 255);
}
VELMORA_INLINE int DodgeChannel(int d, int s) {
  const int dodged = Min(ExactQuotient(d * 255, Max(255 - s, 1)), 255);
  return s == 255 ? 255 : dodged;
}
// (d - 255) x 255 / s truncates toward zero: 255 minus the quotient of the negated numerator.
VELMORA_INLINE int BurnChannel(int d, int s) {
  const int burnt = Max(255 - ExactQuotient((255 - d) * 255, Max(s, 1)), 0);
  // 0 for s = 0, as a mask: the compiler keeps a select here as a branch.
  return burnt & -static_cast<int>(s != 0);
}
VELMORA_INLINE int LinearBurnChannel(int d, int s) { return Max(d + s - 255, 0); }
VELMORA_INLINE int DarkenChannel(int d, int s) { return Min(d, s); }
VELMORA_INLINE int LightenChannel(int d, int s) { return Max(d, s); }
// 255 or 0 as a mask, for the same reason.
VELMORA_INLINE int HardMixChannel(int d, int s) { return 255 & -static_cast<int>(d + s >= 255); }
VELMORA_INLINE int DifferenceChannel(int d, int s) { return Abs(d - s); }
VELMORA_INLINE int ExclusionChannel(int d, int s) { return 128 - (((128 - d) * (128 - s)) >> 7); }

// ---- Soft light ----------------------------------------------------------------------------

// The exponent's column of a source channel: 32640 / s above the middle (128..255), 2 (255 - s)
// below it; the exponent is the column / 255.
int SoftLightExponentIndex(int s) { return s >= 128 ? 32640 / s : 2 * (255 - s); }

// [s][d] = integer part of 255 x (d / 255) ^ (column (s) / 255). The entries are 32-bit so that
// the vector loops can gather them, and floats (holding whole numbers) so that the compiler knows
// no pixel store changes them.
using SoftLightPowers = std::array<float, 256 * 256>;

// Built on the first call, from any thread, once.
const SoftLightPowers& SoftLightPowerTable() {
  static const SoftLightPowers table = [] {
    SoftLightPowers powers;
    for (int s = 0; s < 256; ++s) {
      const int j = SoftLightExponentIndex(s);
      for (int d = 0; d < 256; ++d) {
        // The tiny bias keeps exact results (exponent 1, base 1) from falling one level short
        // through rounding of d / 255.
        const double v = 255.0 * std::pow(d / 255.0, j / 255.0) + 1e-9;
        powers[static_cast<std::size_t>(s * 256 + d)] =
            static_cast<float>(Min(static_cast<int>(v), 255));
      }
    }
    return powers;
  }();
  return table;
}

// ---- Partial forms that are neither a plain mix nor a plain pull -------------------------

VELMORA_INLINE int OverlayPartialChannel(int d, int s, int w) {
  const int darker = (d * PullToGrey(s, w)) >> 7;
  const int u = ((s - 128) * w) >> 8;
  const int lighter = 255 - (((128 - u) * (255 - d)) >> 7);
  return d < 128 ? darker : lighter;
}

VELMORA_INLINE int DifferencePartialChannel(int d, int s, int w) {
  const int t = s < d ? (s * w) >> 8 : s + (((2 * d - s) * (255 - w)) >> 8);
  return Abs(d - t);
}

struct OverlayMode {
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) { return MapChannels(d, s, OverlayChannel); }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) { return OverlayPartialChannel(dc, sc, w); });
  }
};

struct DifferenceMode {
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) {
    return MapChannels(d, s, DifferenceChannel);
  }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) { return DifferencePartialChannel(dc, sc, w); });
  }
};

struct NormalMode {
  static VELMORA_INLINE Pixel Full(Pixel, Pixel s) { return s; }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) { return Mix256(sc, dc, w); });
  }
};

// Darken and Lighten move each channel toward the source by the weight and write it only when
// it moves in the mode's direction.
template <bool kDarken>
struct CompareMode {
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) {
    return MapChannels(d, s, kDarken ? DarkenChannel : LightenChannel);
  }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, s, [w](int dc, int sc) {
      const int t = dc - (((dc - sc) * w) >> 8);
      return (kDarken ? t < dc : t > dc) ? t : dc;
    });
  }
};

// ---- Hue, saturation, colour and luminosity ----------------------------------------------

// Each pixel gives only the components the mode takes from it: the hue needs two divisions, the
// chroma and the luma a few multiplications.
VELMORA_INLINE int HueOf(Pixel p) { return HueOfRgbBytes(Red(p), Green(p), Blue(p)); }
VELMORA_INLINE int ChromaOf(Pixel p) { return ChromaOfRgbBytes(Red(p), Green(p), Blue(p)); }
VELMORA_INLINE int LumaOf(Pixel p) { return LumaOfRgb(Red(p), Green(p), Blue(p)); }

// The template flags select for hue, chroma and luma whether the source (true) or the
// destination gives it.
template <bool kHueFromSource, bool kChromaFromSource, bool kLumaFromSource>
struct ComponentMode {
  static VELMORA_INLINE Pixel Joined(Pixel d, Pixel s) {
    return JoinHueChromaLuma(HueOf(kHueFromSource ? s : d), ChromaOf(kChromaFromSource ? s : d),
                             LumaOf(kLumaFromSource ? s : d));
  }
  static VELMORA_INLINE Pixel Full(Pixel d, Pixel s) { return (d & 0xFF000000u) | Joined(d, s); }
  static VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) {
    return MapChannels(d, Joined(d, s), [w](int dc, int xc) { return Mix256(xc, dc, w); });
  }
};

// ---- Dissolve ------------------------------------------------------------------------------

using DissolveTable = std::array<std::uint8_t, 65536>;

// The 65,536 low bytes drawn from the C-runtime-style generator in index order, on the first call
// (from any thread, once).
const DissolveTable& DissolveTableOnce() {
  static const DissolveTable table = [] {
    DissolveTable entries;
    CrtRandLowBytes(entries.data(), entries.size());
    return entries;
  }();
  return table;
}

// ---- Operators -----------------------------------------------------------------------------

// The row loops' form for this call: the AVX2 build of the same loop when the switches and the
// processor allow the wide kernels.
bool UseAvx2Rows() { return ChooseKernelForm() == EKernelForm::Avx2; }

// The row loops, written once and compiled for two instruction sets. Each inner loop is
// branch-free and vectorises.
template <class Mode>
VELMORA_INLINE void RowFullBody(const Mode& mode, Pixel* dst, const Pixel* src, int count) {
  for (int i = 0; i < count; ++i) dst[i] = mode.Full(dst[i], src[i]);
}

template <class Mode>
VELMORA_INLINE void RowPartialBody(const Mode& mode, Pixel* dst, const Pixel* src,
                                   const int* weights, int count) {
  for (int i = 0; i < count; ++i) dst[i] = mode.Partial(dst[i], src[i], weights[i]);
}

// The weight rule over a row, as runs: full weight (the opaque inside of a picture) through the
// full-weight loop, no weight (its transparent outside) skipped, and the runs of partial weights
// (soft rims, faded pictures) through the partial-weight loop.
template <class Mode>
VELMORA_INLINE void RowBody(const Mode& mode, Pixel* dst, const Pixel* src, const int* weights,
                            int count) {
  // A row of one kind (an opaque picture with alpha, a uniformly faded one) is one run.
  int full = 0;
  int none = 0;
  for (int i = 0; i < count; ++i) {
    full += weights[i] == 255 ? 1 : 0;
    none += weights[i] <= 0 ? 1 : 0;
  }
  if (full == count) {
    RowFullBody(mode, dst, src, count);
    return;
  }
  if (full == 0 && none == 0) {
    RowPartialBody(mode, dst, src, weights, count);
    return;
  }
  int i = 0;
  while (i < count) {
    const int w = weights[i];
    int end = i + 1;
    if (w == 255) {
      while (end < count && weights[end] == 255) ++end;
      RowFullBody(mode, dst + i, src + i, end - i);
    } else if (w <= 0) {
      while (end < count && weights[end] <= 0) ++end;
    } else {
      while (end < count && weights[end] > 0 && weights[end] != 255) ++end;
      RowPartialBody(mode, dst + i, src + i, weights + i, end - i);
    }
    i = end;
  }
}

template <class Mode>
void RowFullPlain(const Mode& mode, Pixel* dst, const Pixel* src, int count) {
  RowFullBody(mode, dst, src, count);
}
template <class Mode>
__attribute__((target("avx2"))) void RowFullAvx2(const Mode& mode, Pixel* dst, const Pixel* src,
                                                 int count) {
  RowFullBody(mode, dst, src, count);
}
template <class Mode>
void RowPlain(const Mode& mode, Pixel* dst, const Pixel* src, const int* weights, int count) {
  RowBody(mode, dst, src, weights, count);
}
template <class Mode>
__attribute__((target("avx2"))) void RowAvx2(const Mode& mode, Pixel* dst, const Pixel* src,
                                             const int* weights, int count) {
  RowBody(mode, dst, src, weights, count);
}

// A mode's operator. Modes are empty structs, except those that read a table, which hold it.
template <class Mode>
class CModeOperator : public CPixelOperator {
 public:
  void Apply(Pixel* dst, const Pixel* src, const int* weight) const override {
    *dst = m_mode.Partial(*dst, *src, *weight);
  }
  void ApplyFull(Pixel* dst, const Pixel* src) const override { *dst = m_mode.Full(*dst, *src); }
  void ApplyRow(Pixel* dst, const Pixel* src, const int* weights, int count) const override {
    if (UseAvx2Rows()) {
      RowAvx2(m_mode, dst, src, weights, count);
    } else {
      RowPlain(m_mode, dst, src, weights, count);
    }
  }
  void ApplyRowFull(Pixel* dst, const Pixel* src, int count) const override {
    if (UseAvx2Rows()) {
      RowFullAvx2(m_mode, dst, src, count);
    } else {
      RowFullPlain(m_mode, dst, src, count);
    }
  }

 private:
  Mode m_mode;
};

// Soft light reads the power table, which the first soft-light operator builds.
struct SoftLightMode {
  const float* table = SoftLightPowerTable().data();

  VELMORA_INLINE int Channel(int d, int s) const {
    return static_cast<int>(table[static_cast<std::size_t>(s * 256 + d)]);
  }
  VELMORA_INLINE Pixel Full(Pixel d, Pixel s) const {
    return MapChannels(d, s, [this](int dc, int sc) { return Channel(dc, sc); });
  }
  VELMORA_INLINE Pixel Partial(Pixel d, Pixel s, int w) const {
    return MapChannels(d, s, [this, w](int dc, int sc) { return Channel(dc, PullToGrey(sc, w)); });
  }
};

// The whole source pixel replaces the destination where the table entry at the destination's
// address is below the weight, so a still picture dissolves into a still pattern.
class CDissolveOperator final : public CPixelOperator {
 public:
  void Apply(Pixel* dst, const Pixel* src, const int* weight) const override {
    if (Hit(dst, *weight)) *dst = *src;
  }
  void ApplyFull(Pixel* dst, const Pixel* src) const override { *dst = *src; }
  void ApplyRow(Pixel* dst, const Pixel* src, const int* weights, int count) const override {
    for (int i = 0; i < count; ++i) {
      const int w = weights[i];
      const bool take = w == 255 || (w > 0 && Hit(dst + i, w));
      dst[i] = take ? src[i] : dst[i];
    }
  }
  void ApplyRowFull(Pixel* dst, const Pixel* src, int count) const override {
    for (int i = 0; i < count; ++i) dst[i] = src[i];
  }

 private:
  bool Hit(const Pixel* dst, int w) const {
    const auto index = static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(dst) & 0xFFFF);
    return (*m_table)[index] < w;
  }

  const DissolveTable* m_table = &DissolveTableOnce();
};

using AddMode = PulledMode<AddChannel, ScaleByWeight>;
using SubMode = PulledMode<SubChannel, ScaleByWeight>;
using MultiplyMode = PulledMode<MultiplyChannel, PullToWhite>;
using ScreenMode = PulledMode<ScreenChannel, ScaleByWeight>;
using HardLightMode = PulledMode<HardLightChannel, PullToGrey>;
using VividLightMode = MixedMode<VividLightChannel, Mix256>;
using LinearLightMode = MixedMode<LinearLightChannel, Mix256>;
using PinLightMode = MixedMode<PinLightChannel, Mix256>;
using DodgeMode = MixedMode<DodgeChannel, Mix255>;
using Dodge5Mode = PulledMode<DodgeChannel, ScaleByWeight>;
using LinearDodgeMode = MixedMode<AddChannel, Mix255>;
using BurnMode = MixedMode<BurnChannel, Mix255>;
using Burn5Mode = PulledMode<BurnChannel, PullToWhite>;
using LinearBurnMode = MixedMode<LinearBurnChannel, Mix255>;
using HardMixMode = MixedMode<HardMixChannel, Mix256>;
using Difference5Mode = PulledMode<DifferenceChannel, ScaleByWeight>;
using ExclusionMode = PulledMode<ExclusionChannel, ScaleByWeight>;
using HueMode = ComponentMode<true, false, false>;
using SaturationMode = ComponentMode<false, true, false>;
using ColorMode = ComponentMode<true, true, false>;
using LuminosityMode = ComponentMode<false, false, true>;

// A mode's operator, built on the mode's first use (from any thread, once). The operators without
// a table are constant-initialised; soft light's builds its power table then.
template <class Operator>
CPixelOperator& OperatorOnce() {
  static Operator op;
  return op;
}

using OperatorGetter = CPixelOperator& (*)();

// The 28 operators in mode order.
constexpr std::array<OperatorGetter, kBlendModeCount> kOperators = {
    &OperatorOnce<CModeOperator<NormalMode>>,
    &OperatorOnce<CModeOperator<AddMode>>,
    &OperatorOnce<CModeOperator<SubMode>>,
    &OperatorOnce<CModeOperator<MultiplyMode>>,
    &OperatorOnce<CModeOperator<ScreenMode>>,
    &OperatorOnce<CModeOperator<OverlayMode>>,
    &OperatorOnce<CModeOperator<SoftLightMode>>,
    &OperatorOnce<CModeOperator<HardLightMode>>,
    &OperatorOnce<CModeOperator<VividLightMode>>,
    &OperatorOnce<CModeOperator<LinearLightMode>>,
    &OperatorOnce<CModeOperator<PinLightMode>>,
    &OperatorOnce<CModeOperator<DodgeMode>>,
    &OperatorOnce<CModeOperator<Dodge5Mode>>,
    &OperatorOnce<CModeOperator<LinearDodgeMode>>,
    &OperatorOnce<CModeOperator<BurnMode>>,
    &OperatorOnce<CModeOperator<Burn5Mode>>,
    &OperatorOnce<CModeOperator<LinearBurnMode>>,
    &OperatorOnce<CModeOperator<CompareMode<true>>>,
    &OperatorOnce<CModeOperator<CompareMode<false>>>,
    &OperatorOnce<CModeOperator<HardMixMode>>,
    &OperatorOnce<CModeOperator<DifferenceMode>>,
    &OperatorOnce<CModeOperator<Difference5Mode>>,
    &OperatorOnce<CModeOperator<ExclusionMode>>,
    &OperatorOnce<CDissolveOperator>,
    &OperatorOnce<CModeOperator<HueMode>>,
    &OperatorOnce<CModeOperator<SaturationMode>>,
    &OperatorOnce<CModeOperator<ColorMode>>,
    &OperatorOnce<CModeOperator<LuminosityMode>>};

constexpr std::array<const char*, kBlendModeCount> kBlendModeNames = {
    "Normal",      "Add",        "Sub",         "Multiply", "Screen",     "Overlay", "SoftLight",
    "HardLight",   "VividLight", "LinearLight", "PinLight", "Dodge",      "Dodge5",  "LinearDodge",
    "Burn",        "Burn5",      "LinearBurn",  "Darken",   "Lighten",    "HardMix", "Difference",
    "Difference5", "Exclusion",  "Dissolve",    "Hue",      "Saturation", "Color",   "Luminosity"};

// Source-file id and line reported when a bad mode number reaches the operator lookup.
constexpr int kOperatorLookupFileId = 10066;
constexpr int kOperatorLookupLine = 182;

}  // namespace

CPixelOperator& GetPixelOperator(int mode) {
  // The dissolve table is filled at the first lookup, whatever its mode: its entries come from
  // the process-wide generator, so they are drawn at one fixed point of the start.
  static const DissolveTable& dissolve = DissolveTableOnce();
  static_cast<void>(dissolve);
  if (mode < 1 || mode > kBlendModeCount) {
    RaiseFatalError(kOperatorLookupFileId, kOperatorLookupLine, 0, "Internal Error",
                    ShiftJisFromUtf8("内部で不正な処理を行いました"));
  }
  return kOperators[static_cast<std::size_t>(mode - 1)]();
}

const char* GetBlendModeName(int mode) {
  if (mode < 1 || mode > kBlendModeCount) return "";
  return kBlendModeNames[static_cast<std::size_t>(mode - 1)];
}

namespace {

// The name table, built on the first lookup.
const std::map<std::string, int>& CreateBlendModeTable() {
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> names;
    for (int mode = 1; mode <= kBlendModeCount; ++mode) names.emplace(GetBlendModeName(mode), mode);
    return names;
  }();
  return table;
}

}  // namespace

int FindBlendMode(const std::string& name) {
  const auto& table = CreateBlendModeTable();
  const auto found = table.find(name);
  return found == table.end() ? 0 : found->second;
}
