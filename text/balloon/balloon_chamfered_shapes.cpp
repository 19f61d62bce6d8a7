// The outlines of the rectangles with cut or shaken corners: PolyRect (the default balloon),
// Emerald, AngleRect and StrainRect.
#include <algorithm>
#include <array>

#include "text/balloon/balloon_outline.h"

namespace {

// count draws of the generator, each a shake 0 .. 2 x slip - 1 (0 when slip is 0 or less, which
// leaves the corners unshaken but still draws, so the outline's sequence stays the same).
template <size_t count>
std::array<int, count + 1> DrawShakes(CRandomMT& random, int slip) {
  std::array<int, count + 1> shakes{};  // shakes[i] is the i-th draw; [0] is unused
  for (size_t i = 1; i <= count; ++i) {
    const int draw = random.Next();
    shakes[i] = slip > 0 ? draw % (2 * slip) : 0;
  }
  return shakes;
}

}  // namespace

void CBalloonOutline::BuildPolyRect(int left, int top, int width, int height, int) {
  int slip = 8;
  int corner = 48;
  m_shape.ReadParams({{"slip", &slip}, {"corner", &corner}});
  const int c = 2 * corner;
  const int q = c / 4;
  const auto r = DrawShakes<24>(m_random, slip);
  // The points are laid out in a box of at least 300 x 300 and fitted to the real one, so small
  // balloons get their corner cuts shrunk with them.
  const int wm = std::max(width, 300);
  const int hm = std::max(height, 300);
  CIntPoint points[12] = {
      {c + r[2], r[1]},
      {wm - r[4] - c, r[3]},
      {wm - r[6] - q, q + r[5]},
      {wm - r[8], c + r[7]},
      {wm - r[10], hm - r[9] - c},
      {wm - r[12] - q, hm - r[11] - q},
      {wm - r[14] - c, hm - r[13]},
      {c + r[16], hm - r[15]},
      {q + r[18], hm - r[17] - q},
      {r[20], hm - r[19] - c},
      {r[22], c + r[21]},
      {q + r[24], q + r[23]},
  };
  for (CIntPoint& p : points) {
    if (width < 300) p.x = static_cast<int>(std::int64_t{width} * p.x / 300);
    if (height < 300) p.y = static_cast<int>(std::int64_t{height} * p.y / 300);
    p.x += left;
    p.y += top;
  }
  SetOutlineWithTail(points, 12, 100, left, top, width, height);
}

void CBalloonOutline::BuildEmerald(int left, int top, int width, int height, int) {
  int slip = 16;
  int corner = 16;
  m_shape.ReadParams({{"slip", &slip}, {"corner", &corner}});
  const int k = corner;
  const auto r = DrawShakes<8>(m_random, slip);
  // The four shaken corners (y, x), top-left clockwise.
  const int a1 = slip + r[1], a2 = slip + r[2];
  const int a3 = slip + r[3], a4 = width - r[4] - slip;
  const int a5 = height - r[5] - slip, a6 = width - r[6] - slip;
  const int a7 = height - r[7] - slip, a8 = slip + r[8];
  CIntPoint points[8] = {{a2 - k, a1 + k}, {a2 + k, a1 - k}, {a4 - k, a3 - k}, {a4 + k, a3 + k},
                         {a6 + k, a5 - k}, {a6 - k, a5 + k}, {a8 + k, a7 + k}, {a8 - k, a7 - k}};
  for (CIntPoint& p : points) {
    p.x += left;
    p.y += top;
  }
  SetOutlineWithTail(points, 8, 100, left, top, width, height);
}

void CBalloonOutline::BuildAngleRect(int left, int top, int width, int height, int) {
  int corner = 32;
  m_shape.ReadParams({{"corner", &corner}});
  const int e = 2 * corner;
  const int right = left + width;
  const int bottom = top + height;
  const CIntPoint points[8] = {{left + e, top},     {right - e, top},    {right, top + e},
                               {right, bottom - e}, {right - e, bottom}, {left + e, bottom},
                               {left, bottom - e},  {left, top + e}};
  SetOutlineWithTail(points, 8, 24, left, top, width, height);
}

void CBalloonOutline::BuildStrainRect(int left, int top, int width, int height, int) {
  int slip = 12;
  m_shape.ReadParams({{"slip", &slip}});
  const auto r = DrawShakes<8>(m_random, slip);
  const int right = left + width;
  const int bottom = top + height;
  const CIntPoint points[4] = {{left + r[2], top + r[1]},
                               {right - r[4], top + r[3]},
                               {right - r[6], bottom - r[5]},
                               {left + r[8], bottom - r[7]}};
  SetOutlineWithTail(points, 4, 100, left, top, width, height);
}
