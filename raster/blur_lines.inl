// The blur's line walkers in a vector form: kLanes lines side by side, one line per lane, with
// the plain form's sums and its words. Internal to the blur files: included once per form, inside
// that form's namespace, with VELMORA_BLUR_LANES set to 4 or 8; <algorithm>, <cstdint>, <cstring>,
// <immintrin.h> for the 256-bit form, and raster/blur_lines.h come first.
//
// Lane vectors live in registers; in memory they are pixels, read and written with memcpy.

namespace {

#define VELMORA_INLINE inline __attribute__((always_inline))

constexpr int kLanes = VELMORA_BLUR_LANES;
// The widest box window whose averages come from a table of multipliers.
constexpr int kLargestTableTaps = kLargestBoxMultiplierCount + 1;

typedef std::int32_t Ints __attribute__((vector_size(4 * kLanes)));
typedef std::uint32_t Words __attribute__((vector_size(4 * kLanes)));
typedef float Floats __attribute__((vector_size(4 * kLanes)));

VELMORA_INLINE Ints Signed(Words w) { return reinterpret_cast<Ints&>(w); }
VELMORA_INLINE Words Unsigned(Ints i) { return reinterpret_cast<Words&>(i); }

VELMORA_INLINE Words Load(const std::uint32_t* p) {
  Words w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
VELMORA_INLINE void Save(std::uint32_t* p, Words w) { std::memcpy(p, &w, sizeof w); }

// Turns kLanes vectors of kLanes words (rows) into their columns, in place.
VELMORA_INLINE void Transpose(Words (&v)[kLanes]) {
#if VELMORA_BLUR_LANES == 8
  Words a[8];
  Words b[8];
  for (int i = 0; i < 8; i += 2) {
    a[i] = __builtin_shufflevector(v[i], v[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    a[i + 1] = __builtin_shufflevector(v[i], v[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    b[i] = __builtin_shufflevector(a[i], a[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    b[i + 1] = __builtin_shufflevector(a[i], a[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    b[i + 2] = __builtin_shufflevector(a[i + 1], a[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    b[i + 3] = __builtin_shufflevector(a[i + 1], a[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int i = 0; i < 4; ++i) {
    v[i] = __builtin_shufflevector(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    v[i + 4] = __builtin_shufflevector(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
#else
  const Words t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
  const Words t1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
  const Words t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
  const Words t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
  v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  v[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  v[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
#endif
}

// The five counted values of kLanes words.
struct CValues {
  Ints b, g, r, a, w;

  VELMORA_INLINE CValues& operator+=(const CValues& v) {
    b += v.b, g += v.g, r += v.r, a += v.a, w += v.w;
    return *this;
  }
  VELMORA_INLINE CValues& operator-=(const CValues& v) {
    b -= v.b, g -= v.g, r -= v.r, a -= v.a, w -= v.w;
    return *this;
  }
  VELMORA_INLINE CValues operator*(std::int32_t k) const {
    return {b * k, g * k, r * k, a * k, w * k};
  }
};

VELMORA_INLINE Words Join(Ints b, Ints g, Ints r, Ints a) {
  return Unsigned((b & 0xFF) | (g & 0xFF) << 8 | (r & 0xFF) << 16 | (a & 0xFF) << 24);
}

// n / c lane by lane (exact: 0 <= n < 2^24, c > 0).
VELMORA_INLINE Ints Quotient(Ints n, Floats c) {
  return __builtin_convertvector(__builtin_convertvector(n, Floats) / c, Ints);
}
// A counted weight as a divisor; a window without counted pixels has only zero sums.
VELMORA_INLINE Floats Divisor(Ints w) {
  return __builtin_convertvector(w > 0 ? w : Ints{} + 1, Floats);
}

// The plain form's box word: (sum x f) >> 16, except B, G and R of windows with uncounted pixels,
// which are the counted pixels' average.
VELMORA_INLINE Ints BoxChannel(Ints sum, Ints full, std::int32_t f, Floats c) {
  return (((sum * f) >> 16) & full) | (Quotient(sum, c) & ~full);
}
VELMORA_INLINE Words BoxWord(const CValues& s, int taps, std::int32_t f) {
  const Ints full = s.w == taps;
  const Floats c = Divisor(s.w);
  return Join(BoxChannel(s.b, full, f, c), BoxChannel(s.g, full, f, c), BoxChannel(s.r, full, f, c),
              (s.a * f) >> 16);
}

// The same by one multiplication per channel, for windows of at most kLargestTableTaps pixels:
// (sum x multiplier[count]) >> 24 with multiplier[taps] = f x 256, which gives (sum x f) >> 16,
// and multiplier[c] = BoxAverageMultiplier (c) below, which gives sum / c. Every product stays
// below 2^32. Each lane's multiplier is table[count] (looked up by Multipliers).
VELMORA_INLINE Words Multipliers(const std::uint32_t* table, Ints count) {
#if VELMORA_BLUR_LANES == 8
  return reinterpret_cast<Words>(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table),
                                                        reinterpret_cast<__m256i>(count), 4));
#else
  Words m;
  for (int l = 0; l < kLanes; ++l) m[l] = table[count[l]];
  return m;
#endif
}
VELMORA_INLINE Words BoxWordByMultipliers(const CValues& s, Words m,
                                          std::uint32_t alphaMultiplier) {
  return Join(Signed((Unsigned(s.b) * m) >> 24), Signed((Unsigned(s.g) * m) >> 24),
              Signed((Unsigned(s.r) * m) >> 24), Signed((Unsigned(s.a) * alphaMultiplier) >> 24));
}

// The plain form's weighted word: the averages of B, G and R over the counted weight, A over the
// total.
VELMORA_INLINE Words WeightedWord(const CValues& s, Floats total) {
  const Floats c = Divisor(s.w);
  return Join(Quotient(s.b, c), Quotient(s.g, c), Quotient(s.r, c), Quotient(s.a, total));
}

// AdjustBlurRead on the words of kLanes lines.
VELMORA_INLINE Words AdjustRead(Words word, bool outside, bool grow, bool hasAlpha) {
  const CBlurReadMasks masks = BlurReadMasks(outside, grow, hasAlpha);
  return (word & masks.keep) | masks.set;
}

// Running sums kept in memory between steps, as ints.
VELMORA_INLINE CValues LoadSums(const std::int32_t* at) {
  CValues v;
  std::memcpy(&v.b, at, sizeof v.b);
  std::memcpy(&v.g, at + kLanes, sizeof v.g);
  std::memcpy(&v.r, at + 2 * kLanes, sizeof v.r);
  std::memcpy(&v.a, at + 3 * kLanes, sizeof v.a);
  std::memcpy(&v.w, at + 4 * kLanes, sizeof v.w);
  return v;
}
VELMORA_INLINE void SaveSums(std::int32_t* at, const CValues& v) {
  std::memcpy(at, &v.b, sizeof v.b);
  std::memcpy(at + kLanes, &v.g, sizeof v.g);
  std::memcpy(at + 2 * kLanes, &v.r, sizeof v.r);
  std::memcpy(at + 3 * kLanes, &v.a, sizeof v.a);
  std::memcpy(at + 4 * kLanes, &v.w, sizeof v.w);
}
constexpr int kSumInts = 5 * kLanes;

// The counted values of kLanes words read at one extended position.
VELMORA_INLINE CValues Counted(Words word, bool hasAlpha) {
  const Ints keep = hasAlpha ? Signed(word >> 24) != 0 : Ints{} - 1;
  return {Signed(word & 0xFF) & keep, Signed((word >> 8) & 0xFF) & keep,
          Signed((word >> 16) & 0xFF) & keep, Signed(word >> 24) & keep, keep & 1};
}

// The window walks, for a Source of lines in groups of kLanes: Values (i, g) gives the counted
// values of group g at extended position i (0 .. count + 2r + 1), Put (j, g, word) takes output j
// of group g, Finish ends the pass. A source with kPositionsOuter (columns) has its outputs go
// out a few positions (rows) at a time for all groups, each group's running sums kept in sums
// between them; otherwise (rows) group by group.
constexpr int kPositionsPerVisit = 16;

template <int kSets, class Source, class Start, class Step>
VELMORA_INLINE void Drive(const CBlurPass& pass, Source& source, std::int32_t* sums, Start start,
                          Step step) {
  const int groups = source.Groups();
  CValues s[kSets] = {};
  if (!Source::kPositionsOuter) {
    for (int g = 0; g < groups; ++g) {
      start(g, s);
      for (int j = 0; j < pass.count; ++j) step(j, g, s);
    }
  } else {
    for (int g = 0; g < groups; ++g) {
      start(g, s);
      for (int k = 0; k < kSets; ++k) SaveSums(sums + (g * kSets + k) * kSumInts, s[k]);
    }
    for (int first = 0; first < pass.count; first += kPositionsPerVisit) {
      const int end = std::min(first + kPositionsPerVisit, pass.count);
      for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < kSets; ++k) s[k] = LoadSums(sums + (g * kSets + k) * kSumInts);
        for (int j = first; j < end; ++j) step(j, g, s);
        for (int k = 0; k < kSets; ++k) SaveSums(sums + (g * kSets + k) * kSumInts, s[k]);
      }
    }
  }
  source.Finish();
}

template <class Source, class Word>
VELMORA_INLINE void WalkBoxBy(const CBlurPass& pass, Source& source, std::int32_t* sums,
                              Word word) {
  const int taps = 2 * pass.radius + 1;
  Drive<1>(
      pass, source, sums,
      [&](int g, CValues* s) {
        s[0] = CValues{};
        for (int i = 0; i < taps; ++i) s[0] += source.Values(i, g);
      },
      [&](int j, int g, CValues* s) {
        source.Put(j, g, word(s[0]));
        s[0] -= source.Values(j, g);
        s[0] += source.Values(j + taps, g);
      });
}

// Calls walk(word) with the word of windows averaged by a table of multipliers: B, G and R by
// table[counted weight], A by alphaMultiplier (see BoxWordByMultipliers). table holds
// kLargestTableTaps + 1 entries; its entries beyond `largest` are never looked up.
template <class WalkWith>
VELMORA_INLINE void WithMultipliers(const std::uint32_t* table, int largest,
                                    std::uint32_t alphaMultiplier, WalkWith walk) {
#if VELMORA_BLUR_LANES == 8
  // A table of at most 8 entries is held in a register and looked up by a permutation.
  if (largest < kLanes) {
    __m256i held;
    std::memcpy(&held, table, sizeof held);
    walk([held, alphaMultiplier](const CValues& s) {
      const __m256i m = _mm256_permutevar8x32_epi32(held, reinterpret_cast<__m256i>(s.w));
      return BoxWordByMultipliers(s, reinterpret_cast<Words>(m), alphaMultiplier);
    });
    return;
  }
#endif
  walk([table, alphaMultiplier](const CValues& s) {
    return BoxWordByMultipliers(s, Multipliers(table, s.w), alphaMultiplier);
  });
}

// Calls walk(word) with the box word of a window of `taps` pixels: by a table of multipliers for
// at most kLargestTableTaps, else by BoxWord.
template <class WalkWith>
VELMORA_INLINE void WithBoxWord(int taps, WalkWith walk) {
  const std::int32_t f = 65535 / taps;
  if (taps > kLargestTableTaps) {
    walk([taps, f](const CValues& s) { return BoxWord(s, taps, f); });
    return;
  }
  std::uint32_t table[kLargestTableTaps + 1] = {};
  for (int c = 1; c < taps; ++c) table[c] = BoxAverageMultiplier(c);
  table[taps] = static_cast<std::uint32_t>(f) * 256;
  WithMultipliers(table, taps, table[taps], walk);
}

template <class Source>
VELMORA_INLINE void WalkBox(const CBlurPass& pass, Source& source, std::int32_t* sums) {
  WithBoxWord(2 * pass.radius + 1, [&](auto word) { WalkBoxBy(pass, source, sums, word); });
}

// Calls walk(word) with the weighted word of the pass: for a total weight of at most
// kLargestBoxMultiplierCount by a table of multipliers (B, G and R over the counted weight, A over
// the total: every sum is at most 255 times its divisor), else by float quotients.
template <class WalkWith>
VELMORA_INLINE void WithWeightedWord(const CBlurPass& pass, WalkWith walk) {
  if (pass.total > kLargestBoxMultiplierCount) {
    const Floats total = Floats{} + static_cast<float>(pass.total);
    walk([total](const CValues& s) { return WeightedWord(s, total); });
    return;
  }
  const int largest = static_cast<int>(pass.total);
  std::uint32_t table[kLargestTableTaps + 1] = {};
  for (int c = 1; c <= largest; ++c) table[c] = BoxAverageMultiplier(c);
  WithMultipliers(table, largest, table[largest], walk);
}

// The tent sum T slides by the sums of the window's left half (centre included) and right half:
// T(c + 1) = T(c) - left(c) + right(c), each half sliding by one pixel.
template <class Source, class Word>
VELMORA_INLINE void WalkTent(const CBlurPass& pass, Source& source, std::int32_t* sums, Word word) {
  const int r = pass.radius;
  Drive<3>(
      pass, source, sums,
      [&](int g, CValues* s) {
        s[0] = s[1] = s[2] = CValues{};
        for (int i = 0; i <= 2 * r; ++i) {
          s[0] += source.Values(i, g) * static_cast<std::int32_t>(BlurWeight(pass.kind, r, i));
        }
        for (int i = 0; i <= r; ++i) s[1] += source.Values(i, g);
        for (int i = r + 1; i <= 2 * r + 1; ++i) s[2] += source.Values(i, g);
      },
      [&](int j, int g, CValues* s) {
        CValues& tent = s[0];
        CValues& left = s[1];
        CValues& right = s[2];
        source.Put(j, g, word(tent));
        const int c = j + r;  // the centre's position
        const CValues entering = source.Values(c + 1, g);
        tent -= left;
        tent += right;
        left -= source.Values(c - r, g);
        left += entering;
        right -= entering;
        right += source.Values(c + r + 2, g);
      });
}

template <class Source, class Word>
VELMORA_INLINE void WalkQuadratic(const CBlurPass& pass, Source& source, std::int32_t* sums,
                                  Word word) {
  const int taps = 2 * pass.radius + 1;
  Drive<1>(
      pass, source, sums, [](int, CValues*) {},
      [&](int j, int g, CValues*) {
        CValues s{};
        for (int k = 0; k < taps; ++k) {
          s += source.Values(j + k, g) *
               static_cast<std::int32_t>(BlurWeight(pass.kind, pass.radius, k));
        }
        source.Put(j, g, word(s));
      });
}

template <class Source>
VELMORA_INLINE void Walk(const CBlurPass& pass, Source& source, std::int32_t* sums) {
  switch (pass.kind) {
    case EBlurKind::Box: WalkBox(pass, source, sums); break;
    case EBlurKind::Tent:
      WithWeightedWord(pass, [&](auto word) { WalkTent(pass, source, sums, word); });
      break;
    case EBlurKind::Quadratic:
      WithWeightedWord(pass, [&](auto word) { WalkQuadratic(pass, source, sums, word); });
      break;
  }
}

// Rows, kLanes at a time (one group; fewer at the bottom, the missing lanes repeating the last
// row and not written). The words of every extended position are read once, kLanes consecutive
// pixels of each row at a time turned into positions, and kept; outputs are held kLanes at a time
// and turned back into rows.
class CRowGroup {
 public:
  CRowGroup(const CBlurPass& pass, int firstRow, std::uint32_t* words, std::uint32_t* pending)
      : m_pass(pass),
        m_in(pass.in + firstRow * pass.inLine),
        m_out(pass.out + firstRow * pass.outLine),
        m_lanes(std::min(kLanes, pass.lines - firstRow)),
        m_words(words),
        m_pending(pending) {
    ReadWords();
  }

  static constexpr bool kPositionsOuter = false;
  int Groups() const { return 1; }
  VELMORA_INLINE CValues Values(int i, int) const {
    return Counted(Load(m_words + static_cast<std::size_t>(i) * kLanes), m_pass.hasAlpha);
  }
  VELMORA_INLINE void Put(int j, int, Words word) {
    if (m_lanes < kLanes) {
      for (int l = 0; l < m_lanes; ++l) m_out[l * m_pass.outLine + j] = word[l];
      return;
    }
    Save(m_pending + static_cast<std::size_t>(j % kLanes) * kLanes, word);
    if (j % kLanes == kLanes - 1) WritePending(j - (kLanes - 1), kLanes);
  }
  void Finish() {
    const int held = m_pass.count % kLanes;
    if (m_lanes == kLanes && held > 0) WritePending(m_pass.count - held, held);
  }

 private:
  void ReadWords() {
    const int n = m_pass.count + 2 * m_pass.radius + 2;
    const int start = m_pass.first - m_pass.radius;
    int i = 0;
    while (i < n) {
      const int q = start + i;
      if (m_lanes == kLanes && q >= 0 && q + kLanes <= m_pass.length && i + kLanes <= n) {
        Words block[kLanes];
        for (int l = 0; l < kLanes; ++l) block[l] = Load(m_in + l * m_pass.inLine + q);
        Transpose(block);
        for (int k = 0; k < kLanes; ++k) {
          Save(m_words + static_cast<std::size_t>(i + k) * kLanes,
               AdjustRead(block[k], false, m_pass.grow, m_pass.hasAlpha));
        }
        i += kLanes;
        continue;
      }
      const int clamped = std::clamp(q, 0, m_pass.length - 1);
      Words word;
      for (int l = 0; l < kLanes; ++l) {
        word[l] = m_in[std::min(l, m_lanes - 1) * m_pass.inLine + clamped];
      }
      Save(m_words + static_cast<std::size_t>(i) * kLanes,
           AdjustRead(word, q != clamped, m_pass.grow, m_pass.hasAlpha));
      ++i;
    }
  }

  // The held outputs j .. j + count - 1, written to the rows.
  void WritePending(int j, int count) {
    Words block[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      block[k] = Load(m_pending + static_cast<std::size_t>(k) * kLanes);
    }
    Transpose(block);
    for (int l = 0; l < kLanes; ++l) {
      std::memcpy(m_out + l * m_pass.outLine + j, &block[l], sizeof(std::uint32_t) * count);
    }
  }

  const CBlurPass& m_pass;
  const std::uint32_t* m_in;
  std::uint32_t* m_out;
  int m_lanes;
  std::uint32_t* m_words;
  std::uint32_t* m_pending;  // kLanes x kLanes outputs
};

// Columns, all at once in groups of kLanes neighbours, read and written a row at a time so that
// every step touches whole rows. The last group may have fewer columns: its missing lanes repeat
// the last column and are not written.
class CColumnGroups {
 public:
  explicit CColumnGroups(const CBlurPass& pass)
      : m_pass(pass),
        m_groups((pass.lines + kLanes - 1) / kLanes),
        m_lastLanes(pass.lines - (m_groups - 1) * kLanes) {}

  static constexpr bool kPositionsOuter = true;
  int Groups() const { return m_groups; }
  VELMORA_INLINE CValues Values(int i, int g) const {
    const int q = m_pass.first - m_pass.radius + i;
    const int clamped = std::clamp(q, 0, m_pass.length - 1);
    const std::uint32_t* at = m_pass.in + clamped * m_pass.inAlong + g * kLanes;
    Words word;
    if (g + 1 < m_groups || m_lastLanes == kLanes) {
      word = Load(at);
    } else {
      for (int l = 0; l < kLanes; ++l) word[l] = at[std::min(l, m_lastLanes - 1)];
    }
    return Counted(AdjustRead(word, q != clamped, m_pass.grow, m_pass.hasAlpha),
                   m_pass.hasAlpha);
  }
  VELMORA_INLINE void Put(int j, int g, Words word) {
    std::uint32_t* out = m_pass.out + j * m_pass.outAlong + g * kLanes;
    if (g + 1 < m_groups || m_lastLanes == kLanes) {
      Save(out, word);
    } else {
      for (int l = 0; l < m_lastLanes; ++l) out[l] = word[l];
    }
  }
  void Finish() {}

 private:
  const CBlurPass& m_pass;
  int m_groups;
  int m_lastLanes;
};

// Windows of radius 0, 1 or 2 may sum every output's whole window, with the weights known when
// compiling. For so few weights that costs less than the transposes of rows walked side by side;
// columns gain only where they sum whole windows anyway (the quadratic), the others sliding their
// sums at less cost.

// The window's sum of the counted values at the window's positions k = 0 .. 2 kRadius
// (values(k)), each times its weight.
template <EBlurKind kKind, int kRadius, class ValuesAt>
VELMORA_INLINE CValues WindowSum(ValuesAt values) {
  CValues s{};
  for (int k = 0; k <= 2 * kRadius; ++k) {
    s += values(k) * static_cast<std::int32_t>(BlurWeight(kKind, kRadius, k));
  }
  return s;
}

// Calls walk(word) with the word of the pass's kind.
template <class WalkWith>
VELMORA_INLINE void WithWord(const CBlurPass& pass, WalkWith walk) {
  if (pass.kind == EBlurKind::Box) {
    WithBoxWord(2 * pass.radius + 1, walk);
  } else {
    WithWeightedWord(pass, walk);
  }
}

// Calls f.template operator()<kind, radius>() for the pass's kind and its radius of 0, 1 or 2, and
// answers true; false (and no call) for a wider radius.
template <class F>
VELMORA_INLINE bool WithNarrowWindow(const CBlurPass& pass, F f) {
  const auto of = [&]<int kRadius>() {
    switch (pass.kind) {
      case EBlurKind::Box: f.template operator()<EBlurKind::Box, kRadius>(); break;
      case EBlurKind::Tent: f.template operator()<EBlurKind::Tent, kRadius>(); break;
      case EBlurKind::Quadratic: f.template operator()<EBlurKind::Quadratic, kRadius>(); break;
    }
  };
  switch (pass.radius) {
    case 0: of.template operator()<0>(); return true;
    case 1: of.template operator()<1>(); return true;
    case 2: of.template operator()<2>(); return true;
    default: return false;
  }
}

// The row's words at the extended positions first - r .. first + count + r - 1, as the plain form
// reads them, then kLanes zero words (the reads of a last, partial step).
VELMORA_INLINE void ReadExtendedRow(const CBlurPass& pass, const std::uint32_t* in,
                                    std::uint32_t* words) {
  const int start = pass.first - pass.radius;
  const int n = pass.count + 2 * pass.radius;
  const int inside = std::min(n, pass.length - start);  // positions i < inside are not past the end
  const auto read = [&](std::uint32_t word, bool outside) {
    return AdjustBlurRead(word, outside, pass.grow, pass.hasAlpha);
  };
  int i = 0;
  for (; i < n && start + i < 0; ++i) words[i] = read(in[0], true);
  for (; i + kLanes <= inside; i += kLanes) {
    Save(words + i, AdjustRead(Load(in + start + i), false, pass.grow, pass.hasAlpha));
  }
  for (; i < inside; ++i) words[i] = read(in[start + i], false);
  for (; i < n; ++i) words[i] = read(in[pass.length - 1], true);
  for (int k = 0; k < kLanes; ++k) words[n + k] = 0;
}

// Rows one at a time, kLanes neighbouring outputs per step.
template <EBlurKind kKind, int kRadius, class Word>
VELMORA_INLINE void WalkRowsDirect(const CBlurPass& pass, std::uint32_t* words, Word word) {
  for (int l = 0; l < pass.lines; ++l) {
    ReadExtendedRow(pass, pass.in + l * pass.inLine, words);
    std::uint32_t* out = pass.out + l * pass.outLine;
    for (int j = 0; j < pass.count; j += kLanes) {
      const Words result = word(WindowSum<kKind, kRadius>(
          [&](int k) { return Counted(Load(words + j + k), pass.hasAlpha); }));
      std::memcpy(out + j, &result, sizeof(std::uint32_t) * std::min(kLanes, pass.count - j));
    }
  }
}

template <EBlurKind kKind, int kRadius, class Source, class Word>
VELMORA_INLINE void WalkDirect(const CBlurPass& pass, Source& source, std::int32_t* sums,
                               Word word) {
  Drive<1>(
      pass, source, sums, [](int, CValues*) {},
      [&](int j, int g, CValues*) {
        source.Put(j, g,
                   word(WindowSum<kKind, kRadius>([&](int k) { return source.Values(j + k, g); })));
      });
}

#undef VELMORA_INLINE

}  // namespace

void BlurLines(const CBlurPass& pass, std::uint32_t* scratch) {
  std::int32_t* sums = reinterpret_cast<std::int32_t*>(scratch);
  if (pass.columns) {
    CColumnGroups columns(pass);
    if (pass.kind != EBlurKind::Quadratic ||
        !WithNarrowWindow(pass, [&]<EBlurKind kKind, int kRadius>() {
          WithWord(pass, [&](auto word) { WalkDirect<kKind, kRadius>(pass, columns, sums, word); });
        })) {
      Walk(pass, columns, sums);
    }
    return;
  }
  if (WithNarrowWindow(pass, [&]<EBlurKind kKind, int kRadius>() {
        WithWord(pass, [&](auto word) { WalkRowsDirect<kKind, kRadius>(pass, scratch, word); });
      })) {
    return;
  }
  std::uint32_t* pending = scratch + 3 * kSumInts;
  std::uint32_t* words = pending + kLanes * kLanes;
  for (int row = 0; row < pass.lines; row += kLanes) {
    CRowGroup rows(pass, row, words, pending);
    Walk(pass, rows, sums);
  }
}
