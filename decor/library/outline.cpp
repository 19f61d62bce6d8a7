/*
 * Turns an outline's settings into border pieces, made as child decors when it is prepared. A
 * script's style name becomes a code; Prepare skips invisible settings, checks the code and calls
 * the matching builder through kBuilders. The builder works out the places and alphas, then adds
 * its children with MakeColorPiece, which finishes a piece at once, or MakePicturePiece, which
 * returns a surface the builder must fill. The builders share the size, thickness and colour but
 * never change them. Start prepares when the m_prepared flag is clear, and ReleaseActions clears
 * it again. The random styles take their seeds from the size, so equal settings give equal
 * patterns.
 */
#include "decor/library/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decor/core/decor_kind.h"
#include "decor/library/color.h"
#include "decor/library/image.h"
#include "decor/library/outline_parts.h"
#include "foundation/file_path.h"
#include "foundation/random.h"
#include "raster/draw_primitives.h"
#include "raster/rect_ops.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"

namespace {

// The outline decor's reports: source-file id and the line of each check.
constexpr int kOutlineFileId = 20307;
constexpr int kLineUnknownStyle = 118;

constexpr const char* kLeft = "Left";
constexpr const char* kRight = "Right";
constexpr const char* kTop = "Top";
constexpr const char* kTopLeft = "TopLeft";
constexpr const char* kTopRight = "TopRight";
constexpr const char* kBottom = "Bottom";
constexpr const char* kBottomLeft = "BottomLeft";
constexpr const char* kBottomRight = "BottomRight";
// OnShown walks this list, so a piece made under a name not listed here would not be shown by it.
constexpr const char* kPieceNames[] = {kLeft,     kRight,  kTop,        kTopLeft,
                                       kTopRight, kBottom, kBottomLeft, kBottomRight};

struct SStyleName {
  const char* name;
  int code;
};

// The order here is free, since entries are searched by name; kBuilders is the table whose order
// must follow the codes.
constexpr SStyleName kStyleNames[] = {
    {"None", kOutlineNone},
    {"Vivide", kOutlineVivide},
    {"Fade", kOutlineFade},
    {"Noise", kOutlineNoise},
    {"Round", kOutlineRound},
    {"Emboss", kOutlineEmboss},
    {"FadeShadow", kOutlineFadeShadow},
    {"VivideShadow", kOutlineVivideShadow},
    {"FadeInner", kOutlineFadeInner},
    {"VivideInner", kOutlineVivideInner},
    {"Flicker", kOutlineFlicker},
};

constexpr double kPi = std::numbers::pi;

}  // namespace

// Compares the whole name with each entry. The 0 for an unknown name lies below kOutlineNone, so
// Prepare reports it when the thickness and alpha are visible.
int OutlineStyleFromName(const std::string& name) {
  for (const SStyleName& entry : kStyleNames) {
    if (name == entry.name) return entry.code;
  }
  return 0;
}

// Indexed by style code; "None" builds nothing.
const COutline::Builder COutline::kBuilders[] = {
    nullptr,
    nullptr,
    &COutline::BuildVivide,
    &COutline::BuildFade,
    &COutline::BuildNoise,
    &COutline::BuildRound,
    &COutline::BuildEmboss,
    &COutline::BuildFadeShadow,
    &COutline::BuildVivideShadow,
    &COutline::BuildFadeInner,
    &COutline::BuildVivideInner,
    &COutline::BuildFlicker,
};

COutline::COutline(int x, int y, int orderKey, int width, int height, int style,
                   std::uint32_t colour, int thick, int part, int blendMode, std::uint8_t sampling,
                   bool adaptive)
    : CNode(x, y, orderKey),
      m_width(width),
      m_height(height),
      m_colour(colour),
      m_thick(thick),
      m_style(style),
      m_blendMode(blendMode),
      m_sampling(sampling),
      m_adaptive(adaptive),
      m_part(part) {}

// m_prepared is left at its default of false instead of being copied, so the clone's own Start
// builds its pieces.
COutline::COutline(const COutline& other)
    : CNode(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_colour(other.m_colour),
      m_thick(other.m_thick),
      m_style(other.m_style),
      m_blendMode(other.m_blendMode),
      m_sampling(other.m_sampling),
      m_adaptive(other.m_adaptive),
      m_part(other.m_part) {}

COutline::~COutline() = default;

int COutline::Prepare() {
  // Set before the early return, so that an outline with nothing to draw also counts as prepared
  // and Start does not come back here.
  m_prepared = true;
  // A negative thickness would ask for pictures of negative size: it draws nothing, as 0 does.
  if (m_thick <= 0 || (m_colour >> 24) == 0) return 0;
  // This range is exactly the part of kBuilders that may be indexed below; a new style must extend
  // the enum, the table and this bound together.
  if (m_style < kOutlineNone || m_style > kOutlineFlicker) {
    RaiseScriptInternalError(kOutlineFileId, kLineUnknownStyle);
  }
  // The entry for kOutlineNone is null, which makes "None" a valid style without pieces.
  if (const Builder builder = kBuilders[m_style]) (this->*builder)();
  return 0;
}

void COutline::Start() {
  // The pieces must be children before the node starts. A caller that has already run Prepare does
  // not get them built twice.
  if (!m_prepared) Prepare();
  CNode::Start();
}

void COutline::ReleaseActions() {
  // With the flag cleared, the next Start goes through Prepare again.
  m_prepared = false;
  CNode::ReleaseActions();
}

CDecor* COutline::Clone() const { return new COutline(*this); }

int COutline::GetKind() const { return kDecorOutline; }

void COutline::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

// Covers the bare rectangle; pieces lying outside it, such as those of the "Fade" style, are not
// counted here.
void COutline::GetDrawBounds(CIntRect& out) { out = CIntRect(0, 0, m_width, m_height); }

void COutline::OnShown() {
  for (const char* name : kPieceNames) ShowDescendant(name);
}

void COutline::SetBlend(int mode) {
  if (mode == m_blendMode) return;
  m_blendMode = mode;
  MarkDirty();
}

void COutline::SetSampling(std::uint8_t sampling) {
  if (sampling == m_sampling) return;
  m_sampling = sampling;
  MarkDirty();
}

// ---- Pieces ----

CSurface& COutline::MakePicturePiece(const char* name, int x, int y, int w, int h, int ox, int oy,
                                     bool stretchX, bool stretchY) {
  // The path stays empty because CreatePicture below supplies the picture. The stretch flags and
  // the outline's size matter to the adaptive part alone; a plain CImageBase is not given them.
  CImageBase* piece = m_adaptive
                          ? new COutlineImagePart(x, y, 0, CFilePath(), m_blendMode, m_sampling,
                                                  stretchX, stretchY, m_width, m_height)
                          : new CImageBase(x, y, 0, CFilePath(), m_blendMode, m_sampling);
  AddChild(name, piece);
  piece->CreatePicture(w, h);
  piece->SetOrigin(ox, oy);
  CSurface& picture = *piece->GetSurface();
  picture.SetHasAlpha(true);
  return picture;
}

void COutline::MakeColorPiece(const char* name, int x, int y, int w, int h, int ox, int oy,
                              bool stretchX, bool stretchY) {
  // The piece takes m_colour whole, alpha included, so there are no pixels for the builder to
  // write and nothing is returned.
  CColor* piece = m_adaptive ? new COutlineColorPart(x, y, 0, w, h, m_colour, m_blendMode, stretchX,
                                                     stretchY, m_width, m_height)
                             : new CColor(x, y, 0, w, h, m_colour, m_blendMode);
  AddChild(name, piece);
  piece->Start();
  piece->SetOrigin(ox, oy);
}

// Replaces the colour's own alpha instead of multiplying by it, so callers must scale by that
// alpha first. For colour 0xFF3366CC, alpha 128 gives 0x803366CC. The mask wraps values above 255:
// 256 would become 0.
std::uint32_t COutline::Over(int alpha) const {
  return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | (m_colour & 0x00FFFFFFu);
}

// The curve starts flat and steepens towards span. With a colour alpha of 255 and span 4, d = 1,
// 2, 3 give 19, 74, 157. Cosine is even, so a negative d would rise again instead of staying 0;
// callers must keep d at 0 or more.
int COutline::CosineFade(double d, int span) const {
  const int full = static_cast<int>(m_colour >> 24);
  return static_cast<int>(full * (1.0 - std::cos(d * kPi / (2.0 * span))));
}

// Left and top corners count down towards the rectangle, the others count up away from it. With t
// = 3, columns 0, 1, 2 give dx 3, 2, 1 in a left corner and 1, 2, 3 in a right one.
void COutline::CornerOffsets(int corner, int column, int row, int t, int& dx, int& dy) {
  const bool left = corner == kCornerTopLeft || corner == kCornerBottomLeft;
  const bool top = corner == kCornerTopLeft || corner == kCornerTopRight;
  dx = left ? t - column : column + 1;
  dy = top ? t - row : row + 1;
}

// ---- Solid frames ----

void COutline::BuildVivide() {
  // The top and bottom run t past both ends and so cover the corners; the left and right stop at
  // the rectangle's height. Nothing overlaps, which keeps a translucent colour even. With w = 100
  // and t = 3 the top is 106 wide, from x = -3 to 103.
  const int t = m_thick, w = m_width, h = m_height;
  MakeColorPiece(kTop, 0, 0, w + 2 * t, t, t, t, true, false);
  MakeColorPiece(kBottom, 0, h, w + 2 * t, t, t, 0, true, false);
  MakeColorPiece(kLeft, 0, 0, t, h, t, 0, false, true);
  MakeColorPiece(kRight, w, 0, t, h, 0, 0, false, true);
}

void COutline::BuildVivideShadow() {
  const int w = m_width, h = m_height;
  // Halving the sides keeps the shadow's offset within half the rectangle. With w = 100, h = 6 and
  // thickness 10, c is 3. A side of 1 halves to 0 and draws no shadow.
  const int c = std::min({m_thick, h / 2, w / 2});
  if (w == 0 || h == 0 || c <= 0) return;
  // The bottom strip runs from x = c to w + c and so includes the lower right corner; the right
  // strip ends at y = h, just above it.
  MakeColorPiece(kBottom, c, h, w, c, 0, 0, true, false);
  if (h - c > 0) MakeColorPiece(kRight, w, c, c, h - c, 0, 0, false, true);
}

void COutline::BuildVivideInner() {
  const int w = m_width, h = m_height;
  const int n = std::min(m_thick, w), m = std::min(m_thick, h);
  if (n <= 0 || m <= 0) return;
  // The top strip takes the corner, and the left one starts m lower so that the two do not
  // overlap.
  MakeColorPiece(kTop, 0, 0, w, m, 0, 0, true, false);
  if (h - m > 0) MakeColorPiece(kLeft, 0, m, n, h - m, 0, 0, false, true);
}

// ---- Outside borders measured by distance ----

template <class SideRule, class CornerRule>
void COutline::BuildOutside(SideRule side, CornerRule corner) {
  // Pieces stack in the order made here. The bottom is made under the same test as the top, and
  // the right under the same test as the left, so the checks of top and left below cover both
  // pictures of each pair.
  const int t = m_thick, w = m_width, h = m_height;
  CSurface* top = w > 0 ? &MakePicturePiece(kTop, 0, 0, w, t, 0, t, true, false) : nullptr;
  CSurface* bottom = w > 0 ? &MakePicturePiece(kBottom, 0, h, w, t, 0, 0, true, false) : nullptr;
  CSurface* corners[] = {
      &MakePicturePiece(kTopLeft, 0, 0, t, t, t, t, false, false),
      &MakePicturePiece(kTopRight, w, 0, t, t, 0, t, false, false),
      &MakePicturePiece(kBottomLeft, 0, h, t, t, t, 0, false, false),
      &MakePicturePiece(kBottomRight, w, h, t, t, 0, 0, false, false),
  };
  CSurface* left = h > 0 ? &MakePicturePiece(kLeft, 0, 0, t, h, t, 0, false, true) : nullptr;
  CSurface* right = h > 0 ? &MakePicturePiece(kRight, w, 0, t, h, 0, 0, false, true) : nullptr;

  // A side pixel's distance k from the rectangle runs from 1 (touching it) to t; D = t - k.
  if (top) {
    // Row 0 is the outermost line of the top, so the row is itself D: with t = 4 it runs 0, 1, 2,
    // 3 towards the rectangle. The rule is called for each pixel rather than once a row, because
    // the noise rule may give neighbours different alphas.
    for (int row = 0; row < t; ++row) {
      for (int x = 0; x < w; ++x) PutPixel(*top, x, row, Over(side(row)));
    }
    // Row 0 of the bottom touches the rectangle, hence the mirrored index.
    for (int row = 0; row < t; ++row) {
      for (int x = 0; x < w; ++x) PutPixel(*bottom, x, row, Over(side(t - 1 - row)));
    }
  }
  for (int index = kCornerTopLeft; index <= kCornerBottomRight; ++index) {
    for (int row = 0; row < t; ++row) {
      for (int column = 0; column < t; ++column) {
        int dx, dy;
        CornerOffsets(index, column, row, t, dx, dy);
        // Goes negative beyond the quarter circle of radius t. With t = 4, offsets (1, 1) give
        // about 2.59 and (4, 4) about -1.66, so a corner rule has to cope with values below 0.
        const double distance = t - std::sqrt(static_cast<double>(dx * dx + dy * dy));
        PutPixel(*corners[index], column, row, Over(corner(distance)));
      }
    }
  }
  if (left) {
    // Left and right alternate row by row. Splitting this into two loops would hand the noise rule
    // its pixels in another order and change the pattern.
    for (int y = 0; y < h; ++y) {
      for (int column = 0; column < t; ++column) PutPixel(*left, column, y, Over(side(column)));
      for (int column = 0; column < t; ++column)
        PutPixel(*right, column, y, Over(side(t - 1 - column)));
    }
  }
}

void COutline::BuildFade() {
  // The test for distance > 0 keeps corner pixels outside the circle clear, since CosineFade would
  // give them a rising alpha.
  auto fade = [this](double distance) { return distance > 0 ? CosineFade(distance, m_thick) : 0; };
  BuildOutside(fade, fade);
}

void COutline::BuildRound() {
  const int full = static_cast<int>(m_colour >> 24);
  // Sides are solid even at D = 0, while corners are cut to a quarter disc. A corner pixel exactly
  // t away is clear: with t = 5, offsets (3, 4) give 0.
  BuildOutside([full](double) { return full; },
               [full](double distance) { return distance > 0 ? full : 0; });
}

void COutline::BuildNoise() {
  const int full = static_cast<int>(m_colour >> 24);
  const int t = m_thick;
  // BuildOutside takes the rule by value, twice; as the rule captures by reference, both copies
  // still draw from this one generator.
  CRandomMT random(static_cast<unsigned>(m_width * m_height));
  // Denser and stronger next to the rectangle; pixels with no strength draw no numbers.
  auto speckle = [&](double distance) {
    // The strength serves first as the chance to keep a pixel, then as the upper limit of its
    // alpha. A pixel uses zero, one or two draws, so the whole pattern depends on the order of the
    // calls.
    const int strength = static_cast<int>(full * std::sin(distance * kPi / (2.0 * t)));
    if (strength < 1) return 0;
    if (random.NextBelow(255) >= strength) return 0;
    return random.NextBelow(strength);
  };
  BuildOutside(speckle, speckle);
}

// ---- Inside and shadow borders ----

void COutline::BuildEmboss() {
  const int t = m_thick, w = m_width, h = m_height;
  if (w == 0 || h == 0) return;
  const int n = std::min(t, w), m = std::min(t, h);
  // The top and left edges use the colour, strongest at the outer edge; the bottom and right use
  // black at the colour's alpha, growing towards theirs. Both measure by t, not by the clipped n
  // or m, so a small rectangle shows a cut-off part of the fade.
  auto light = [&](int i) { return Over(CosineFade(t - i, t)); };
  auto dark = [&](int i) { return static_cast<std::uint32_t>(CosineFade(i, t) & 0xFF) << 24; };
  CSurface& top = MakePicturePiece(kTop, 0, 0, w, m, 0, 0, true, false);
  // Anchored on the lower edge with origin m, so the strip lies inside the rectangle; the right
  // piece does the same with n.
  CSurface& bottom = MakePicturePiece(kBottom, 0, h, w, m, 0, m, true, false);
  CSurface& left = MakePicturePiece(kLeft, 0, 0, n, h, 0, 0, false, true);
  CSurface& right = MakePicturePiece(kRight, w, 0, n, h, n, 0, false, true);
  for (int row = 0; row < m; ++row) {
    for (int x = 0; x < w; ++x) {
      PutPixel(top, x, row, light(row));
      PutPixel(bottom, x, row, dark(row));
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int column = 0; column < n; ++column) {
      PutPixel(left, column, y, light(column));
      PutPixel(right, column, y, dark(column));
    }
  }
}

void COutline::BuildFadeShadow() {
  const int w = m_width, h = m_height;
  if (w == 0 || h == 0) return;
  const int c = std::min({m_thick, h / 2, w / 2});
  if (c <= 0) return;
  // Scales the straight bands; the corners get the same alpha through CosineFade.
  const int full = static_cast<int>(m_colour >> 24);
  // A corner pixel at distance d from the corner's centre fades out towards d = c.
  auto round = [&](double d, bool inside) { return Over(inside ? CosineFade(c - d, c) : 0); };
  // The same curve as CosineFade(c - i, c), written with a sine, so bands and corners join without
  // a step. With c = 4 and full 255, i = 0 to 3 gives 255, 157, 74, 19.
  auto band = [&](int i) {
    return Over(static_cast<int>(full * (1.0 - std::sin(i * kPi / (2.0 * c)))));
  };
  auto distance = [](int a, int b) { return std::sqrt(static_cast<double>(a * a + b * b)); };

  CSurface& topRight = MakePicturePiece(kTopRight, w, 0, c, c, 0, 0, false, false);
  for (int row = 0; row < c; ++row) {
    for (int column = 0; column < c; ++column) {
      // The centre is (w, c), where the right band begins, so the shadow rounds off at its upper
      // end.
      const double d = distance(c - row, column);
      PutPixel(topRight, column, row, round(d, d < c));
    }
  }
  if (h - c > 0) {
    CSurface& right = MakePicturePiece(kRight, w, c, c, h - c, 0, 0, false, true);
    for (int y = 0; y < h - c; ++y) {
      for (int column = 0; column < c; ++column) PutPixel(right, column, y, band(column));
    }
  }
  CSurface& bottomLeft = MakePicturePiece(kBottomLeft, 0, h, c, c, 0, 0, false, false);
  for (int row = 0; row < c; ++row) {
    for (int column = 0; column < c; ++column) {
      // Here the centre is (c, h), the left end of the bottom band.
      const double d = distance(row, c - column);
      PutPixel(bottomLeft, column, row, round(d, d <= c));
    }
  }
  if (w - c > 0) {
    CSurface& bottom = MakePicturePiece(kBottom, c, h, w - c, c, 0, 0, true, false);
    for (int row = 0; row < c; ++row) {
      for (int x = 0; x < w - c; ++x) PutPixel(bottom, x, row, band(row));
    }
  }
  CSurface& bottomRight = MakePicturePiece(kBottomRight, w, h, c, c, 0, 0, false, false);
  for (int row = 0; row < c; ++row) {
    for (int column = 0; column < c; ++column) {
      const double d = distance(row, column);
      PutPixel(bottomRight, column, row, round(d, d <= c));
    }
  }
}

void COutline::BuildFadeInner() {
  const int t = m_thick, w = m_width, h = m_height;
  if (w == 0 || h == 0) return;
  const int n = std::min(t, w), m = std::min(t, h);
  CSurface& topLeft = MakePicturePiece(kTopLeft, 0, 0, n, m, 0, 0, false, false);
  for (int row = 0; row < m; ++row) {
    for (int column = 0; column < n; ++column) {
      // Distances run from the inner point (t, t) and are cut to whole numbers; from t on the
      // pixel takes the full colour. With t = 4, pixel (3, 3) has d = 1 and is faint, while (0, 0)
      // has d = 5 and is solid.
      const int dy = t - row, dx = t - column;
      const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
      PutPixel(topLeft, column, row, d < t ? Over(CosineFade(d, t)) : m_colour);
    }
  }
  // The straight strips begin where the corner picture ends, and are left out when the corner
  // already fills that side.
  if (w - n > 0) {
    CSurface& top = MakePicturePiece(kTop, n, 0, w - n, m, 0, 0, true, false);
    for (int row = 0; row < m; ++row) {
      for (int x = 0; x < w - n; ++x) PutPixel(top, x, row, Over(CosineFade(t - row, t)));
    }
  }
  if (h - m > 0) {
    CSurface& left = MakePicturePiece(kLeft, 0, m, n, h - m, 0, 0, false, true);
    for (int y = 0; y < h - m; ++y) {
      for (int column = 0; column < n; ++column)
        PutPixel(left, column, y, Over(CosineFade(t - column, t)));
    }
  }
}

// ---- Flicker ----

void COutline::DrawFlickerLine(int n, unsigned seed, int startLevel, CSurface& surface, int x0,
                               int y0, int stepX, int stepY) const {
  const int full = static_cast<int>(m_colour >> 24);
  // The line is a chain of short ramps between random levels. n must be at least 1, as 0 would
  // divide by zero below; BuildFlicker ensures this by leaving when a side is 0.
  CRandomMT random(seed);
  int level = startLevel;
  int position = 0;
  bool first = true;
  for (;;) {
    // Keeps the levels well below full strength: with full = 255, a draw of 100 gives 255 * 116 >>
    // 8 = 115. This draw must stay ahead of the one for the length, or the same seed would give
    // another line.
    int next = (full * (random.NextBelow(128) + 16)) >> 8;
    int end = position + random.NextBelow(4) + 2;
    // The inner line starts with a longer ramp.
    if (startLevel == full && first) {
      end += 6;
      first = false;
    }
    // A ramp that would reach the last pixel is stretched to the end and aims back at the start
    // level, so no stub of one pixel remains. With n = 20 and position 16, an end of 19 becomes
    // 20.
    if (end >= n - 1) {
      end = n;
      next = startLevel;
    }
    // The division drops the remainder, so a ramp may stop short of next; the following one starts
    // at next exactly, which keeps the error from adding up. From 0 to 115 over 4 pixels the step
    // is 28 and the alphas are 0, 28, 56, 84.
    const int step = (next - level) / (end - position);
    int alpha = level;
    for (int i = position; i < end; ++i, alpha += step)
      PutPixel(surface, x0 + stepX * i, y0 + stepY * i, Over(alpha));
    if (end >= n) return;
    level = next;
    position = end;
  }
}

void COutline::FillFlickerCorner(CSurface& surface, int corner, unsigned seed) const {
  const int t = m_thick;
  const int full = static_cast<int>(m_colour >> 24);
  CRandomMT random(seed);
  for (int row = 0; row < t; ++row) {
    for (int column = 0; column < t; ++column) {
      int dx, dy;
      CornerOffsets(corner, column, row, t, dx, dy);
      // The fourth power keeps the inner part nearly solid and leaves the flicker to the rim. At
      // half the radius r is 0.0625, so with full = 255 the alpha cannot fall below 253.
      const double r = std::pow(std::sqrt(static_cast<double>(dx * dx + dy * dy)) / t, 4.0);
      int alpha = 0;
      if (r < 1.0) {
        // As r is below 1 and q at most 255, the angle stays under a quarter turn and the alpha
        // never turns negative. Pixels outside the circle draw no number.
        const int q = random.Next() & 0xFF;
        alpha = static_cast<int>(full * std::cos(q * r / 255.0 * kPi / 2.0));
      }
      PutPixel(surface, column, row, Over(alpha));
    }
  }
}

void COutline::BuildFlicker() {
  const int t = m_thick, w = m_width, h = m_height;
  if (w == 0 || h == 0) return;
  const int full = static_cast<int>(m_colour >> 24);
  const std::uint32_t clear = Over(0);
  const auto area = static_cast<unsigned>(w * h);

  // A side: the lines between its outer and inner line in the full colour, the two lines
  // flickering from the same seed (the outer one from 0, the inner one from full strength).
  // Along x (top, bottom) or y (left, right); outer is the column or row of the outer line.
  auto side = [&](const char* name, int x, int y, int sw, int sh, int ox, int oy, bool alongX,
                  int outer, unsigned seed) {
    CSurface& piece = MakePicturePiece(name, x, y, sw, sh, ox, oy, alongX, !alongX);
    const int inner = t - 1 - outer;
    if (t > 2) {
      const CIntRect middle = alongX ? CIntRect(0, 1, sw, t - 1) : CIntRect(1, 0, t - 1, sh);
      FillRectColor(piece, middle, m_colour, nullptr);
    }
    const int length = alongX ? sw : sh;
    for (const auto& [line, start] : {std::pair{outer, 0}, std::pair{inner, full}}) {
      if (alongX) {
        DrawFlickerLine(length, seed, start, piece, 0, line, 1, 0);
      } else {
        DrawFlickerLine(length, seed, start, piece, line, 0, 0, 1);
      }
    }
    return &piece;
  };
  CSurface* left = nullptr;
  CSurface* right = nullptr;
  CSurface* top = nullptr;
  CSurface* bottom = nullptr;
  // The origins make each side overlap the rectangle by one pixel: with w = 100 and t = 4 the left
  // covers x = -3 to 0 and the right 99 to 102. The seeds differ by one between opposite sides, so
  // these do not mirror each other when their lengths are equal.
  if (m_part & kOutlinePartLeft) left = side(kLeft, 0, 0, t, h, t - 1, 0, false, 0, h);
  if (m_part & kOutlinePartRight) right = side(kRight, w, 0, t, h, 1, 0, false, t - 1, h + 1);
  if (m_part & kOutlinePartTop) top = side(kTop, 0, 0, w, t, 0, t - 1, true, 0, w);

  // A corner between two chosen sides: the sides' pixels on the rectangle's corner pixel are
  // cleared first (they would double the corner), and after the corner is filled its own row
  // and column on the sides' inner lines are cleared, but for the corner pixel itself.
  struct SLine {
    int x1, y1, x2, y2;
  };
  auto makeCorner = [&](const char* name, int corner, CSurface* a, CIntPoint onA, CSurface* b,
                        CIntPoint onB, int x, int y, int ox, int oy, unsigned seed, SLine first,
                        SLine second) {
    // A side that was not chosen is still null here, so its corners stay open.
    if (!a || !b) return;
    CSurface& piece = MakePicturePiece(name, x, y, t, t, ox, oy, false, false);
    if (!m_adaptive) {
      PutPixel(*a, onA.x, onA.y, clear);
      PutPixel(*b, onB.x, onB.y, clear);
    }
    FillFlickerCorner(piece, corner, seed);
    // With t = 1 the corner is a single pixel and the line ends at t - 2 would be negative.
    if (t < 2) return;
    for (const SLine& line : {first, second})
      DrawLineOpaque(piece, line.x1, line.y1, line.x2, line.y2, clear, nullptr);
  };
  // The corner overlaps the rectangle by one pixel, as the sides do, so its last row and column
  // fall on their inner lines; both cleared lines stop at t - 2 to spare pixel (t - 1, t - 1).
  makeCorner(kTopLeft, kCornerTopLeft, left, {t - 1, 0}, top, {0, t - 1}, 0, 0, t - 1, t - 1, area,
             {0, t - 1, t - 2, t - 1}, {t - 1, 0, t - 1, t - 2});
  makeCorner(kTopRight, kCornerTopRight, right, {0, 0}, top, {w - 1, t - 1}, w, 0, 1, t - 1,
             area + 1, {1, t - 1, t - 1, t - 1}, {0, 0, 0, t - 2});
  // Made after the upper corners, so it stacks above them, but before the lower corners, which
  // need its surface.
  if (m_part & kOutlinePartBottom) bottom = side(kBottom, 0, h, w, t, 0, 1, true, t - 1, w + 1);
  makeCorner(kBottomLeft, kCornerBottomLeft, left, {t - 1, h - 1}, bottom, {0, 0}, 0, h, t - 1, 1,
             area + 2, {0, 0, t - 2, 0}, {t - 1, 1, t - 1, t - 1});
  makeCorner(kBottomRight, kCornerBottomRight, right, {0, h - 1}, bottom, {w - 1, 0}, w, h, 1, 1,
             area + 4, {1, 0, t - 1, 0}, {0, 1, 0, t - 1});
}
