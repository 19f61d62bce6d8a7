#include "raster/blur.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/surface.h"

namespace {

enum class EBlurKind { Box, Tent, Quadratic };

using Pixel = std::uint32_t;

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

Pixel Join(std::int64_t b, std::int64_t g, std::int64_t r, std::int64_t a) {
  return static_cast<Pixel>(b & 0xFF) | static_cast<Pixel>(g & 0xFF) << 8 |
         static_cast<Pixel>(r & 0xFF) << 16 | static_cast<Pixel>(a & 0xFF) << 24;
}

// Output word of a box window of `taps` pixels.
Pixel BoxWord(const CSums& s, int taps) {
  const std::int64_t f = 65535 / taps;
  if (s.w == taps) return Join((s.b * f) >> 16, (s.g * f) >> 16, (s.r * f) >> 16, (s.a * f) >> 16);
  if (s.w == 0) return 0;
  return Join(s.b / s.w, s.g / s.w, s.r / s.w, (s.a * f) >> 16);
}

// Output word of a weighted window whose weights add up to total.
Pixel WeightedWord(const CSums& s, std::int64_t total) {
  if (s.w == 0) return 0;
  return Join(s.b / s.w, s.g / s.w, s.r / s.w, s.a / total);
}

// The blur of one line: `length` source pixels at in[i * inStride]; `count` outputs for the
// positions first .. first + count - 1 written to out[j * outStride].
class CLineBlur {
 public:
  CLineBlur(EBlurKind kind, int radius, bool grow, bool hasAlpha)
      : m_kind(kind), m_radius(radius), m_grow(grow), m_hasAlpha(hasAlpha) {
    for (int k = -radius; k <= radius; ++k) {
      const std::int64_t linear = radius + 1 - (k < 0 ? -k : k);
      m_weights.push_back(kind == EBlurKind::Quadratic ? linear * linear : linear);
    }
    m_total = 0;
    for (std::int64_t w : m_weights) m_total += w;
  }

  void Run(const Pixel* in, std::ptrdiff_t inStride, int length, int first, int count, Pixel* out,
           std::ptrdiff_t outStride) {
    const int r = m_radius;
    // Values for positions first - r .. first + count + r + 1 (two spare for the tent).
    const int start = first - r;
    const std::size_t n = static_cast<std::size_t>(count) + 2 * r + 2;
    m_values.Resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const int q = start + static_cast<int>(i);
      Pixel word;
      if (q < 0) {
        word = in[0];
      } else if (q >= length) {
        word = in[static_cast<std::ptrdiff_t>(length - 1) * inStride];
      } else {
        word = in[q * inStride];
      }
      if (m_grow)
        word =
            (q < 0 || q >= length) ? word & 0x00FFFFFFu : (m_hasAlpha ? word : word | 0xFF000000u);
      const bool counted = !m_hasAlpha || (word >> 24) != 0;
      const int keep = counted ? 1 : 0;
      m_values.b[i] = keep * static_cast<int>(word & 0xFF);
      m_values.g[i] = keep * static_cast<int>((word >> 8) & 0xFF);
      m_values.r[i] = keep * static_cast<int>((word >> 16) & 0xFF);
      m_values.a[i] = keep * static_cast<int>(word >> 24);
      m_values.counted[i] = keep;
    }
    switch (m_kind) {
      case EBlurKind::Box:
        RunBox(count, out, outStride);
        break;
      case EBlurKind::Tent:
        RunTent(count, out, outStride);
        break;
      case EBlurKind::Quadratic:
        RunQuadratic(count, out, outStride);
        break;
    }
  }

 private:
  void RunBox(int count, Pixel* out, std::ptrdiff_t outStride) {
    const int taps = 2 * m_radius + 1;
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
    const int r = m_radius;
    CSums tent;
    CSums left;
    CSums right;
    for (int i = 0; i <= 2 * r; ++i) tent.Add(m_values, i, m_weights[i]);
    for (int i = 0; i <= r; ++i) left.Add(m_values, i, 1);
    for (int i = r + 1; i <= 2 * r + 1; ++i) right.Add(m_values, i, 1);
    for (int j = 0; j < count; ++j) {
      out[j * outStride] = WeightedWord(tent, m_total);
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
    const int taps = 2 * m_radius + 1;
    for (int j = 0; j < count; ++j) {
      CSums s;
      for (int k = 0; k < taps; ++k) s.Add(m_values, j + k, m_weights[k]);
      out[j * outStride] = WeightedWord(s, m_total);
    }
  }

  EBlurKind m_kind;
  int m_radius;
  bool m_grow;
  bool m_hasAlpha;
  std::vector<std::int64_t> m_weights;
  std::int64_t m_total;
  CLineValues m_values;
};

// Columns the vertical pass reads and writes together, so that each row access touches one
// run of neighbouring pixels instead of one pixel.
constexpr int kColumnBlock = 16;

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
  CLineBlur line(kind, r, grow, src.HasAlpha());
  if (!vertical) {
    for (int oy = area.top; oy < area.bottom; ++oy) {
      const Pixel* in = src.GetRow(source.top + oy - y) + source.left;
      line.Run(in, 1, source.Width(), area.left - x, area.Width(), dst.GetRow(oy) + area.left, 1);
    }
    return;
  }
  // Vertical: blocks of columns copied into lines and back.
  const int length = source.Height();
  const int count = area.Height();
  std::vector<Pixel> lines(static_cast<std::size_t>(kColumnBlock) * length);
  std::vector<Pixel> results(static_cast<std::size_t>(kColumnBlock) * count);
  for (int bx = area.left; bx < area.right; bx += kColumnBlock) {
    const int columns = std::min(kColumnBlock, area.right - bx);
    const int sx = source.left + bx - x;
    for (int row = 0; row < length; ++row) {
      const Pixel* in = src.GetRow(source.top + row) + sx;
      for (int c = 0; c < columns; ++c) lines[static_cast<std::size_t>(c) * length + row] = in[c];
    }
    for (int c = 0; c < columns; ++c) {
      line.Run(lines.data() + static_cast<std::size_t>(c) * length, 1, length, area.top - y, count,
               results.data() + static_cast<std::size_t>(c) * count, 1);
    }
    for (int j = 0; j < count; ++j) {
      Pixel* out = dst.GetRow(area.top + j) + bx;
      for (int c = 0; c < columns; ++c) out[c] = results[static_cast<std::size_t>(c) * count + j];
    }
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
