// The affine kernels. Each member is a pixel rule (a struct with one inline Mix function) run by
// one of three loops: textured nearest, textured bilinear, and colour quads. A loop first
// gathers a chunk of source samples into a small buffer, then combines the chunk with the
// destination in a row function compiled twice, for the baseline processor and for AVX2; the
// two builds share the arithmetic and write the same bytes.

#include "raster/affine_kernels.h"

#include <algorithm>

#include "raster/affine_kernels_sampling.h"
#include "raster/affine_setup.h"
#include "raster/blit_kernels_job.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"

namespace {

using Pixel = std::uint32_t;
using sampling::kChunk;

#define VELMORA_INLINE inline __attribute__((always_inline))

// Per-call constants of a member.
struct CKernelArgs {
  int opacity = 255;
  Pixel colour = 0;  // tint or fill colour, ARGB
};

VELMORA_INLINE int Channel(Pixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Applies f(d, s) to B, G and R and puts alpha on top.
template <class F>
VELMORA_INLINE Pixel Channels(Pixel d, Pixel s, Pixel alpha, F f) {
  Pixel out = alpha << 24;
  out |= static_cast<Pixel>(f(Channel(d, 0), Channel(s, 0)) & 0xFF);
  out |= static_cast<Pixel>(f(Channel(d, 8), Channel(s, 8)) & 0xFF) << 8;
  out |= static_cast<Pixel>(f(Channel(d, 16), Channel(s, 16)) & 0xFF) << 16;
  return out;
}
VELMORA_INLINE Pixel KeptAlpha(Pixel d) { return d >> 24; }

VELMORA_INLINE int MixChannel(int d, int s, int w) { return (s * w + d * (256 - w)) >> 8; }
VELMORA_INLINE int AddSat(int d, int s) { return std::min(d + s, 255); }
VELMORA_INLINE int SubSat(int d, int s) { return std::max(d - s, 0); }
VELMORA_INLINE int ScreenK(int d, int k) { return 255 - ((k * (255 - d)) >> 8); }
// Overlay with the source already pulled: t is the signed distance of the source from 128.
VELMORA_INLINE int OverlayPulled(int d, int t) {
  return d <= 128 ? ((128 + t) * d) >> 7 : 255 - ((128 - t) * (255 - d)) / 128;
}
// The combined weight of the alpha-and-opacity members.
VELMORA_INLINE int AlphaOpacityWeight(Pixel s, int o) { return (static_cast<int>(s >> 24) * (o + 1)) >> 8; }

// ---- Pixel rules of the members whose arithmetic differs from the straight kernels -----------

// Weighted Normal with the two shortcuts: 0 leaves the pixel, 255 copies it whole.
VELMORA_INLINE Pixel NormalByWeight(Pixel d, Pixel s, int w) {
  if (w == 0) return d;
  if (w == 255) return s;
  return Channels(d, s, 0, [w](int dc, int sc) { return MixChannel(dc, sc, w); });
}
struct NormalAlphaOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel s, const CKernelArgs& k) {
    return NormalByWeight(d, s, AlphaOpacityWeight(s, k.opacity));
  }
};

// Add and Sub by the weight (a (o + 1)) >> 8: 0 leaves the pixel, 255 takes the whole source.
template <int (*kOp)(int, int)>
struct SaturatingAlphaOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel s, const CKernelArgs& k) {
    const int w = AlphaOpacityWeight(s, k.opacity);
    if (w == 0) return d;
    if (w == 255) return Channels(d, s, KeptAlpha(d), kOp);
    return Channels(d, s, KeptAlpha(d), [w](int dc, int sc) { return kOp(dc, (sc * w) >> 8); });
  }
};

// ---- Pixel rules of the bilinear and tinted members (s is the sample or texel) --------------

struct SmoothFull {
  static VELMORA_INLINE Pixel Mix(Pixel, Pixel c, const CKernelArgs&) { return c & 0x00FFFFFFu; }
};
struct SmoothOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [o = k.opacity](int dc, int cc) { return MixChannel(dc, cc, o); });
  }
};
struct SmoothAlpha {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs&) {
    return NormalByWeight(d, c, static_cast<int>(c >> 24));
  }
};
struct SmoothAlphaOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return NormalByWeight(d, c, AlphaOpacityWeight(c, k.opacity));
  }
};

struct Tinted {
  static VELMORA_INLINE Pixel Mix(Pixel, Pixel s, const CKernelArgs& k) {
    return Channels(s, k.colour, 0, [](int sc, int tc) { return (sc * tc) >> 8; });
  }
};
struct TintedAlpha {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel s, const CKernelArgs& k) {
    const int a = static_cast<int>(s >> 24);
    const Pixel tinted = Channels(s, k.colour, 0, [](int sc, int tc) { return (sc * tc) >> 8; });
    return Channels(d, tinted, 0, [a](int dc, int tc) { return (dc * (256 - a) + a * tc) >> 8; });
  }
};

// ---- Pixel rules of the colour quads (s is the colour; k.opacity its alpha byte) -------------

struct ColourFill {
  static VELMORA_INLINE Pixel Mix(Pixel, Pixel c, const CKernelArgs&) { return c; }
};
struct ColourBlend {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, KeptAlpha(d), [a = k.opacity](int dc, int cc) {
      return ((dc * (256 - a)) >> 8) + ((cc * a) >> 8);
    });
  }
};
template <int (*kOp)(int, int)>
struct ColourSaturating {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, KeptAlpha(d), [a = k.opacity](int dc, int cc) { return kOp(dc, (cc * a) >> 8); });
  }
};
struct ColourMultiply {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [a = k.opacity](int dc, int cc) {
      return (dc * (255 - (((256 - ((cc * a) >> 8)) * a) >> 8))) >> 8;
    });
  }
};
struct ColourScreen {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [a = k.opacity](int dc, int cc) { return ScreenK(dc, 255 - ((cc * a) >> 8)); });
  }
};
struct ColourOverlay {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [a = k.opacity](int dc, int cc) { return OverlayPulled(dc, a * (cc - 128) / 256); });
  }
};

// ---- Row functions, plain and wide ----------------------------------------------------------

template <class Rule>
VELMORA_INLINE void RowBody(Pixel* dst, const Pixel* src, int n, const CKernelArgs& k) {
  for (int i = 0; i < n; ++i) dst[i] = Rule::Mix(dst[i], src[i], k);
}
template <class Rule>
void RowPlain(Pixel* dst, const Pixel* src, int n, const CKernelArgs& k) {
  RowBody<Rule>(dst, src, n, k);
}
template <class Rule>
__attribute__((target("avx2"))) void RowWide(Pixel* dst, const Pixel* src, int n,
                                              const CKernelArgs& k) {
  RowBody<Rule>(dst, src, n, k);
}

template <class Rule>
VELMORA_INLINE void ColourRowBody(Pixel* dst, int n, const CKernelArgs& k) {
  for (int i = 0; i < n; ++i) dst[i] = Rule::Mix(dst[i], k.colour, k);
}
template <class Rule>
void ColourRowPlain(Pixel* dst, int n, const CKernelArgs& k) {
  ColourRowBody<Rule>(dst, n, k);
}
template <class Rule>
__attribute__((target("avx2"))) void ColourRowWide(Pixel* dst, int n, const CKernelArgs& k) {
  ColourRowBody<Rule>(dst, n, k);
}

using RowFunction = void (*)(Pixel*, const Pixel*, int, const CKernelArgs&);

template <class Rule>
RowFunction ChooseRow() {
  return ChooseKernelForm() == EKernelForm::Avx2 ? &RowWide<Rule> : &RowPlain<Rule>;
}

// ---- The three loops ------------------------------------------------------------------------

template <class Rule>
void DrawNearest(const CTexturedQuad& quad, const CKernelArgs& k) {
  if (!sampling::CanDrawQuad(quad)) return;
  const RowFunction row = ChooseRow<Rule>();
  const CSurface& src = *quad.src;
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::GatherNearest(src, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du,
                              dv, n, texels);
      row(dst + done, texels, n, k);
    }
  });
}

// The members whose pixels combine exactly as the straight kernels' do: the texels of each chunk
// go through that kernel's loop as a one-row straight job.
void DrawNearestStraight(const CTexturedQuad& quad, const CKernelLoops& loops, int opacity) {
  if (!sampling::CanDrawQuad(quad)) return;
  const CSurface& src = *quad.src;
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::GatherNearest(src, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du,
                              dv, n, texels);
      CBlitJob job;
      job.kind = ESourceKind::Straight;
      job.dst = dst + done;
      job.dstStride = n;
      job.width = n;
      job.height = 1;
      job.src = texels;
      job.srcStride = n;
      job.opacity = opacity;
      RunKernel(job, loops);
    }
  });
}

template <class Rule>
void DrawBilinear(const CTexturedQuad& quad, const CKernelArgs& k) {
  if (!sampling::CanDrawQuad(quad)) return;
  const RowFunction row = ChooseRow<Rule>();
  const CSurface& src = *quad.src;
  const sampling::CSampleBounds bounds = sampling::WholeImage(src);
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u0, int v0, int du, int dv) {
    Pixel samples[kChunk];
    std::int64_t u = std::int64_t{u0} - 0x7FFF;
    std::int64_t v = std::int64_t{v0} - 0x7FFF;
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      sampling::BilinearSpan(src, bounds, u, v, du, dv, n, samples);
      row(dst + done, samples, n, k);
      u += std::int64_t{du} * n;
      v += std::int64_t{dv} * n;
    }
  });
}

template <class Rule>
void DrawColourQuad(const CColorQuad& quad, const CKernelArgs& k) {
  const auto row = ChooseKernelForm() == EKernelForm::Avx2 ? &ColourRowWide<Rule> : &ColourRowPlain<Rule>;
  sampling::ForEachColourQuadSpan(quad, [&](Pixel* dst, int count) { row(dst, count, k); });
}

CKernelArgs WithOpacity(int opacity) { return {std::clamp(opacity, 0, 255), 0}; }
CKernelArgs WithColour(Pixel colour) { return {static_cast<int>(colour >> 24), colour}; }
CKernelArgs WithOpaqueColour(Pixel colour) { return {255, colour | 0xFF000000u}; }


}  // namespace

void BlitNormalAffine(const CTexturedQuad& q) { DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Copy), 255); }
void BlitNormalAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(NormalOpacity), o);
}
void BlitNormalAffineAlpha(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(NormalAlpha), 255);
}
void BlitNormalAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<NormalAlphaOpacity>(q, WithOpacity(o));
}

void BlitAddAffine(const CTexturedQuad& q) { DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Add), 255); }
void BlitAddAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(AddOpacity), o);
}
void BlitAddAffineAlpha(const CTexturedQuad& q) { DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(AddAlpha), 255); }
void BlitAddAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<SaturatingAlphaOpacity<AddSat>>(q, WithOpacity(o));
}

void BlitSubAffine(const CTexturedQuad& q) { DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Sub), 255); }
void BlitSubAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(SubOpacity), o);
}
void BlitSubAffineAlpha(const CTexturedQuad& q) { DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(SubAlpha), 255); }
void BlitSubAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<SaturatingAlphaOpacity<SubSat>>(q, WithOpacity(o));
}

// The families whose four members all combine as their straight kernels do.
#define VELMORA_STRAIGHT_AFFINE_FAMILY(Op)                                                  \
  void Blit##Op##Affine(const CTexturedQuad& q) {                                           \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op), 255);                                  \
  }                                                                                         \
  void Blit##Op##AffineOpacity(const CTexturedQuad& q, int o) {                             \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##Opacity), o);                           \
  }                                                                                         \
  void Blit##Op##AffineAlpha(const CTexturedQuad& q) {                                      \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##Alpha), 255);                           \
  }                                                                                         \
  void Blit##Op##AffineAlphaOpacity(const CTexturedQuad& q, int o) {                        \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##AlphaOpacity), o);                      \
  }

VELMORA_STRAIGHT_AFFINE_FAMILY(Multiply)
VELMORA_STRAIGHT_AFFINE_FAMILY(Screen)
VELMORA_STRAIGHT_AFFINE_FAMILY(Overlay)

#undef VELMORA_STRAIGHT_AFFINE_FAMILY

void BlitNormalAffineSmooth(const CTexturedQuad& q) { DrawBilinear<SmoothFull>(q, {}); }
void BlitNormalAffineSmoothOpacity(const CTexturedQuad& q, int o) {
  DrawBilinear<SmoothOpacity>(q, WithOpacity(o));
}
void BlitNormalAffineSmoothAlpha(const CTexturedQuad& q) { DrawBilinear<SmoothAlpha>(q, {}); }
void BlitNormalAffineSmoothAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawBilinear<SmoothAlphaOpacity>(q, WithOpacity(o));
}

void BlitNormalAffineTinted(const CTexturedQuad& q, std::uint32_t tint) {
  DrawNearest<Tinted>(q, WithColour(tint));
}
void BlitNormalAffineTintedAlpha(const CTexturedQuad& q, std::uint32_t tint) {
  DrawNearest<TintedAlpha>(q, WithColour(tint));
}

void FillQuadColor(const CColorQuad& q, std::uint32_t c) { DrawColourQuad<ColourFill>(q, WithColour(c)); }
void BlendQuadColor(const CColorQuad& q, std::uint32_t c) { DrawColourQuad<ColourBlend>(q, WithColour(c)); }
void AddQuadColorOpacity(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourSaturating<AddSat>>(q, WithColour(c));
}
void SubQuadColorOpacity(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourSaturating<SubSat>>(q, WithColour(c));
}
void MultiplyQuadColorOpacity(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourMultiply>(q, WithColour(c));
}
void ScreenQuadColorOpacity(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourScreen>(q, WithColour(c));
}
void OverlayQuadColorOpacity(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourOverlay>(q, WithColour(c));
}
void AddQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourSaturating<AddSat>>(q, WithOpaqueColour(c));
}
void SubQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourSaturating<SubSat>>(q, WithOpaqueColour(c));
}
void MultiplyQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourMultiply>(q, WithOpaqueColour(c));
}
void ScreenQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourScreen>(q, WithOpaqueColour(c));
}
void OverlayQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourOverlay>(q, WithOpaqueColour(c));
}
