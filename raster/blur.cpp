// The blur passes. Each line of a pass (a row, or a column for the vertical passes) is one
// sliding window of 2r + 1 weights over the line's pixels, extended by the reads beyond its ends.
//
// Two forms compute the same words. The plain form walks one line at a time with 64-bit sums. The
// vector forms (chosen by ChooseKernelForm, for windows whose sums fit 32 bits; blur_lines.inl)
// walk 4 or 8 lines side by side, one line per lane, with the same sums. Neither divides integers
// per output: an average n / c (0 <= n <= 255 c) is the truncated float quotient where n < 2^24
// and the double quotient elsewhere (n < 2^53). The quotient computed is within n / c x 2^-24 (or
// 2^-53) of n / c, which is less than 1 / c, while a quotient that is not a whole number lies at
// least 1 / c below the next one; so truncation gives the integer quotient. The vector forms
// average windows whose divisors stay within 256 by multiplying instead (BoxAverageMultiplier).

#include "raster/blur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/blur_lines.h"
#include "raster/kernel_switches.h"
#include "raster/surface.h"

namespace {

using Pixel = std::uint32_t;

Pixel Join(std::int64_t b, std::int64_t g, std::int64_t r, std::int64_t a) {
  return static_cast<Pixel>(b & 0xFF) | static_cast<Pixel>(g & 0xFF) << 8 |
         static_cast<Pixel>(r & 0xFF) << 16 | static_cast<Pixel>(a & 0xFF) << 24;
}

// n / c for 0 <= n <= 255 c < 2^53 and c > 0.
std::int64_t Quotient(std::int64_t n, std::int64_t c) {
  return static_cast<std::int64_t>(static_cast<double>(n) / static_cast<double>(c));
}

// The weights of a window (indexed 0..2r for the offsets -r..r) and their total.
struct CWindow {
  EBlurKind kind;
  int radius;
  std::int64_t total = 0;

  CWindow(EBlurKind k, int r) : kind(k), radius(r) {
    for (int i = 0; i < Taps(); ++i) total += Weight(i);
  }
  int Taps() const { return 2 * radius + 1; }
  std::int64_t Weight(int i) const { return BlurWeight(kind, radius, i); }
};

// ---- The plain form ------------------------------------------------------------------------

// One line of counted channel values, extended by the reads beyond the line's ends.
struct CLineValues {
  std::vector<std::int32_t> b, g, r, a, counted;

  void Resize(std::size_t n) {
    b.resize(n), g.resize(n), r.resize(n), a.resize(n), counted.resize(n);
  }
};

// Running sums of the five values (channels and the counted weight).
struct CSums {
  std::int64_t b = 0, g = 0, r = 0, a = 0, w = 0;

  void Add(const CLineValues& v, std::size_t i, std::int64_t weight) {
    b += weight * v.b[i], g += weight * v.g[i], r += weight * v.r[i], a += weight * v.a[i];
    w += weight * v.counted[i];
  }
  void Add(const CSums& s, std::int64_t sign) {
    b += sign * s.b, g += sign * s.g, r += sign * s.r, a += sign * s.a, w += sign * s.w;
  }
};

// Output word of a box window of `taps` pixels: (sum x f) >> 16 with f = 65535 / taps, except
// that B, G and R of a window with uncounted pixels are the average of the counted ones.
Pixel BoxWord(const CSums& s, int taps) {
  const std::int64_t f = 65535 / taps;
  if (s.w == taps) return Join((s.b * f) >> 16, (s.g * f) >> 16, (s.r * f) >> 16, (s.a * f) >> 16);
  if (s.w == 0) return 0;
  return Join(Quotient(s.b, s.w), Quotient(s.g, s.w), Quotient(s.r, s.w), (s.a * f) >> 16);
}

// Output word of a weighted window whose weights add up to total.
Pixel WeightedWord(const CSums& s, std::int64_t total) {
  if (s.w == 0) return 0;
  return Join(Quotient(s.b, s.w), Quotient(s.g, s.w), Quotient(s.r, s.w), Quotient(s.a, total));
}

// The blur of one line: `length` source pixels at in[i * inStride]; `count` outputs for the
// positions first .. first + count - 1 written to out[j * outStride].
class CLineBlur {
 public:
  CLineBlur(const CWindow& window, bool grow, bool hasAlpha)
      : m_window(window), m_grow(grow), m_hasAlpha(hasAlpha) {}

  void Run(const Pixel* in, std::ptrdiff_t inStride, int length, int first, int count, Pixel* out,
           std::ptrdiff_t outStride) {
    const int r = m_window.radius;
    // Values for positions first - r .. first + count + r + 1 (two spare for the tent).
    const int start = first - r;
    const std::size_t n = static_cast<std::size_t>(count) + 2 * r + 2;
    m_values.Resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int q = start + static_cast<int>(i);
      const int clamped = std::clamp(q, 0, length - 1);
      const Pixel word = AdjustBlurRead(in[clamped * inStride], q != clamped, m_grow, m_hasAlpha);
      const int keep = !m_hasAlpha || (word >> 24) != 0 ? 1 : 0;
      m_values.b[i] = keep * static_cast<int>(word & 0xFF);
      m_values.g[i] = keep * static_cast<int>((word >> 8) & 0xFF);
      m_values.r[i] = keep * static_cast<int>((word >> 16) & 0xFF);
      m_values.a[i] = keep * static_cast<int>(word >> 24);
      m_values.counted[i] = keep;
    }
    switch (m_window.kind) {
      case EBlurKind::Box: RunBox(count, out, outStride); break;
      case EBlurKind::Tent: RunTent(count, out, outStride); break;
      case EBlurKind::Quadratic: RunQuadratic(count, out, outStride); break;
    }
  }

 private:
  void RunBox(int count, Pixel* out, std::ptrdiff_t outStride) {
    const int taps = m_window.Taps();
    CSums s;
    for (int i = 0; i < taps; ++i) s.Add(m_values, i, 1);
    for (int j = 0; j < count; ++j) {
      out[j * outStride] = BoxWord(s, taps);
      s.Add(m_values, j, -1);
      s.Add(m_values, j + taps, 1);
    }
  }

  // The tent sum T slides by the sums of the window's left half (centre included) and right
  // half: T(c + 1) = T(c) - left(c) + right(c), each half sliding by one pixel.
  void RunTent(int count, Pixel* out, std::ptrdiff_t outStride) {
    const int r = m_window.radius;
    CSums tent;
    CSums left;
    CSums right;
    for (int i = 0; i <= 2 * r; ++i) tent.Add(m_values, i, m_window.Weight(i));
    for (int i = 0; i <= r; ++i) left.Add(m_values, i, 1);
    for (int i = r + 1; i <= 2 * r + 1; ++i) right.Add(m_values, i, 1);
    for (int j = 0; j < count; ++j) {
      out[j * outStride] = WeightedWord(tent, m_window.total);
      const int c = j + r;  // the centre's index
      tent.Add(left, -1);
      tent.Add(right, 1);
      left.Add(m_values, c - r, -1);
      left.Add(m_values, c + 1, 1);
      right.Add(m_values, c + 1, -1);
      right.Add(m_values, c + r + 2, 1);
    }
  }

  void RunQuadratic(int count, Pixel* out, std::ptrdiff_t outStride) {
    const int taps = m_window.Taps();
    for (int j = 0; j < count; ++j) {
      CSums s;
      for (int k = 0; k < taps; ++k) s.Add(m_values, j + k, m_window.Weight(k));
      out[j * outStride] = WeightedWord(s, m_window.total);
    }
  }

  const CWindow& m_window;
  bool m_grow;
  bool m_hasAlpha;
  CLineValues m_values;
};

// ---- Passes --------------------------------------------------------------------------------

// Columns the plain vertical pass reads and writes together, so that each row access touches one
// run of neighbouring pixels instead of one pixel.
constexpr int kColumnBlock = 16;

void PlainPass(const CBlurPass& pass) {
  const CWindow window(pass.kind, pass.radius);
  CLineBlur line(window, pass.grow, pass.hasAlpha);
  if (!pass.columns) {
    for (int l = 0; l < pass.lines; ++l) {
      line.Run(pass.in + l * pass.inLine, 1, pass.length, pass.first, pass.count,
               pass.out + l * pass.outLine, 1);
    }
    return;
  }
  // Columns: blocks of them copied into lines and back.
  const int length = pass.length;
  const int count = pass.count;
  std::vector<Pixel> lines(static_cast<std::size_t>(kColumnBlock) * length);
  std::vector<Pixel> results(static_cast<std::size_t>(kColumnBlock) * count);
  for (int bx = 0; bx < pass.lines; bx += kColumnBlock) {
    const int columns = std::min(kColumnBlock, pass.lines - bx);
    for (int row = 0; row < length; ++row) {
      const Pixel* in = pass.in + row * pass.inAlong + bx;
      for (int c = 0; c < columns; ++c) lines[static_cast<std::size_t>(c) * length + row] = in[c];
    }
    for (int c = 0; c < columns; ++c) {
      line.Run(lines.data() + static_cast<std::size_t>(c) * length, 1, length, pass.first, count,
               results.data() + static_cast<std::size_t>(c) * count, 1);
    }
    for (int j = 0; j < count; ++j) {
      Pixel* out = pass.out + j * pass.outAlong + bx;
      for (int c = 0; c < columns; ++c) out[c] = results[static_cast<std::size_t>(c) * count + j];
    }
  }
}

void BlurPass(EBlurKind kind, bool vertical, CSurface& dst, int x, int y, const CSurface& src,
              const CIntRect* srcRect, int radius, bool grow) {
  if (!src.IsAllocated() || !dst.IsAllocated()) return;
  CIntRect source = src.GetBounds();
  if (srcRect != nullptr && !ClipRect(source, *srcRect, src.GetBounds())) return;
  const int r = std::clamp(radius, 0, kMaxSurfaceSide);
  CIntRect area(x, y, x + source.Width(), y + source.Height());
  if (grow) {
    if (vertical) {
      area.top -= r, area.bottom += r;
    } else {
      area.left -= r, area.right += r;
    }
  }
  if (!ClipRect(area, area, dst.GetBounds())) return;
  const CWindow window(kind, r);
  const std::ptrdiff_t srcPitch = src.GetWidth();
  const std::ptrdiff_t dstPitch = dst.GetWidth();
  CBlurPass pass;
  pass.columns = vertical;
  pass.kind = kind;
  pass.radius = r;
  pass.total = window.total;
  pass.grow = grow;
  pass.hasAlpha = src.HasAlpha();
  if (vertical) {
    pass.in = src.GetRow(source.top) + source.left + (area.left - x);
    pass.inLine = 1;
    pass.inAlong = srcPitch;
    pass.length = source.Height();
    pass.out = dst.GetRow(area.top) + area.left;
    pass.outLine = 1;
    pass.outAlong = dstPitch;
    pass.first = area.top - y;
    pass.count = area.Height();
    pass.lines = area.Width();
  } else {
    pass.in = src.GetRow(source.top + area.top - y) + source.left;
    pass.inLine = srcPitch;
    pass.inAlong = 1;
    pass.length = source.Width();
    pass.out = dst.GetRow(area.top) + area.left;
    pass.outLine = dstPitch;
    pass.outAlong = 1;
    pass.first = area.left - x;
    pass.count = area.Width();
    pass.lines = area.Height();
  }
  const std::int64_t largestCount = kind == EBlurKind::Box ? window.Taps() : window.total;
  const EKernelForm form =
      largestCount <= kLargestLaneTotal ? ChooseKernelForm() : EKernelForm::Plain;
  if (form == EKernelForm::Plain) {
    PlainPass(pass);
    return;
  }
  std::vector<Pixel> scratch(BlurLinesScratch(pass));
  if (form == EKernelForm::Avx2) {
    blur_avx2::BlurLines(pass, scratch.data());
  } else {
    blur_sse2::BlurLines(pass, scratch.data());
  }
}

}  // namespace

void BlurBoxH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect, int radius,
              bool grow) {
  BlurPass(EBlurKind::Box, false, dst, x, y, src, srcRect, radius, grow);
}

void BlurBoxV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect, int radius,
              bool grow) {
  BlurPass(EBlurKind::Box, true, dst, x, y, src, srcRect, radius, grow);
}

void BlurTentH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
               int radius, bool grow) {
  BlurPass(EBlurKind::Tent, false, dst, x, y, src, srcRect, radius, grow);
}

void BlurTentV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
               int radius, bool grow) {
  BlurPass(EBlurKind::Tent, true, dst, x, y, src, srcRect, radius, grow);
}

void BlurQuadraticH(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    int radius, bool grow) {
  BlurPass(EBlurKind::Quadratic, false, dst, x, y, src, srcRect, radius, grow);
}

void BlurQuadraticV(CSurface& dst, int x, int y, const CSurface& src, const CIntRect* srcRect,
                    int radius, bool grow) {
  BlurPass(EBlurKind::Quadratic, true, dst, x, y, src, srcRect, radius, grow);
}
