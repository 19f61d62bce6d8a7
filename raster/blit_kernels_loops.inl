// The per-pixel operations of every kernel and the row loops that apply them. Internal to the
// kernel files: included once per form, inside that form's namespace, with VELMORA_KERNEL_LANES set
// to the pixels per lane vector (0: the plain form, one pixel at a time; 2: 128-bit registers; 4:
// 256-bit registers). The standard headers <algorithm>, <cstdint>, <cstring>, <optional>,
// <utility> and <vector>, <immintrin.h> for the vector forms, and raster/blit_kernels_job.h come
// first.
//
// Each operation has Pixel, the reference arithmetic on one pixel, and Lanes, the same arithmetic
// on 16-bit lanes (four per pixel: B, G, R, A). Every value Lanes keeps is below 65536 (or, where a
// sum is formed in wrapping arithmetic, the true sum is), so both compute the same bytes; the tests
// hold them to it.
//
// Notation: s and d are source and destination channels, a the source alpha byte, o the opacity.

namespace {

constexpr int kVectorPixels = VELMORA_KERNEL_LANES > 0 ? VELMORA_KERNEL_LANES : 4;
constexpr int kLanes = 4 * kVectorPixels;

typedef uint16_t U16 __attribute__((vector_size(2 * kLanes)));
typedef int16_t S16 __attribute__((vector_size(2 * kLanes)));
typedef uint32_t Block __attribute__((vector_size(2 * kLanes)));  // the pixels of one loop step

// ---- One pixel ----

inline int Channel(uint32_t p, int i) { return static_cast<int>((p >> (8 * i)) & 0xFF); }
inline uint32_t AlphaByte(uint32_t p) { return p >> 24; }

// f(s, d) on B, G and R; the alpha byte of the result is alpha.
template <class F>
inline uint32_t PerChannel(uint32_t s, uint32_t d, uint32_t alpha, F f) {
  return static_cast<uint32_t>(f(Channel(s, 0), Channel(d, 0))) |
         (static_cast<uint32_t>(f(Channel(s, 1), Channel(d, 1))) << 8) |
         (static_cast<uint32_t>(f(Channel(s, 2), Channel(d, 2))) << 16) | (alpha << 24);
}

// ---- 16-bit lanes ----

inline U16 Splat(int k) { return U16{} + static_cast<uint16_t>(k); }

template <size_t... I>
constexpr U16 MakeAlphaLaneMask(std::index_sequence<I...>) {
  return U16{static_cast<uint16_t>((I & 3) == 3 ? 0xFFFF : 0)...};
}
constexpr U16 kAlphaLane = MakeAlphaLaneMask(std::make_index_sequence<kLanes>());

inline U16 Select(U16 mask, U16 a, U16 b) { return (a & mask) | (b & ~mask); }
inline U16 Mask(S16 comparison) { return reinterpret_cast<U16&>(comparison); }
// Every lane of a pixel takes that pixel's alpha lane.
template <size_t... I>
inline U16 AlphaOfLanes(U16 v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, static_cast<int>((I & ~size_t{3}) + 3)...);
}
inline U16 AlphaOf(U16 v) { return AlphaOfLanes(v, std::make_index_sequence<kLanes>()); }
// colour in the B, G, R lanes, alpha in the alpha lane.
inline U16 WithAlphaLane(U16 colour, U16 alpha) { return Select(kAlphaLane, alpha, colour); }
inline S16 Signed(U16 v) { return reinterpret_cast<S16&>(v); }
inline U16 Unsigned(S16 v) { return reinterpret_cast<U16&>(v); }
// Signed division by 256 truncated toward zero, as C's integer division.
inline S16 TruncDiv256(S16 x) { return (x + ((x >> 15) & 255)) >> 8; }

#if VELMORA_KERNEL_LANES > 0
// A loop step of 2 * kVectorPixels pixels as two lane vectors. The bytes are spread and packed back
// within each 128-bit half, so the pixels of a step are split between the two vectors in an order
// of the processor's choosing; every operation treats each pixel alone, so the order does not
// matter.
#if VELMORA_KERNEL_LANES == 4
using StepRegister = __m256i;
inline void Unpack(StepRegister x, U16& lo, U16& hi) {
  lo = reinterpret_cast<U16>(_mm256_unpacklo_epi8(x, _mm256_setzero_si256()));
  hi = reinterpret_cast<U16>(_mm256_unpackhi_epi8(x, _mm256_setzero_si256()));
}
inline StepRegister Pack(U16 lo, U16 hi) {
  return _mm256_packus_epi16(reinterpret_cast<__m256i>(lo), reinterpret_cast<__m256i>(hi));
}
#else
using StepRegister = __m128i;
inline void Unpack(StepRegister x, U16& lo, U16& hi) {
  lo = reinterpret_cast<U16>(_mm_unpacklo_epi8(x, _mm_setzero_si128()));
  hi = reinterpret_cast<U16>(_mm_unpackhi_epi8(x, _mm_setzero_si128()));
}
inline StepRegister Pack(U16 lo, U16 hi) {
  return _mm_packus_epi16(reinterpret_cast<__m128i>(lo), reinterpret_cast<__m128i>(hi));
}
#endif
static_assert(sizeof(StepRegister) == sizeof(Block));

// Whether every pixel of a step has alpha 255, or alpha 0.
#if VELMORA_KERNEL_LANES == 4
inline bool AllOpaque(StepRegister x) {
  return _mm256_testc_si256(x, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}
inline bool AllTransparent(StepRegister x) {
  return _mm256_testz_si256(x, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}
#else
inline bool AllOpaque(StepRegister x) {
  const __m128i filled = _mm_or_si128(x, _mm_set1_epi32(0x00FFFFFF));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(filled, _mm_set1_epi32(-1))) == 0xFFFF;
}
inline bool AllTransparent(StepRegister x) {
  const __m128i alpha = _mm_and_si128(x, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF;
}
#endif
#endif

// The high 16 bits of the 32-bit products of unsigned lanes.
#if VELMORA_KERNEL_LANES == 4
inline U16 MulHigh(U16 a, U16 b) {
  return reinterpret_cast<U16>(
      _mm256_mulhi_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
#elif VELMORA_KERNEL_LANES == 2
inline U16 MulHigh(U16 a, U16 b) {
  return reinterpret_cast<U16>(
      _mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#endif

#if VELMORA_KERNEL_LANES > 0
// min(a + b, 255) on every byte of a step.
inline StepRegister AddBytesSaturated(StepRegister a, StepRegister b) {
#if VELMORA_KERNEL_LANES == 4
  return _mm256_adds_epu8(a, b);
#else
  return _mm_adds_epu8(a, b);
#endif
}
#endif

// a * (256 - f) + b * f for a, b 0..255 and f 0..256: the sum is at most 65280, so forming it as
// (a << 8) + (b - a) * f in wrapping 16-bit lanes gives the same value with one multiplication.
inline U16 Weighted(U16 a, U16 b, U16 f) { return (a << 8) + (b - a) * f; }
// (s * w + d * (256 - w)) >> 8.
inline U16 Mix(U16 s, U16 d, U16 w) { return Weighted(d, s, w) >> 8; }

// ---- Weights ----

enum class EWeight { Full, Opacity, Half, Alpha, AlphaOpacity };

// The weight of the alpha-and-opacity members: ((a + 1) * o) >> 8.
inline int AlphaOpacityWeight(int a, int o) { return ((a + 1) * o) >> 8; }
inline U16 AlphaOpacityWeight(U16 a, int o) { return ((a + 1) * Splat(o)) >> 8; }

// The source as the Add and Sub kernels weight it.
template <EWeight W>
inline int ScaledSource(int s, int a, int o) {
  if constexpr (W == EWeight::Full) return s;
  if constexpr (W == EWeight::Opacity) return (s * o) >> 8;
  if constexpr (W == EWeight::Half) return s >> 1;
  if constexpr (W == EWeight::Alpha) return a == 255 ? s : (s * a) >> 8;
  if constexpr (W == EWeight::AlphaOpacity) return (s * AlphaOpacityWeight(a, o)) >> 8;
}
template <EWeight W>
inline U16 ScaledSource(U16 s, U16 a, int o) {
  if constexpr (W == EWeight::Full) return s;
  if constexpr (W == EWeight::Opacity) return (s * Splat(o)) >> 8;
  if constexpr (W == EWeight::Half) return s >> 1;
  if constexpr (W == EWeight::Alpha) return Select(Mask(a == 255), s, (s * a) >> 8);
  if constexpr (W == EWeight::AlphaOpacity) return (s * AlphaOpacityWeight(a, o)) >> 8;
}

// The source pulled toward white (which multiplies by 255/256) by the weight: Multiply.
template <EWeight W>
inline int WhitenedSource(int s, int a, int o) {
  if constexpr (W == EWeight::Full) return s;
  if constexpr (W == EWeight::Opacity) return 255 - (((255 - s) * o) >> 8);
  if constexpr (W == EWeight::Half) return (s >> 1) + 128;
  if constexpr (W == EWeight::Alpha) return 255 - (((255 - s) * a) >> 8);
  if constexpr (W == EWeight::AlphaOpacity) return 255 - (((((255 - s) * o) >> 8) * a) >> 8);
}
template <EWeight W>
inline U16 WhitenedSource(U16 s, U16 a, int o) {
  const U16 white = Splat(255);
  if constexpr (W == EWeight::Full) return s;
  if constexpr (W == EWeight::Opacity) return white - (((white - s) * Splat(o)) >> 8);
  if constexpr (W == EWeight::Half) return (s >> 1) + 128;
  if constexpr (W == EWeight::Alpha) return white - (((white - s) * a) >> 8);
  if constexpr (W == EWeight::AlphaOpacity)
    return white - (((((white - s) * Splat(o)) >> 8) * a) >> 8);
}

// Screen's factor k of the inverted destination: 255 - s at full weight, 256 - weighted s
// otherwise, so that a weight of 0 leaves the destination as it was.
template <EWeight W>
inline int ScreenFactor(int s, int a, int o) {
  if constexpr (W == EWeight::Full) return 255 - s;
  if constexpr (W == EWeight::Opacity) return 256 - ((s * o) >> 8);
  if constexpr (W == EWeight::Half) return 255 - (s >> 1);
  if constexpr (W == EWeight::Alpha) return 256 - ((s * a) >> 8);
  if constexpr (W == EWeight::AlphaOpacity) return 256 - ((((s * o) >> 8) * a) >> 8);
}
template <EWeight W>
inline U16 ScreenFactor(U16 s, U16 a, int o) {
  if constexpr (W == EWeight::Full) return Splat(255) - s;
  if constexpr (W == EWeight::Opacity) return Splat(256) - ((s * Splat(o)) >> 8);
  if constexpr (W == EWeight::Half) return Splat(255) - (s >> 1);
  if constexpr (W == EWeight::Alpha) return Splat(256) - ((s * a) >> 8);
  if constexpr (W == EWeight::AlphaOpacity) return Splat(256) - ((((s * Splat(o)) >> 8) * a) >> 8);
}

// Overlay's two multipliers: m1 for a dark destination (d <= 128: (m1 * d) >> 7) and m2 for a light
// one (255 - ((m2 * (255 - d)) >> 7)). Weighted members pull the source toward grey by
// t = trunc((s - 128) * weight / 256): m1 = 128 + t, m2 = 128 - t.
template <EWeight W>
inline void OverlayMultipliers(int s, int a, int o, int& m1, int& m2) {
  if constexpr (W == EWeight::Full) {
    m1 = s;
    m2 = 255 - s;
  } else if constexpr (W == EWeight::Half) {
    m1 = 128 - ((128 - s) >> 1);
    m2 = 128 - ((s - 128) >> 1);
  } else {
    int t = 0;
    if constexpr (W == EWeight::Opacity) t = (s - 128) * o / 256;
    if constexpr (W == EWeight::Alpha) t = (s - 128) * a / 256;
    if constexpr (W == EWeight::AlphaOpacity) t = ((s - 128) * o / 256) * a / 256;
    m1 = 128 + t;
    m2 = 128 - t;
  }
}
template <EWeight W>
inline void OverlayMultipliers(U16 s, U16 a, int o, U16& m1, U16& m2) {
  if constexpr (W == EWeight::Full) {
    m1 = s;
    m2 = Splat(255) - s;
  } else if constexpr (W == EWeight::Half) {
    m1 = Splat(128) - Unsigned((Signed(Splat(128) - s)) >> 1);
    m2 = Splat(128) - Unsigned((Signed(s) - 128) >> 1);
  } else {
    const S16 centred = Signed(s) - 128;
    S16 t{};
    if constexpr (W == EWeight::Opacity) t = TruncDiv256(centred * static_cast<int16_t>(o));
    if constexpr (W == EWeight::Alpha) t = TruncDiv256(centred * Signed(a));
    if constexpr (W == EWeight::AlphaOpacity)
      t = TruncDiv256(TruncDiv256(centred * static_cast<int16_t>(o)) * Signed(a));
    m1 = Unsigned(t + 128);
    m2 = Unsigned(128 - t);
  }
}

inline int OverlayChannel(int m1, int m2, int d) {
  return d <= 128 ? (m1 * d) >> 7 : 255 - ((m2 * (255 - d)) >> 7);
}
inline U16 OverlayChannel(U16 m1, U16 m2, U16 d) {
  return Select(Mask(d <= 128), (m1 * d) >> 7, Splat(255) - ((m2 * (Splat(255) - d)) >> 7));
}

// ---- Operations ----

struct COperation {
  static constexpr bool kCopy = false;  // true: the row is a plain copy of the source
  // true: a vector step whose source pixels are all opaque is a copy, all transparent a no-op
  // (the operation gives exactly that pixel by pixel; the step just skips the arithmetic).
  static constexpr bool kAlphaShortcuts = false;
  // true: a vector step whose source pixels are all transparent leaves the destination as it is,
  // so its pixels are neither read nor written (kAlphaShortcuts implies it).
  static constexpr bool kSkipsTransparent = false;
};

// The destination pixel becomes the source pixel, all four bytes.
struct OpCopy : COperation {
  static constexpr bool kCopy = true;
  explicit OpCopy(const CBlitJob&) {}
  uint32_t Pixel(uint32_t s, uint32_t) const { return s; }
  U16 Lanes(U16 s, U16) const { return s; }
};

// Normal at opacity o: d = (s * o + d * (256 - o)) >> 8; alpha byte 0.
struct OpNormalOpacity : COperation {
  int o;
  explicit OpNormalOpacity(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, 0, [this](int sc, int dc) { return (sc * o + dc * (256 - o)) >> 8; });
  }
  U16 Lanes(U16 s, U16 d) const { return WithAlphaLane(Mix(s, d, Splat(o)), Splat(0)); }
};

// Normal at opacity 128: d = (s + d) >> 1; alpha byte 0.
struct OpNormalHalf : COperation {
  explicit OpNormalHalf(const CBlitJob&) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, 0, [](int sc, int dc) { return (sc + dc) >> 1; });
  }
  U16 Lanes(U16 s, U16 d) const { return WithAlphaLane((s + d) >> 1, Splat(0)); }
};

// Normal weighted by the source alpha: a = 0 leaves the pixel, a = 255 copies it whole, otherwise
// d = (s * a + d * (256 - a)) >> 8 with alpha byte 0.
struct OpNormalAlpha : COperation {
  static constexpr bool kAlphaShortcuts = true;
  explicit OpNormalAlpha(const CBlitJob&) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    if (a == 0) return d;
    if (a == 255) return s;
    return PerChannel(s, d, 0, [a](int sc, int dc) { return (sc * a + dc * (256 - a)) >> 8; });
  }
#if VELMORA_KERNEL_LANES > 0
  // The vector forms' step: every pixel is mixed with the weight a, which is right for a < 255
  // (a = 0 mixes to d exactly, alpha byte included); the shortcuts are then taken per pixel on the
  // packed result, once for both halves: opaque pixels take s whole, partial ones alpha byte 0.
  StepRegister Step(StepRegister s, StepRegister d) const {
    U16 sLo, sHi, dLo, dHi;
    Unpack(s, sLo, sHi);
    Unpack(d, dLo, dHi);
    const auto mixed = reinterpret_cast<Block>(
        Pack(Mix(sLo, dLo, AlphaOf(sLo)), Mix(sHi, dHi, AlphaOf(sHi))));
    const auto source = reinterpret_cast<Block>(s);
    const Block alpha = source >> 24;
    const auto opaque = reinterpret_cast<Block>(alpha == 255);
    const auto clear = reinterpret_cast<Block>(alpha == 0);
    const Block kept = mixed & (clear | 0x00FFFFFFu);
    return reinterpret_cast<StepRegister>((kept & ~opaque) | (source & opaque));
  }
#endif
};

// Normal weighted by w = ((a + 1) * o) >> 8: w = 0 leaves the pixel, otherwise as OpNormalAlpha's
// mix.
struct OpNormalAlphaOpacity : COperation {
  int o;
  explicit OpNormalAlphaOpacity(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int w = AlphaOpacityWeight(static_cast<int>(AlphaByte(s)), o);
    if (w == 0) return d;
    return PerChannel(s, d, 0, [w](int sc, int dc) { return (sc * w + dc * (256 - w)) >> 8; });
  }
  U16 Lanes(U16 s, U16 d) const {
    const U16 w = AlphaOpacityWeight(AlphaOf(s), o);
    return Mix(s, d, w) & (~kAlphaLane | Mask(w == 0));  // weight 0 mixes to d exactly
  }
};

// Sub: d = max(d - s', 0) with the weighted source s'; alpha byte kept.
template <EWeight W>
struct OpSubtract : COperation {
  int o;
  explicit OpSubtract(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    return PerChannel(s, d, AlphaByte(d), [a, this](int sc, int dc) {
      return std::max(dc - ScaledSource<W>(sc, a, o), 0);
    });
  }
  U16 Lanes(U16 s, U16 d) const {
    const U16 weighted = ScaledSource<W>(s, AlphaOf(s), o);
    return WithAlphaLane((d - weighted) & Mask(d > weighted), d);
  }
};

// Add: d = min(d + s', 255) with the weighted source s'; alpha byte kept.
template <EWeight W>
struct OpAddition : COperation {
  // a = 0 weights the source to nothing, also at any opacity: ((0 + 1) * o) >> 8 = 0.
  static constexpr bool kSkipsTransparent = W == EWeight::Alpha || W == EWeight::AlphaOpacity;
  int o;
  explicit OpAddition(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    return PerChannel(s, d, AlphaByte(d), [a, this](int sc, int dc) {
      return std::min(dc + ScaledSource<W>(sc, a, o), 255);
    });
  }
#if VELMORA_KERNEL_LANES > 0
  // The vector forms' step, on packed bytes: only the source is widened to weight it; the destination is
  // added to with saturation as it is, and the weighted source's alpha byte is 0 so d's stays.
  StepRegister Step(StepRegister s, StepRegister d) const {
    const StepRegister colourBytes = reinterpret_cast<StepRegister>(Block{} + 0x00FFFFFFu);
    if constexpr (W == EWeight::Full) {
      return AddBytesSaturated(d, s & colourBytes);
    } else if constexpr (W == EWeight::Half) {
      // s >> 1 per byte: the bit shifted in from the next byte is masked off with the alpha byte.
      const StepRegister halved = reinterpret_cast<StepRegister>(reinterpret_cast<Block>(s) >> 1);
      return AddBytesSaturated(d, halved & reinterpret_cast<StepRegister>(Block{} + 0x007F7F7Fu));
    } else {
      if constexpr (W == EWeight::Alpha) {
        // Steps wholly opaque (a sprite's inside) add the whole source; the row loop skips the
        // wholly transparent ones.
        if (AllOpaque(s)) return AddBytesSaturated(d, s & colourBytes);
      }
      return AddBytesSaturated(d, Scaled(s));
    }
  }

 private:
  // Each pixel's weight w in both 16-bit lanes of its 32 bits; Alpha's a = 255 takes the weight
  // 256, which gives s whole.
  U16 Weights(StepRegister s) const {
    if constexpr (W == EWeight::Opacity) {
      return Splat(o);
    } else {
      const U16 a = AlphaWords(s);
      if constexpr (W == EWeight::Alpha) return a - Mask(a == 255);
      if constexpr (W == EWeight::AlphaOpacity) return AlphaOpacityWeight(a, o);
    }
  }
  // Each pixel's alpha byte as the value of both 16-bit lanes of its 32 bits.
  static U16 AlphaWords(StepRegister s) {
#if VELMORA_KERNEL_LANES == 4
    const __m256i alphaBytes =
        _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3, -1,
                         7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    return reinterpret_cast<U16>(_mm256_shuffle_epi8(s, alphaBytes));
#else
    const Block a = reinterpret_cast<Block>(s) >> 24;
    return reinterpret_cast<U16>(a | (a << 16));
#endif
  }

  // (s * w) >> 8 on B, G and R without widening the step: seen as 16-bit lanes each pixel is
  // G:B and A:R. B and R are moved to the high bytes, where the high half of the product with w
  // is (s * w) >> 8; G stays in its high byte (A masked off) and its product's high half is moved
  // back to byte 1. w is at most 256, the products at most 255 * 256 * 256; the alpha byte comes
  // out 0.
  StepRegister Scaled(StepRegister s) const {
    const auto pixels = reinterpret_cast<U16>(s);
    const U16 w = Weights(s);
    const U16 blueRed = MulHigh(pixels << 8, w);
    const U16 green = MulHigh(pixels & reinterpret_cast<U16>(Block{} + 0x0000FF00u), w) << 8;
    return reinterpret_cast<StepRegister>(blueRed | green);
  }
#endif
};

// Multiply: d = (s' * d) >> 8 with the source pulled toward white; alpha byte kept.
template <EWeight W>
struct OpMultiplication : COperation {
  int o;
  explicit OpMultiplication(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    return PerChannel(s, d, AlphaByte(d), [a, this](int sc, int dc) {
      return (WhitenedSource<W>(sc, a, o) * dc) >> 8;
    });
  }
  U16 Lanes(U16 s, U16 d) const {
    return WithAlphaLane((WhitenedSource<W>(s, AlphaOf(s), o) * d) >> 8, d);
  }
};

// Screen: d = 255 - ((k * (255 - d)) >> 8); alpha byte 0, or kept when KeepAlpha.
template <EWeight W, bool KeepAlpha>
struct OpScreening : COperation {
  int o;
  explicit OpScreening(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    return PerChannel(s, d, KeepAlpha ? AlphaByte(d) : 0, [a, this](int sc, int dc) {
      return 255 - ((ScreenFactor<W>(sc, a, o) * (255 - dc)) >> 8);
    });
  }
  U16 Lanes(U16 s, U16 d) const {
    const U16 k = ScreenFactor<W>(s, AlphaOf(s), o);
    return WithAlphaLane(Splat(255) - ((k * (Splat(255) - d)) >> 8), KeepAlpha ? d : Splat(0));
  }
};

// Overlay, decided per channel by the destination; alpha byte 0.
template <EWeight W>
struct OpOverlaying : COperation {
  int o;
  explicit OpOverlaying(const CBlitJob& job) : o(job.opacity) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int a = static_cast<int>(AlphaByte(s));
    return PerChannel(s, d, 0, [a, this](int sc, int dc) {
      int m1;
      int m2;
      OverlayMultipliers<W>(sc, a, o, m1, m2);
      return OverlayChannel(m1, m2, dc);
    });
  }
  U16 Lanes(U16 s, U16 d) const {
    U16 m1;
    U16 m2;
    OverlayMultipliers<W>(s, AlphaOf(s), o, m1, m2);
    return WithAlphaLane(OverlayChannel(m1, m2, d), Splat(0));
  }
};

// Overlay with the dark multiplier m1 given as the source channel (m2 = 256 - m1); alpha byte kept.
struct OpOverlayMultipliersKeep : COperation {
  explicit OpOverlayMultipliersKeep(const CBlitJob&) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, AlphaByte(d),
                      [](int m1, int dc) { return OverlayChannel(m1, 256 - m1, dc); });
  }
  U16 Lanes(U16 s, U16 d) const { return WithAlphaLane(OverlayChannel(s, Splat(256) - s, d), d); }
};

// The bilinear Normal mixes: d = (s * w + d * (256 - w)) >> 8 on B, G, R with no shortcut; alpha
// kept.
template <EWeight W>
struct OpMixKeep : COperation {
  int o;
  explicit OpMixKeep(const CBlitJob& job) : o(job.opacity) {}
  int Weight(int a) const {
    if constexpr (W == EWeight::Opacity) return o;
    if constexpr (W == EWeight::Alpha) return a;
    if constexpr (W == EWeight::AlphaOpacity) return (a * o) >> 8;
  }
  U16 Weight(U16 a) const {
    if constexpr (W == EWeight::Opacity) return Splat(o);
    if constexpr (W == EWeight::Alpha) return a;
    if constexpr (W == EWeight::AlphaOpacity) return (a * Splat(o)) >> 8;
  }
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    const int w = Weight(static_cast<int>(AlphaByte(s)));
    return PerChannel(s, d, AlphaByte(d),
                      [w](int sc, int dc) { return (sc * w + dc * (256 - w)) >> 8; });
  }
  U16 Lanes(U16 s, U16 d) const { return WithAlphaLane(Mix(s, d, Weight(AlphaOf(s))), d); }
};

// A colour c of weight a (the opacity) over the destination:
// d = ((d * (256 - a)) >> 8) + ((c * a) >> 8); alpha kept.
struct OpBlendRect : COperation {
  int a;
  explicit OpBlendRect(const CBlitJob& job) : a(job.opacity) {
#if VELMORA_KERNEL_LANES > 0
    U16 colour;
    Unpack(reinterpret_cast<StepRegister>(Block{} + job.colour), colour, colour);
    m_kept = WithAlphaLane(Splat((256 - a) << 8), Splat(0));
    m_added = WithAlphaLane((colour * Splat(a)) >> 8, Splat(0));
#endif
  }
  uint32_t Pixel(uint32_t c, uint32_t d) const {
    return PerChannel(c, d, AlphaByte(d),
                      [this](int cc, int dc) { return ((dc * (256 - a)) >> 8) + ((cc * a) >> 8); });
  }
#if VELMORA_KERNEL_LANES > 0
  // The vector forms' step: the colour's part is the same for every pixel and made once;
  // (d * (256 - a)) >> 8 is the high half of d * ((256 - a) << 8). Both are 0 in the alpha lane,
  // and the destination's alpha byte is put back after packing. A weight of 0 (which would need a
  // factor of 65536) leaves the destination as it is.
  StepRegister Step(StepRegister, StepRegister d) const {
    if (a == 0) return d;
    U16 lo;
    U16 hi;
    Unpack(d, lo, hi);
    const StepRegister alpha = reinterpret_cast<StepRegister>(Block{} + 0xFF000000u);
    return Pack(MulHigh(lo, m_kept) + m_added, MulHigh(hi, m_kept) + m_added) | (d & alpha);
  }

 private:
  U16 m_kept;   // (256 - a) << 8 in the B, G, R lanes
  U16 m_added;  // (c * a) >> 8 in the B, G, R lanes
#endif
};

// d = (d >> 1) + (c >> 1); alpha kept.
struct OpAverageRect : COperation {
  explicit OpAverageRect(const CBlitJob&) {}
  uint32_t Pixel(uint32_t c, uint32_t d) const {
    return PerChannel(c, d, AlphaByte(d), [](int cc, int dc) { return (dc >> 1) + (cc >> 1); });
  }
  U16 Lanes(U16 c, U16 d) const { return WithAlphaLane((d >> 1) + (c >> 1), d); }
};

// d = (d * level) >> 8; alpha kept.
struct OpScaleRect : COperation {
  int level;
  explicit OpScaleRect(const CBlitJob& job) : level(job.level) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, AlphaByte(d), [this](int, int dc) { return (dc * level) >> 8; });
  }
  U16 Lanes(U16, U16 d) const { return WithAlphaLane((d * Splat(level)) >> 8, d); }
};

// d = d >> 1; alpha kept.
struct OpHalveRect : COperation {
  explicit OpHalveRect(const CBlitJob&) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, AlphaByte(d), [](int, int dc) { return dc >> 1; });
  }
  U16 Lanes(U16, U16 d) const { return WithAlphaLane(d >> 1, d); }
};

// d = d >> n; alpha kept.
struct OpShiftRect : COperation {
  int n;
  explicit OpShiftRect(const CBlitJob& job) : n(job.level) {}
  uint32_t Pixel(uint32_t s, uint32_t d) const {
    return PerChannel(s, d, AlphaByte(d), [this](int, int dc) { return dc >> n; });
  }
  U16 Lanes(U16, U16 d) const { return WithAlphaLane(d >> Splat(n), d); }
};

using OpSub = OpSubtract<EWeight::Full>;
using OpSubOpacity = OpSubtract<EWeight::Opacity>;
using OpSubHalf = OpSubtract<EWeight::Half>;
using OpSubAlpha = OpSubtract<EWeight::Alpha>;
using OpSubAlphaOpacity = OpSubtract<EWeight::AlphaOpacity>;
using OpAdd = OpAddition<EWeight::Full>;
using OpAddOpacity = OpAddition<EWeight::Opacity>;
using OpAddHalf = OpAddition<EWeight::Half>;
using OpAddAlpha = OpAddition<EWeight::Alpha>;
using OpAddAlphaOpacity = OpAddition<EWeight::AlphaOpacity>;
using OpMultiply = OpMultiplication<EWeight::Full>;
using OpMultiplyOpacity = OpMultiplication<EWeight::Opacity>;
using OpMultiplyHalf = OpMultiplication<EWeight::Half>;
using OpMultiplyAlpha = OpMultiplication<EWeight::Alpha>;
using OpMultiplyAlphaOpacity = OpMultiplication<EWeight::AlphaOpacity>;
using OpScreen = OpScreening<EWeight::Full, false>;
using OpScreenOpacity = OpScreening<EWeight::Opacity, false>;
using OpScreenHalf = OpScreening<EWeight::Half, false>;
using OpScreenAlpha = OpScreening<EWeight::Alpha, false>;
using OpScreenAlphaOpacity = OpScreening<EWeight::AlphaOpacity, false>;
using OpScreenKeep = OpScreening<EWeight::Full, true>;
using OpOverlay = OpOverlaying<EWeight::Full>;
using OpOverlayOpacity = OpOverlaying<EWeight::Opacity>;
using OpOverlayHalf = OpOverlaying<EWeight::Half>;
using OpOverlayAlpha = OpOverlaying<EWeight::Alpha>;
using OpOverlayAlphaOpacity = OpOverlaying<EWeight::AlphaOpacity>;
using OpMixOpacityKeep = OpMixKeep<EWeight::Opacity>;
using OpMixAlphaKeep = OpMixKeep<EWeight::Alpha>;
using OpMixAlphaOpacityKeep = OpMixKeep<EWeight::AlphaOpacity>;

// ---- Sources ----

// Source pixels are produced in chunks of this many pixels into a buffer on the stack.
constexpr int kChunkPixels = 256;

// Bilinear sampling, the reference: two rows and two columns mixed with 8-bit weights; at the
// sampling bounds only one row or one column is used.
inline void SampleBilinearPlain(const CBlitJob& job, int v, int u, uint32_t* out, int n) {
  const int ry = v >> 16;
  const int fy = (v >> 8) & 255;
  const bool twoRows = ry >= job.boundTop && ry < job.boundBottom;
  const uint32_t* row0 =
      job.src + static_cast<int64_t>(std::clamp(ry, job.boundTop, job.boundBottom)) * job.srcStride;
  const uint32_t* row1 = twoRows ? row0 + job.srcStride : row0;
  for (int i = 0; i < n; ++i, u += job.xStep) {
    const int rx = u >> 16;
    const int fx = (u >> 8) & 255;
    const bool twoColumns = rx >= job.boundLeft && rx < job.boundRight;
    const int x0 = std::clamp(rx, job.boundLeft, job.boundRight);
    const int x1 = twoColumns ? x0 + 1 : x0;
    uint32_t result = 0;
    for (int c = 0; c < 4; ++c) {
      const int p00 = Channel(row0[x0], c);
      const int p01 = Channel(row0[x1], c);
      const int p10 = Channel(row1[x0], c);
      const int p11 = Channel(row1[x1], c);
      int value;
      if (twoRows && twoColumns) {
        value =
            ((p00 * (256 - fx) + p01 * fx) * (256 - fy) + (p10 * (256 - fx) + p11 * fx) * fy) >> 16;
      } else if (twoColumns) {
        value = (p00 * (256 - fx) + p01 * fx) >> 8;
      } else if (twoRows) {
        value = (p00 * (256 - fy) + p10 * fy) >> 8;
      } else {
        value = p00;
      }
      result |= static_cast<uint32_t>(value) << (8 * c);
    }
    out[i] = result;
  }
}

#if VELMORA_KERNEL_LANES > 0
// Bilinear sampling in 16-bit lanes, a destination row at a time. A clamped edge repeats its
// pixel, which gives exactly the one-row and one-column mixes. The horizontal mix of a source row,
// h = p0 * (256 - fx) + p1 * fx per channel (at most 65280), depends only on that row and the
// destination column, so each source row's mixes are made once and kept while consecutive
// destination rows sample it (an enlargement reads each source row for several destination rows).
// The vertical mix (h0 * (256 - fy) + h1 * fy) >> 16 is then formed from the high and low halves
// of its 32-bit products. A pair of source rows that only one destination row samples (a
// shrink's) is mixed vertically first in the 256-bit form (MixColumnsVertically).
typedef int32_t StepInts
    __attribute__((vector_size(2 * kLanes)));  // one int per pixel of a loop step

template <size_t... I>
constexpr StepInts MakeLaneIndex(std::index_sequence<I...>) {
  return StepInts{static_cast<int32_t>(I)...};
}

inline StepInts Clamp(StepInts v, int lo, int hi) {
  const StepInts low = StepInts{} + lo;
  const StepInts high = StepInts{} + hi;
  v = v < low ? low : v;
  return v > high ? high : v;
}

template <size_t... I>
inline StepRegister Gather(const uint32_t* row, StepInts columns, std::index_sequence<I...>) {
#if VELMORA_KERNEL_LANES == 4
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(row),
                                reinterpret_cast<__m256i>(columns), 4);
#else
  return reinterpret_cast<StepRegister>(Block{row[columns[I]]...});
#endif
}

class CBilinearRows {
 public:
  static constexpr int kStepPixels = 2 * kVectorPixels;

  // The columns and weights of every whole step of the job's rows, once for all rows.
  explicit CBilinearRows(const CBlitJob& job)
      : m_job(job), m_steps(job.width / kStepPixels), m_columns(m_steps), m_mixes{} {
    constexpr auto kPixelIndex = std::make_index_sequence<kStepPixels>();
    for (int s = 0; s < m_steps; ++s) {
      const int u = PositionOf(s * kStepPixels);
      const StepInts position = MakeLaneIndex(kPixelIndex) * job.xStep + u;
#if VELMORA_KERNEL_LANES == 4
      const StepInts column = position >> 16;
      StepInts x0 = Clamp(column, job.boundLeft, job.boundRight);
      StepInts x1 = Clamp(column + 1, job.boundLeft, job.boundRight);
#else
      // Without 32-bit lane minimum and maximum the columns are cheaper one by one.
      StepInts x0;
      StepInts x1;
      for (int k = 0; k < kStepPixels; ++k) {
        const int column = (u + k * job.xStep) >> 16;
        x0[k] = std::clamp(column, job.boundLeft, job.boundRight);
        x1[k] = std::clamp(column + 1, job.boundLeft, job.boundRight);
      }
#endif
      // Each pixel's weight (byte 1 of its position) in all four of its bytes.
      StepInts weight = (position >> 8) & 255;
      weight |= weight << 8;
      weight |= weight << 16;
      CStepColumns& c = m_columns[s];
      c.base = -1;
      c.runs = 0;
      c.pairs = HalvingStart(job, u);
#if VELMORA_KERNEL_LANES == 4
      // The columns of a step lie in a window of the image's row: one run of kStepPixels pixels
      // for an enlargement, a few for a shrink. The window is read by whole loads and the columns
      // picked from them by their offsets in it. A window at the row's right end starts early
      // enough to end inside the row's memory.
      int low = x0[0];
      int high = x1[0];
      for (int k = 1; k < kStepPixels; ++k) {
        low = std::min(low, x0[k]);
        high = std::max(high, x1[k]);
      }
      const int runs = (high - low) / kStepPixels + 1;
      if (runs <= kMaxWindowRuns && runs * kStepPixels <= job.srcStride) {
        c.base = std::min(low, job.srcStride - runs * kStepPixels);
        c.runs = runs;
        x0 -= c.base;
        x1 -= c.base;
      }
#endif
      std::memcpy(&c.x0, &x0, sizeof x0);
      std::memcpy(&c.x1, &x1, sizeof x1);
      std::memcpy(&c.weight, &weight, sizeof weight);
      if (c.pairs >= 0) m_halving = true;
    }
    for (CMixedRow& mixed : m_mixes) mixed.mixes.resize(static_cast<size_t>(m_steps) * kLanes * 2);
  }

  // The job's row of samples at the 16.16 source row position v. Source rows that the next
  // destination row samples too are mixed into the kept rows; a pair that no other row samples
  // (a shrink's) is mixed and combined in one pass without being kept.
  void Sample(int v, uint32_t* out) {
    const int ry = v >> 16;
    const U16 fy = Splat((v >> 8) & 255);
    const U16 fy0 = Splat(256) - fy;
    const int row0 = std::clamp(ry, m_job.boundTop, m_job.boundBottom);
    const int row1 = std::clamp(ry + 1, m_job.boundTop, m_job.boundBottom);
    const auto nextRy = static_cast<int>((static_cast<int64_t>(v) + m_job.yStep) >> 16);
    const int next0 = std::clamp(nextRy, m_job.boundTop, m_job.boundBottom);
    const int next1 = std::clamp(nextRy + 1, m_job.boundTop, m_job.boundBottom);
    const auto sampledNext = [&](int row) { return row == next0 || row == next1; };
    // A local count: the stores to out could otherwise change m_steps for all the compiler knows.
    int steps = m_steps;
    if (!IsKept(row0) && !IsKept(row1) && !sampledNext(row0) && !sampledNext(row1)) {
      const uint32_t* pixels0 = m_job.src + static_cast<int64_t>(row0) * m_job.srcStride;
      const uint32_t* pixels1 = m_job.src + static_cast<int64_t>(row1) * m_job.srcStride;
      const bool halvingRows = ((v >> 8) & 255) == 128;
#if VELMORA_KERNEL_LANES == 4
      if (!(halvingRows && m_halving) && PrepareColumnPairs()) {
        MixColumnsVertically(pixels0, pixels1, (v >> 8) & 255);
        MixColumnPairs(out, m_job.src + static_cast<int64_t>(next0) * m_job.srcStride,
                       m_job.src + static_cast<int64_t>(next1) * m_job.srcStride);
        steps = 0;
      }
#endif
      for (int s = 0; s < steps; ++s) {
        const int pairs = m_columns[s].pairs;
        if (halvingRows && pairs >= 0) {
          const StepRegister result = AverageQuads(pixels0 + pairs, pixels1 + pairs);
          std::memcpy(out + s * kStepPixels, &result, sizeof result);
          continue;
        }
        U16 a[2];
        U16 b[2];
        MixStep(pixels0, s, a);
        MixStep(pixels1, s, b);
        const StepRegister result =
            Pack(MixVertically(a[0], b[0], fy0, fy), MixVertically(a[1], b[1], fy0, fy));
        std::memcpy(out + s * kStepPixels, &result, sizeof result);
      }
    } else {
      const uint16_t* h0 = Mixed(row0, row1);
      const uint16_t* h1 = Mixed(row1, row0);
      // The halves are named one by one: an array of them would be kept in memory.
      for (int s = 0; s < steps; ++s) {
        U16 a0, a1, b0, b1;
        std::memcpy(&a0, h0 + 2 * s * kLanes, sizeof a0);
        std::memcpy(&a1, h0 + (2 * s + 1) * kLanes, sizeof a1);
        std::memcpy(&b0, h1 + 2 * s * kLanes, sizeof b0);
        std::memcpy(&b1, h1 + (2 * s + 1) * kLanes, sizeof b1);
        const StepRegister result =
            Pack(MixVertically(a0, b0, fy0, fy), MixVertically(a1, b1, fy0, fy));
        std::memcpy(out + s * kStepPixels, &result, sizeof result);
      }
    }
    const int done = m_steps * kStepPixels;
    if (done < m_job.width)
      SampleBilinearPlain(m_job, v, PositionOf(done), out + done, m_job.width - done);
  }

 private:
  // The most runs of kStepPixels pixels a step's window may span: a shrink to about a quarter.
  // Smaller shrinks gather their columns.
  static constexpr int kMaxWindowRuns = 4;
  // How far ahead of a window its row is asked into the cache.
  static constexpr int kPrefetchPixels = 128;

#if VELMORA_KERNEL_LANES == 4
  // The window's pixels at offsets i0 and i1 (each below runs * kStepPixels): every run is loaded
  // once, its pixels picked by the offsets' low bits, and kept for the offsets that reach it.
  static void PickFromWindow(const uint32_t* window, int runs, __m256i i0, __m256i i1,
                             StepRegister& left, StepRegister& right) {
    StepRegister run;
    std::memcpy(&run, window, sizeof run);
    left = _mm256_permutevar8x32_epi32(run, i0);
    right = _mm256_permutevar8x32_epi32(run, i1);
    for (int r = 1; r < runs; ++r) {
      std::memcpy(&run, window + r * kStepPixels, sizeof run);
      const __m256i before = _mm256_set1_epi32(r * kStepPixels - 1);
      left = _mm256_blendv_epi8(left, _mm256_permutevar8x32_epi32(run, i0),
                                _mm256_cmpgt_epi32(i0, before));
      right = _mm256_blendv_epi8(right, _mm256_permutevar8x32_epi32(run, i1),
                                 _mm256_cmpgt_epi32(i1, before));
    }
  }
#endif

  // Kept in memory as plain arrays (lane vectors may be more aligned than an allocation is).
  struct CStepColumns {
    // The first pixel of the window x0 and x1 count from, or -1: they are columns.
    int32_t base;
    int32_t runs;  // runs of kStepPixels pixels in the window
    // The step's first source column when its pixels average pairs of neighbouring columns
    // with equal weights (HalvingStart), else -1.
    int32_t pairs;
    int32_t x0[kStepPixels];
    int32_t x1[kStepPixels];
    uint32_t weight[kStepPixels];
  };
  // One source row's horizontal mixes: two lane vectors a step (the halves Unpack makes).
  struct CMixedRow {
    int row = -1;
    std::vector<uint16_t> mixes;
  };

  // For the step whose first pixel samples the 16.16 column position u: the source column of
  // its first pixel when each of its pixels k mixes columns first + 2k and first + 2k + 1 with
  // equal weights, all inside the sampling bounds (a shrink to exactly half, sampled at the
  // pixels' centres); else -1.
  static int HalvingStart(const CBlitJob& job, int u) {
    const int first = u >> 16;
    for (int k = 0; k < kStepPixels; ++k) {
      const int64_t position = u + int64_t{k} * job.xStep;
      if (((position >> 8) & 255) != 128 || (position >> 16) != first + 2 * k) return -1;
    }
    const bool inside = first >= job.boundLeft && first + 2 * kStepPixels - 1 <= job.boundRight;
    return inside ? first : -1;
  }

  // Sums of neighbouring pixels, as Unpack splits a step: lo holds pixels 0 and 1 of each
  // 128-bit half, hi pixels 2 and 3; the result holds pixel 0 + 1 and 2 + 3 of each half.
  static U16 PairSums(U16 lo, U16 hi) {
#if VELMORA_KERNEL_LANES == 4
    const auto a = reinterpret_cast<__m256i>(lo);
    const auto b = reinterpret_cast<__m256i>(hi);
    return reinterpret_cast<U16>(_mm256_unpacklo_epi64(a, b)) +
           reinterpret_cast<U16>(_mm256_unpackhi_epi64(a, b));
#else
    const auto a = reinterpret_cast<__m128i>(lo);
    const auto b = reinterpret_cast<__m128i>(hi);
    return reinterpret_cast<U16>(_mm_unpacklo_epi64(a, b)) +
           reinterpret_cast<U16>(_mm_unpackhi_epi64(a, b));
#endif
  }

  // A halving step (HalvingStart) of two rows sampled with equal weights, from the step's first
  // source column in each: every byte is the mix ((p00 + p01) * 128 * 128 + (p10 + p11) * 128 *
  // 128) >> 16, which is the sum of the four source bytes divided by four, rounded down.
  static StepRegister AverageQuads(const uint32_t* top, const uint32_t* bottom) {
    // The registers are named one by one: arrays of them would be kept in memory.
    StepRegister topLeft, topRight, bottomLeft, bottomRight;
    std::memcpy(&topLeft, top, sizeof topLeft);
    std::memcpy(&topRight, top + kStepPixels, sizeof topRight);
    std::memcpy(&bottomLeft, bottom, sizeof bottomLeft);
    std::memcpy(&bottomRight, bottom + kStepPixels, sizeof bottomRight);
    U16 tlLo, tlHi, trLo, trHi, blLo, blHi, brLo, brHi;
    Unpack(topLeft, tlLo, tlHi);
    Unpack(topRight, trLo, trHi);
    Unpack(bottomLeft, blLo, blHi);
    Unpack(bottomRight, brLo, brHi);
    const U16 left = PairSums(tlLo + blLo, tlHi + blHi) >> 2;
    const U16 right = PairSums(trLo + brLo, trHi + brHi) >> 2;
    const StepRegister packed = Pack(left, right);
#if VELMORA_KERNEL_LANES == 4
    // Packing keeps 128-bit halves apart: the pairs of pixels come as 0-1, 4-5, 2-3, 6-7.
    return _mm256_permute4x64_epi64(packed, 0xD8);
#else
    return packed;
#endif
  }

  // The absolute 16.16 source column position of the row's pixel i.
  int PositionOf(int i) const {
    return static_cast<int>(m_job.xStart + static_cast<int64_t>(i) * m_job.xStep);
  }

  // (a * fy0 + b * fy) >> 16 for horizontal mixes a and b and fy0 + fy = 256: the high halves of
  // the products, plus one when the low halves carry.
  static U16 MixVertically(U16 a, U16 b, U16 fy0, U16 fy) {
    const U16 low0 = a * fy0;
    const U16 lowSum = low0 + b * fy;
    return MulHigh(a, fy0) + MulHigh(b, fy) - Mask(lowSum < low0);
  }

  bool IsKept(int row) const { return m_mixes[0].row == row || m_mixes[1].row == row; }

  // The horizontal mixes of step s of the source row at pixels, as the halves Unpack makes.
  void MixStep(const uint32_t* pixels, int s, U16 (&mixed)[2]) const {
    constexpr auto kPixelIndex = std::make_index_sequence<kStepPixels>();
    const CStepColumns& c = m_columns[s];
    StepInts x0;
    StepInts x1;
    StepRegister weight;
    std::memcpy(&x0, c.x0, sizeof x0);
    std::memcpy(&x1, c.x1, sizeof x1);
    std::memcpy(&weight, c.weight, sizeof weight);
    StepRegister left;
    StepRegister right;
#if VELMORA_KERNEL_LANES == 4
    if (c.base >= 0) {
      _mm_prefetch(reinterpret_cast<const char*>(pixels + c.base + kPrefetchPixels), _MM_HINT_T0);
      PickFromWindow(pixels + c.base, c.runs, reinterpret_cast<__m256i>(x0),
                     reinterpret_cast<__m256i>(x1), left, right);
    } else
#endif
    {
      left = Gather(pixels, x0, kPixelIndex);
      right = Gather(pixels, x1, kPixelIndex);
    }
    U16 p0[2], p1[2], fx[2];
    Unpack(left, p0[0], p0[1]);
    Unpack(right, p1[0], p1[1]);
    Unpack(weight, fx[0], fx[1]);
    for (int half = 0; half < 2; ++half) mixed[half] = Weighted(p0[half], p1[half], fx[half]);
  }

  // The horizontal mixes of source row `row`, made unless kept; the row `keep` stays kept.
  const uint16_t* Mixed(int row, int keep) {
    for (const CMixedRow& mixed : m_mixes)
      if (mixed.row == row) return mixed.mixes.data();
    CMixedRow& target = m_mixes[0].row == keep ? m_mixes[1] : m_mixes[0];
    target.row = row;
    const uint32_t* pixels = m_job.src + static_cast<int64_t>(row) * m_job.srcStride;
    uint16_t* h = target.mixes.data();
    for (int s = 0, steps = m_steps; s < steps; ++s) {
      U16 mixed[2];
      MixStep(pixels, s, mixed);
      std::memcpy(h + 2 * s * kLanes, &mixed[0], sizeof mixed[0]);
      std::memcpy(h + (2 * s + 1) * kLanes, &mixed[1], sizeof mixed[1]);
    }
    return target.mixes.data();
  }

#if VELMORA_KERNEL_LANES == 4
  // A shrink's row sampled vertically first: the two source rows are mixed once per source column
  // into m_pairMixes (v = p0 * (256 - fy) + p1 * fy per channel, less 32768 so that it fits a
  // signed 16-bit lane), then each destination pixel reads the mixes of its two columns with one
  // 128-bit load and weighs them with one multiply-add: (v0 * (256 - fx) + v1 * fx) >> 16 is the
  // same sum of four products as the horizontal-first mix. A clamped edge weighs its one column
  // by 256 and the next by 0.

  // Sets up the columns and weights of every whole step, once for all rows; false when the steps'
  // columns span more than kMaxPairColumnsPerPixel source columns a pixel (a column mixed that no
  // pixel reads costs as much as one that is read).
  bool PrepareColumnPairs() {
    if (m_pairState != 0) return m_pairState > 0;
    m_pairState = -1;
    const int pixels = m_steps * kStepPixels;
    if (pixels == 0) return false;
    std::vector<int> starts(static_cast<size_t>(pixels));
    int first = m_job.boundRight;
    int last = m_job.boundLeft;
    m_pairWeights.assign(static_cast<size_t>(pixels) * 8, 0);
    for (int i = 0; i < pixels; ++i) {
      const int u = PositionOf(i);
      const int rx = u >> 16;
      const int fx = (u >> 8) & 255;
      const bool twoColumns = rx >= m_job.boundLeft && rx < m_job.boundRight;
      starts[i] = std::clamp(rx, m_job.boundLeft, m_job.boundRight);
      first = std::min(first, starts[i]);
      last = std::max(last, starts[i]);
      // Slot j of a step holds pixels j and j + 4, one in each 128-bit half.
      const int step = i / kStepPixels;
      const int k = i % kStepPixels;
      int16_t* w =
          &m_pairWeights[static_cast<size_t>(step * kStepPixels + (k % 4) * 2 + k / 4) * 8];
      for (int c = 0; c < 4; ++c) {
        w[2 * c] = static_cast<int16_t>(twoColumns ? 256 - fx : 256);
        w[2 * c + 1] = static_cast<int16_t>(twoColumns ? fx : 0);
      }
    }
    const int64_t span = int64_t{last} + 2 - first;
    if (span > int64_t{kMaxPairColumnsPerPixel} * pixels) return false;
    m_pairFirst = first;
    // The column after the last start is mixed where the bounds hold it; beyond them it is read
    // with weight 0 and holds whatever the buffer held.
    m_pairColumns = std::min(last + 1, m_job.boundRight) - first + 1;
    m_pairMixes.assign(static_cast<size_t>(span) * 4, 0);
    m_pairOffsets.resize(static_cast<size_t>(pixels));
    for (int i = 0; i < pixels; ++i)
      m_pairOffsets[i] = (starts[i] - first) * static_cast<int>(4 * sizeof(uint16_t));
    m_pairState = 1;
    return true;
  }

  // m_pairMixes from the source rows top and bottom with the vertical weight fy.
  void MixColumnsVertically(const uint32_t* top, const uint32_t* bottom, int fy) {
    top += m_pairFirst;
    bottom += m_pairFirst;
    uint16_t* mixes = m_pairMixes.data();
    const int n = m_pairColumns;
    const U16 weight = Splat(fy);
    // Four columns a vector: each byte widened to a lane in place.
    const auto mixFour = [&](int i) {
      U16 a, b;
      const __m256i p0 =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i)));
      const __m256i p1 =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i)));
      std::memcpy(&a, &p0, sizeof a);
      std::memcpy(&b, &p1, sizeof b);
      const U16 mixed = Weighted(a, b, weight) + Splat(0x8000);
      std::memcpy(mixes + 4 * i, &mixed, sizeof mixed);
    };
    if (n >= 4) {
      int i = 0;
      for (; i + 4 <= n; i += 4) mixFour(i);
      // The last four columns again, overlapping: the same values are written twice.
      if (i < n) mixFour(n - 4);
      return;
    }
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) {
        const int p0 = Channel(top[i], c);
        const int p1 = Channel(bottom[i], c);
        mixes[4 * i + c] = static_cast<uint16_t>(p0 * (256 - fy) + p1 * fy - 32768);
      }
  }

  // The row's whole steps from m_pairMixes. Meanwhile the columns of the source rows nextTop and
  // nextBottom (the next destination row's) are asked into the cache: the vertical mix of a shrink
  // reads rows that are not in the cache yet, and this pass reads only the mixes.
  void MixColumnPairs(uint32_t* out, const uint32_t* nextTop, const uint32_t* nextBottom) const {
    const auto* mixes = reinterpret_cast<const uint8_t*>(m_pairMixes.data());
    const auto* fetchTop = reinterpret_cast<const char*>(nextTop + m_pairFirst);
    const auto* fetchBottom = reinterpret_cast<const char*>(nextBottom + m_pairFirst);
    const int64_t fetchBytes = int64_t{m_pairColumns} * 4;
    const int64_t fetchPerStep = fetchBytes / m_steps + 64;
    int64_t fetched = 0;
    // Each channel's two column mixes side by side, for the multiply-add.
    const __m256i interleave =
        _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                         11, 4, 5, 12, 13, 6, 7, 14, 15);
    for (int s = 0, steps = m_steps; s < steps; ++s) {
      const int32_t* offsets = &m_pairOffsets[static_cast<size_t>(s) * kStepPixels];
      const int16_t* weights = &m_pairWeights[static_cast<size_t>(s) * kStepPixels * 8];
      // Pixels j and j + 4: (v0 * w0 + v1 * w1 - 32768 * 256) >> 16 per channel, in 32-bit lanes.
      const auto slot = [&](int j) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixes + offsets[j]));
        const __m128i high =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixes + offsets[j + 4]));
        const __m256i pairs = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), interleave);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 16 * j));
        return _mm256_srai_epi32(_mm256_madd_epi16(pairs, w), 16);
      };
      const __m256i s0 = slot(0);
      const __m256i s1 = slot(1);
      const __m256i s2 = slot(2);
      const __m256i s3 = slot(3);
      // Each value is the sample less 128, -128..127: packed with signed saturation, which keeps
      // it, then moved back by flipping the top bit. The packs keep 128-bit halves apart, which
      // puts pixels 0-3 in the low half and 4-7 in the high one.
      const __m256i bytes =
          _mm256_packs_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
      const __m256i result = _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
      std::memcpy(out + s * kStepPixels, &result, sizeof result);
      for (const int64_t until = std::min(fetchBytes, (s + 1) * fetchPerStep); fetched < until;
           fetched += 64) {
        _mm_prefetch(fetchTop + fetched, _MM_HINT_T0);
        _mm_prefetch(fetchBottom + fetched, _MM_HINT_T0);
      }
    }
  }

  // Shrinks that read more source columns a pixel than this are sampled horizontally first.
  static constexpr int kMaxPairColumnsPerPixel = 4;
  int m_pairState = 0;                 // 0: not set up yet; 1: set up; -1: not used
  int m_pairFirst = 0;                 // the source column of m_pairMixes' first entry
  int m_pairColumns = 0;               // the columns mixed into m_pairMixes
  std::vector<uint16_t> m_pairMixes;   // four lanes a column
  std::vector<int32_t> m_pairOffsets;  // each pixel's first column's byte offset in m_pairMixes
  std::vector<int16_t> m_pairWeights;  // each step's four slots: 16 weights (w0, w1) each
#endif

  const CBlitJob& m_job;
  int m_steps;
  std::vector<CStepColumns> m_columns;
  CMixedRow m_mixes[2];
  bool m_halving = false;  // some step averages pairs of columns (HalvingStart)
};
#endif

// ---- Rows ----

#if VELMORA_KERNEL_LANES > 0
// One loop step: the destination pixels at d combined with the unpacked source pixels.
// An operation with a Step of its own works on the packed bytes; the others on both sides'
// 16-bit lanes.
template <class Op>
inline void ApplyStep(const Op& op, StepRegister source, uint32_t* d) {
  StepRegister target;
  std::memcpy(&target, d, sizeof target);
  StepRegister result;
  if constexpr (requires { op.Step(source, target); }) {
    result = op.Step(source, target);
  } else {
    U16 sLo, sHi, dLo, dHi;
    Unpack(source, sLo, sHi);
    Unpack(target, dLo, dHi);
    result = Pack(op.Lanes(sLo, dLo), op.Lanes(sHi, dHi));
  }
  std::memcpy(d, &result, sizeof result);
}
#endif

// A row whose every source pixel is colour: the source is unpacked once.
template <class Op>
inline void ApplyConstantRow(const Op& op, uint32_t colour, uint32_t* d, int n) {
  int i = 0;
#if VELMORA_KERNEL_LANES > 0
  const auto source = reinterpret_cast<StepRegister>(Block{} + colour);
  for (; i + 2 * kVectorPixels <= n; i += 2 * kVectorPixels) ApplyStep(op, source, d + i);
#endif
  for (; i < n; ++i) d[i] = op.Pixel(colour, d[i]);
}

// Always inlined: the straight loops call it for rows of a few steps (a small sprite's), where a
// call and its constant set-up per row would cost as much as the row.
template <class Op>
inline __attribute__((always_inline)) void ApplyRow(const Op& op, const uint32_t* s, uint32_t* d,
                                                    int n) {
  if constexpr (Op::kCopy) {
    std::memmove(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
  } else {
    int i = 0;
#if VELMORA_KERNEL_LANES > 0
    constexpr int kStep = 2 * kVectorPixels;
    for (; i + kStep <= n; i += kStep) {
      StepRegister source;
      std::memcpy(&source, s + i, sizeof source);
      if constexpr (Op::kAlphaShortcuts || Op::kSkipsTransparent) {
        // Transparent first: a sprite's steps are most often its clear surroundings.
        if (AllTransparent(source)) continue;
      }
      if constexpr (Op::kAlphaShortcuts) {
        if (AllOpaque(source)) {
          std::memcpy(d + i, &source, sizeof source);
          continue;
        }
      }
      ApplyStep(op, source, d + i);
    }
#endif
    for (; i < n; ++i) d[i] = op.Pixel(s[i], d[i]);
  }
}

#if VELMORA_KERNEL_LANES > 0 && defined(__x86_64__)
// From this many pixels on, a run is filled by the processor's string store: a run this long
// (a quarter of a megabyte and more) is mostly out of the nearer caches, and the string store
// writes whole cache lines without first reading them in, where vector stores fetch every line
// they write. Shorter runs, more often in cache, are faster with vector stores.
constexpr int64_t kStringFillPixels = 65536;
#endif

// Every pixel of the run becomes colour. The vector forms store whole steps: the first one at d,
// then steps at the aligned addresses that follow, four at a time, and the last one ending at the
// run's end; the first and last overlap their neighbours, so a run of at least one step writes no
// pixel alone.
inline void FillRow(uint32_t* d, int64_t n, uint32_t colour) {
#if VELMORA_KERNEL_LANES > 0
#if defined(__x86_64__)
  if (n >= kStringFillPixels) {
    auto count = static_cast<uint64_t>(n);
    asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(colour) : "memory");
    return;
  }
#endif
  constexpr int kStep = 2 * kVectorPixels;
  if (n >= kStep) {
    const Block block = Block{} + colour;
    // Pixels from d to the next aligned address (pixel rows are 4-byte aligned).
    const int skew = static_cast<int>(reinterpret_cast<uintptr_t>(d) % sizeof block) / 4;
    int64_t i = skew == 0 ? 0 : kStep - skew;
    std::memcpy(d, &block, sizeof block);
    for (; i + 4 * kStep <= n; i += 4 * kStep) {
      std::memcpy(d + i, &block, sizeof block);
      std::memcpy(d + i + kStep, &block, sizeof block);
      std::memcpy(d + i + 2 * kStep, &block, sizeof block);
      std::memcpy(d + i + 3 * kStep, &block, sizeof block);
    }
    for (; i + kStep <= n; i += kStep) std::memcpy(d + i, &block, sizeof block);
    std::memcpy(d + n - kStep, &block, sizeof block);
    return;
  }
#endif
  for (int64_t i = 0; i < n; ++i) d[i] = colour;
}

// Nearest sampling of n pixels of one source row; the column and its accumulator carry over.
inline __attribute__((always_inline)) void GatherNearest(const CBlitJob& job, const uint32_t* row,
                                                         int& column, int& fraction, uint32_t* out,
                                                         int n) {
#if VELMORA_KERNEL_LANES > 0
  // Enlarged or 1:1 runs whose reads are one pixel (a stretched line) or n neighbouring pixels
  // inside the bounds are a fill or a copy. Pixel i reads column + (fraction + i x xStep) >> 16,
  // the column of the last pixel `last`.
  if (n > 0 && fraction >= 0 && fraction < 0x10000 && job.xStep >= 0 && job.xStep <= 0x10000) {
    const int64_t total = fraction + int64_t{job.xStep} * n;
    const int last = column + static_cast<int>((total - job.xStep) >> 16);
    const int from = std::clamp(column, job.boundLeft, job.boundRight);
    bool done = false;
    if (from == std::clamp(last, job.boundLeft, job.boundRight)) {
      FillRow(out, n, row[from]);
      done = true;
    } else if (last - column == n - 1 && column >= job.boundLeft && last <= job.boundRight) {
      // Each step advances the column by at most one: n - 1 over n - 1 steps is one each.
      std::memcpy(out, row + column, static_cast<size_t>(n) * sizeof(uint32_t));
      done = true;
    }
    if (done) {
      column += static_cast<int>(total >> 16);
      fraction = static_cast<int>(total & 0xFFFF);
      return;
    }
  }
#endif
  // A run whose first and last reads lie inside the bounds reads inside them throughout (the
  // columns move one way): each read is its own position, with no clamp and no carried column.
  if (n > 0 && fraction >= 0 && fraction < 0x10000) {
    const int64_t start = (int64_t{column} << 16) + fraction;
    const int64_t total = start + int64_t{job.xStep} * n;
    const int64_t lastRead = (total - job.xStep) >> 16;
    if (column >= job.boundLeft && column <= job.boundRight && lastRead >= job.boundLeft &&
        lastRead <= job.boundRight) {
      const int64_t step = job.xStep;
      int64_t position = start;
      for (int i = 0; i < n; ++i) {
        out[i] = row[position >> 16];
        position += step;
      }
      column = static_cast<int>(total >> 16);
      fraction = static_cast<int>(total & 0xFFFF);
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    out[i] = row[std::clamp(column, job.boundLeft, job.boundRight)];
    fraction += job.xStep;
    column += fraction >> 16;
    fraction &= 0xFFFF;
  }
}

template <class Op>
void RunJob(const CBlitJob& job, const Op& op) {
  // Straight rows, the most common and often short, run in a loop of their own. The job's fields
  // are read into locals once: the compiler cannot tell that the rows' stores leave the job alone,
  // and would read them again for every row.
  if (job.kind == ESourceKind::Straight) {
    const uint32_t* s = job.src;
    uint32_t* d = job.dst;
    const int64_t srcStride = job.srcStride;
    const int64_t dstStride = job.dstStride;
    const int width = job.width;
    for (int r = job.height; r > 0; --r, s += srcStride, d += dstStride) ApplyRow(op, s, d, width);
    return;
  }
  // Constant rows (fills and rectangle operations, often one short span of a region each) need
  // none of the sampling set-up below. A fill whose rows touch (full-width rows of the surface)
  // is one run.
  if (job.kind == ESourceKind::Constant) {
    uint32_t* d = job.dst;
    const int64_t dstStride = job.dstStride;
    const int width = job.width;
    if constexpr (Op::kCopy) {
      if (dstStride == width) {
        FillRow(d, int64_t{width} * job.height, job.colour);
        return;
      }
      for (int r = job.height; r > 0; --r, d += dstStride) FillRow(d, width, job.colour);
    } else {
      for (int r = job.height; r > 0; --r, d += dstStride)
        ApplyConstantRow(op, job.colour, d, width);
    }
    return;
  }
  uint32_t buffer[kChunkPixels];
#if VELMORA_KERNEL_LANES > 0
  // Bilinear sampling keeps source rows' mixes from one destination row to the next, and makes a
  // whole row of samples at a time.
  std::optional<CBilinearRows> bilinear;
  std::vector<uint32_t> samples;
  if (job.kind == ESourceKind::Bilinear && job.height > 0) {
    bilinear.emplace(job);
    if constexpr (!Op::kCopy) samples.resize(static_cast<size_t>(job.width));
  }
#endif
  for (int r = 0; r < job.height; ++r) {
    uint32_t* d = job.dst + static_cast<int64_t>(r) * job.dstStride;
    const int y = static_cast<int>(
        (static_cast<int64_t>(job.yStart) + static_cast<int64_t>(r) * job.yStep) >> 16);
    switch (job.kind) {
      case ESourceKind::Straight:
      case ESourceKind::Constant: break;  // done above
      case ESourceKind::Nearest: {
        const uint32_t* row =
            job.src +
            static_cast<int64_t>(std::clamp(y, job.boundTop, job.boundBottom)) * job.srcStride;
        int column = job.srcLeft;
        int fraction = job.xStart;
        for (int x = 0; x < job.width; x += kChunkPixels) {
          const int n = std::min(kChunkPixels, job.width - x);
          if constexpr (Op::kCopy) {
            GatherNearest(job, row, column, fraction, d + x, n);
          } else {
            GatherNearest(job, row, column, fraction, buffer, n);
            ApplyRow(op, buffer, d + x, n);
          }
        }
        break;
      }
      case ESourceKind::Bilinear: {
        const int v = static_cast<int>(static_cast<int64_t>(job.yStart) +
                                       static_cast<int64_t>(r) * job.yStep);
#if VELMORA_KERNEL_LANES > 0
        if constexpr (Op::kCopy) {
          bilinear->Sample(v, d);
        } else {
          bilinear->Sample(v, samples.data());
          ApplyRow(op, samples.data(), d, job.width);
        }
#else
        for (int x = 0; x < job.width; x += kChunkPixels) {
          const int n = std::min(kChunkPixels, job.width - x);
          const int u = static_cast<int>(job.xStart + static_cast<int64_t>(x) * job.xStep);
          if constexpr (Op::kCopy) {
            SampleBilinearPlain(job, v, u, d + x, n);
          } else {
            SampleBilinearPlain(job, v, u, buffer, n);
            ApplyRow(op, buffer, d + x, n);
          }
        }
#endif
        break;
      }
    }
  }
}

}  // namespace

#define VELMORA_DEFINE_KERNEL_LOOP(Name) \
  void Name(const CBlitJob& job) { RunJob(job, Op##Name(job)); }
VELMORA_KERNEL_OPERATIONS(VELMORA_DEFINE_KERNEL_LOOP)
#undef VELMORA_DEFINE_KERNEL_LOOP
