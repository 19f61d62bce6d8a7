// The affine kernels. Each member is a pixel rule (a struct with one inline Mix function) run by
// one of three loops: textured nearest, textured bilinear, and colour quads. A loop first
// gathers a chunk of source samples into a small buffer, then combines the chunk with the
// destination in a row function compiled twice, for the baseline processor and for AVX2; the
// two builds share the arithmetic and write the same bytes. The AVX2 bilinear loop instead
// samples and combines the interior of each span eight pixels at a time with intrinsics, again
// writing the plain form's bytes.

#include "raster/affine_kernels.h"

#include <immintrin.h>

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
// Helpers of the AVX2 loops; callable only from functions compiled for AVX2.
#define VELMORA_WIDE inline __attribute__((always_inline, target("avx2")))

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
VELMORA_INLINE int AlphaOpacityWeight(Pixel s, int o) {
  return (static_cast<int>(s >> 24) * (o + 1)) >> 8;
}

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

// ---- Eight pixels at once (AVX2), same bytes as the rules above -----------------------------

// (c w + d (256 - w)) >> 8 per 16-bit lane, w at most 255: every sum stays below 65281, so the
// lanes hold it exactly.
VELMORA_WIDE __m256i MixHalfWide(__m256i d, __m256i c, __m256i w) {
  const __m256i products = _mm256_add_epi16(
      _mm256_mullo_epi16(c, w), _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), w)));
  return _mm256_srli_epi16(products, 8);
}
// Per pixel, (c w + d (256 - w)) >> 8 on B, G and R with alpha 0; w (0..255) one 32-bit lane
// per pixel.
VELMORA_WIDE __m256i MixByWeightWide(__m256i d, __m256i c, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i pairs = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
  const __m256i low = MixHalfWide(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(c, zero),
                                  _mm256_unpacklo_epi32(pairs, pairs));
  const __m256i high = MixHalfWide(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(c, zero),
                                   _mm256_unpackhi_epi32(pairs, pairs));
  return _mm256_and_si256(_mm256_packus_epi16(low, high), _mm256_set1_epi32(0x00FFFFFF));
}
// NormalByWeight on eight pixels: weight 0 keeps d, 255 takes c whole, else the mix.
VELMORA_WIDE __m256i NormalByWeightWide(__m256i d, __m256i c, __m256i w) {
  const __m256i mixed = MixByWeightWide(d, c, w);
  const __m256i kept = _mm256_blendv_epi8(mixed, d, _mm256_cmpeq_epi32(w, _mm256_setzero_si256()));
  return _mm256_blendv_epi8(kept, c, _mm256_cmpeq_epi32(w, _mm256_set1_epi32(255)));
}
// (a (o + 1)) >> 8 per pixel; the product stays below 65536, so a 16-bit multiply holds it.
VELMORA_WIDE __m256i AlphaOpacityWeightWide(__m256i s, int o) {
  const __m256i product = _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), _mm256_set1_epi32(o + 1));
  return _mm256_srli_epi32(product, 8);
}

// ---- Pixel rules of the bilinear and tinted members (s is the sample or texel) --------------

// The bilinear rules also carry MixWide, the same rule on eight pixels.
struct SmoothFull {
  static VELMORA_INLINE Pixel Mix(Pixel, Pixel c, const CKernelArgs&) { return c & 0x00FFFFFFu; }
  static VELMORA_WIDE __m256i MixWide(__m256i, __m256i c, const CKernelArgs&) {
    return _mm256_and_si256(c, _mm256_set1_epi32(0x00FFFFFF));
  }
};
struct SmoothOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [o = k.opacity](int dc, int cc) { return MixChannel(dc, cc, o); });
  }
  static VELMORA_WIDE __m256i MixWide(__m256i d, __m256i c, const CKernelArgs& k) {
    return MixByWeightWide(d, c, _mm256_set1_epi32(k.opacity));
  }
};
struct SmoothAlpha {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs&) {
    return NormalByWeight(d, c, static_cast<int>(c >> 24));
  }
  static VELMORA_WIDE __m256i MixWide(__m256i d, __m256i c, const CKernelArgs&) {
    return NormalByWeightWide(d, c, _mm256_srli_epi32(c, 24));
  }
};
struct SmoothAlphaOpacity {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return NormalByWeight(d, c, AlphaOpacityWeight(c, k.opacity));
  }
  static VELMORA_WIDE __m256i MixWide(__m256i d, __m256i c, const CKernelArgs& k) {
    return NormalByWeightWide(d, c, AlphaOpacityWeightWide(c, k.opacity));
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
    return Channels(d, c, KeptAlpha(d),
                    [a = k.opacity](int dc, int cc) { return kOp(dc, (cc * a) >> 8); });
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
    return Channels(d, c, 0,
                    [a = k.opacity](int dc, int cc) { return ScreenK(dc, 255 - ((cc * a) >> 8)); });
  }
};
struct ColourOverlay {
  static VELMORA_INLINE Pixel Mix(Pixel d, Pixel c, const CKernelArgs& k) {
    return Channels(d, c, 0, [a = k.opacity](int dc, int cc) {
      return OverlayPulled(dc, a * (cc - 128) / 256);
    });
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
RowFunction ChooseRow(EKernelForm form = ChooseKernelForm()) {
  return form == EKernelForm::Avx2 ? &RowWide<Rule> : &RowPlain<Rule>;
}

// ---- The three loops ------------------------------------------------------------------------

// n texels at the 16.16 positions (u + i du, v + i dv) >> 16 of a run that lies inside the picture
// (sampling::GatherNearest's test), eight at a time through the processor's gather: the same
// texels as the plain loop, which spends most of a turned draw's time on its per-texel address
// arithmetic.
__attribute__((target("avx2"))) void GatherNearestInsideWide(const Pixel* pixels, int width, int u,
                                                             int v, int du, int dv, int n,
                                                             Pixel* out) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i pu =
      _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  __m256i pv =
      _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_slli_epi32(_mm256_set1_epi32(du), 3);
  const __m256i stepV = _mm256_slli_epi32(_mm256_set1_epi32(dv), 3);
  const __m256i rowPixels = _mm256_set1_epi32(width);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(pv, 16), rowPixels),
                                        _mm256_srai_epi32(pu, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(pixels), at, 4));
    pu = _mm256_add_epi32(pu, stepU);
    pv = _mm256_add_epi32(pv, stepV);
  }
  for (; i < n; ++i) {
    const int pi = u + du * i;
    const int vi = v + dv * i;
    out[i] = pixels[(vi >> 16) * width + (pi >> 16)];
  }
}

// n texels as sampling::GatherNearest gives them; the wide form gathers runs inside the picture
// eight at a time.
void GatherTexels(const CSurface& src, bool wide, std::int64_t u, std::int64_t v, int du, int dv,
                  int n, Pixel* out) {
  if (wide && sampling::NearestRunInside(src, u, v, du, dv, n)) {
    GatherNearestInsideWide(src.GetPixels(), src.GetWidth(), static_cast<int>(u),
                            static_cast<int>(v), du, dv, n, out);
  } else {
    sampling::GatherNearest(src, u, v, du, dv, n, out);
  }
}

template <class Rule>
void DrawNearest(const CTexturedQuad& quad, const CKernelArgs& k) {
  if (!sampling::CanDrawQuad(quad)) return;
  const EKernelForm form = ChooseKernelForm();
  const RowFunction row = ChooseRow<Rule>(form);
  const bool wide = form == EKernelForm::Avx2;
  const CSurface& src = *quad.src;
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      GatherTexels(src, wide, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du, dv, n,
                   texels);
      row(dst + done, texels, n, k);
    }
  });
}

// The members whose pixels combine exactly as the straight kernels' do: the texels of each chunk
// go through that kernel's loop as a one-row straight job.
void DrawNearestStraight(const CTexturedQuad& quad, const CKernelLoops& loops, int opacity) {
  if (!sampling::CanDrawQuad(quad)) return;
  const EKernelForm form = ChooseKernelForm();
  const KernelLoop loop = ChooseKernelLoop(loops);
  const bool wide = form == EKernelForm::Avx2;
  const CSurface& src = *quad.src;
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u, int v, int du, int dv) {
    Pixel texels[kChunk];
    for (int done = 0; done < count; done += kChunk) {
      const int n = std::min(kChunk, count - done);
      GatherTexels(src, wide, u + std::int64_t{du} * done, v + std::int64_t{dv} * done, du, dv, n,
                   texels);
      CBlitJob job;
      job.kind = ESourceKind::Straight;
      job.dst = dst + done;
      job.dstStride = n;
      job.width = n;
      job.height = 1;
      job.src = texels;
      job.srcStride = n;
      job.opacity = opacity;
      loop(job);
    }
  });
}

// ---- Bilinear sampling, eight samples at once (AVX2) ----------------------------------------

// One 64-bit load repeated across the register; the processor does it in the load unit alone.
VELMORA_WIDE __m256i RepeatedPair(const Pixel* at) {
  return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}
// The four neighbours of two samples: P, Q (upper row) and R, S (lower row) of the sample whose
// upper-left neighbour is a in the low half, of b in the high half.
VELMORA_WIDE __m256i NeighboursWide(const Pixel* a, const Pixel* b, int width) {
  const __m256i upper = _mm256_blend_epi32(RepeatedPair(a), RepeatedPair(b), 0xF0);
  const __m256i lower = _mm256_blend_epi32(RepeatedPair(a + width), RepeatedPair(b + width), 0xF0);
  return _mm256_blend_epi32(upper, lower, 0xCC);
}

// Samples kJ and kJ + 4 of eight: the neighbours of sample kJ in the low half, of kJ + 4 in the
// high half; the weights are those of the eight samples, per 32-bit lane (256 - fx, fx) and
// (fy, fy) as 16-bit pairs. First the columns: per byte, V = P (256 - fy) + R fy and
// W = Q (256 - fy) + S fy, worked as P 256 + (R - P) fy modulo 2^16, exact since V < 65281.
// Then across: V (256 - fx) + W fx through a signed multiply-add with V and W offset by -32768;
// the offsets cost 32768 (256 - fx + fx), added back before the >> 16. Each byte of the result is
// ((P (256 - fx) + Q fx) (256 - fy) + (R (256 - fx) + S fx) fy) >> 16 in a 32-bit lane.
template <int kJ>
VELMORA_WIDE __m256i SamplePairWide(const Pixel* pixels, int width, const int* index,
                                    __m256i across, __m256i down) {
  const __m256i upperBytes =
      _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1, -1,
                       5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
  const __m256i lowerBytes =
      _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12, -1,
                       9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
  const __m256i both = NeighboursWide(pixels + index[kJ], pixels + index[kJ + 4], width);
  const __m256i upper = _mm256_shuffle_epi8(both, upperBytes);
  const __m256i lower = _mm256_shuffle_epi8(both, lowerBytes);
  const __m256i fy = _mm256_shuffle_epi32(down, kJ * 0x55);
  const __m256i columns = _mm256_add_epi16(_mm256_slli_epi16(upper, 8),
                                           _mm256_mullo_epi16(_mm256_sub_epi16(lower, upper), fy));
  const __m256i sums = _mm256_madd_epi16(_mm256_xor_si256(columns, _mm256_set1_epi16(-32768)),
                                         _mm256_shuffle_epi32(across, kJ * 0x55));
  return _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(32768 * 256)), 16);
}

// Eight bilinear samples at the 16.16 positions in pu and pv, all four neighbours inside the
// picture, as eight pixels in order.
VELMORA_WIDE __m256i SampleEightWide(const Pixel* pixels, int width, __m256i pu, __m256i pv) {
  alignas(32) int index[8];
  const __m256i at =
      _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(pv, 16), _mm256_set1_epi32(width)),
                       _mm256_srai_epi32(pu, 16));
  _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
  const __m256i byteMask = _mm256_set1_epi32(255);
  const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(pu, 8), byteMask);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(pv, 8), byteMask);
  const __m256i across =
      _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(256), fx), _mm256_slli_epi32(fx, 16));
  const __m256i down = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
  // Sample pairs (0, 4), (1, 5), (2, 6), (3, 7); the packs put them back in order.
  const __m256i s0 = SamplePairWide<0>(pixels, width, index, across, down);
  const __m256i s1 = SamplePairWide<1>(pixels, width, index, across, down);
  const __m256i s2 = SamplePairWide<2>(pixels, width, index, across, down);
  const __m256i s3 = SamplePairWide<3>(pixels, width, index, across, down);
  return _mm256_packus_epi16(_mm256_packus_epi32(s0, s1), _mm256_packus_epi32(s2, s3));
}

// n samples of an interior run (sampling::BilinearInterior) sampled and combined with the
// destination in one pass, eight at a time; the last few one at a time.
template <class Rule>
__attribute__((target("avx2"))) void BilinearRunWide(Pixel* dst, const CSurface& src,
                                                     std::int64_t u, std::int64_t v, int du, int dv,
                                                     int n, const CKernelArgs& k) {
  const Pixel* pixels = src.GetPixels();
  const int width = src.GetWidth();
  // Lanes wrap on overflow, so the steps past the run's end harm nothing.
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i pu = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                                _mm256_mullo_epi32(lanes, _mm256_set1_epi32(du)));
  __m256i pv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                                _mm256_mullo_epi32(lanes, _mm256_set1_epi32(dv)));
  const __m256i stepU = _mm256_slli_epi32(_mm256_set1_epi32(du), 3);
  const __m256i stepV = _mm256_slli_epi32(_mm256_set1_epi32(dv), 3);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i samples = SampleEightWide(pixels, width, pu, pv);
    auto* at = reinterpret_cast<__m256i*>(dst + i);
    _mm256_storeu_si256(at, Rule::MixWide(_mm256_loadu_si256(at), samples, k));
    pu = _mm256_add_epi32(pu, stepU);
    pv = _mm256_add_epi32(pv, stepV);
  }
  for (; i < n; ++i) {
    const Pixel c =
        sampling::BilinearInside(pixels, width, u + std::int64_t{du} * i, v + std::int64_t{dv} * i);
    dst[i] = Rule::Mix(dst[i], c, k);
  }
}

// The plain form samples each chunk of a span into a buffer and combines the buffer; the wide
// form does the same for the few samples at the span's ends that need the edge rule and runs
// the interior in one pass.
template <class Rule>
void DrawBilinear(const CTexturedQuad& quad, const CKernelArgs& k) {
  if (!sampling::CanDrawQuad(quad)) return;
  const EKernelForm form = ChooseKernelForm();
  const bool wide = form == EKernelForm::Avx2;
  const RowFunction row = ChooseRow<Rule>(form);
  const CSurface& src = *quad.src;
  const sampling::CSampleBounds bounds = sampling::WholeImage(src);
  sampling::ForEachQuadSpan(quad, [&](Pixel* dst, int count, int u0, int v0, int du, int dv) {
    const std::int64_t u = std::int64_t{u0} - 0x7FFF;
    const std::int64_t v = std::int64_t{v0} - 0x7FFF;
    const auto buffered = [&](int begin, int end) {
      Pixel samples[kChunk];
      for (int done = begin; done < end; done += kChunk) {
        const int n = std::min(kChunk, end - done);
        sampling::BilinearSpan(src, bounds, u + std::int64_t{du} * done,
                               v + std::int64_t{dv} * done, du, dv, n, samples);
        row(dst + done, samples, n, k);
      }
    };
    if (!wide) {
      buffered(0, count);
      return;
    }
    const sampling::CStepRange inner = sampling::BilinearInterior(bounds, u, v, du, dv, count);
    buffered(0, inner.first);
    BilinearRunWide<Rule>(dst + inner.first, src, u + std::int64_t{du} * inner.first,
                          v + std::int64_t{dv} * inner.first, du, dv, inner.last - inner.first, k);
    buffered(inner.last, count);
  });
}

template <class Rule>
void DrawColourQuad(const CColorQuad& quad, const CKernelArgs& k) {
  const auto row =
      ChooseKernelForm() == EKernelForm::Avx2 ? &ColourRowWide<Rule> : &ColourRowPlain<Rule>;
  sampling::ForEachColourQuadSpan(quad, [&](Pixel* dst, int count) { row(dst, count, k); });
}

CKernelArgs WithOpacity(int opacity) { return {std::clamp(opacity, 0, 255), 0}; }
CKernelArgs WithColour(Pixel colour) { return {static_cast<int>(colour >> 24), colour}; }
CKernelArgs WithOpaqueColour(Pixel colour) { return {255, colour | 0xFF000000u}; }

}  // namespace

void BlitNormalAffine(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Copy), 255);
}
void BlitNormalAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(NormalOpacity), o);
}
void BlitNormalAffineAlpha(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(NormalAlpha), 255);
}
void BlitNormalAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<NormalAlphaOpacity>(q, WithOpacity(o));
}

void BlitAddAffine(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Add), 255);
}
void BlitAddAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(AddOpacity), o);
}
void BlitAddAffineAlpha(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(AddAlpha), 255);
}
void BlitAddAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<SaturatingAlphaOpacity<AddSat>>(q, WithOpacity(o));
}

void BlitSubAffine(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Sub), 255);
}
void BlitSubAffineOpacity(const CTexturedQuad& q, int o) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(SubOpacity), o);
}
void BlitSubAffineAlpha(const CTexturedQuad& q) {
  DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(SubAlpha), 255);
}
void BlitSubAffineAlphaOpacity(const CTexturedQuad& q, int o) {
  DrawNearest<SaturatingAlphaOpacity<SubSat>>(q, WithOpacity(o));
}

// The families whose four members all combine as their straight kernels do.
#define VELMORA_STRAIGHT_AFFINE_FAMILY(Op)                             \
  void Blit##Op##Affine(const CTexturedQuad& q) {                      \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op), 255);             \
  }                                                                    \
  void Blit##Op##AffineOpacity(const CTexturedQuad& q, int o) {        \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##Opacity), o);      \
  }                                                                    \
  void Blit##Op##AffineAlpha(const CTexturedQuad& q) {                 \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##Alpha), 255);      \
  }                                                                    \
  void Blit##Op##AffineAlphaOpacity(const CTexturedQuad& q, int o) {   \
    DrawNearestStraight(q, VELMORA_KERNEL_LOOPS(Op##AlphaOpacity), o); \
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

void FillQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourFill>(q, WithColour(c));
}
void BlendQuadColor(const CColorQuad& q, std::uint32_t c) {
  DrawColourQuad<ColourBlend>(q, WithColour(c));
}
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
