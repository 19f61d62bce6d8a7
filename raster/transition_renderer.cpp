#include "raster/transition_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/sjis_string.h"
#include "raster/draw_image.h"
#include "raster/surface.h"

namespace {

constexpr double kLimit = 16777216.0;  // 2^24

int CeilInt(double v) { return TruncLimited(std::ceil(v)); }

// The cosine table entry at trunc(p x 4096) & 4095: a full turn over the progress range.
double CosOfProgressTurn(double p) {
  const int index = static_cast<int>(std::trunc(p * kSineTableSteps)) & (kSineTableSteps - 1);
  return SineTable()[index + kSineQuarterTurn];
}

// Both edges from RoundToInt(half +- half x c), ordered.
void TurnEdges(int size, double p, int& low, int& high) {
  const double half = size / 2.0;
  const double c = CosOfProgressTurn(p);
  const int a = RoundToInt(half - half * c);
  const int b = RoundToInt(half + half * c);
  low = std::min(a, b);
  high = std::max(a, b);
}

}  // namespace

double SinFromTable(double radians) { return SineTable()[AngleToSineIndex(radians)]; }

double CosFromTable(double radians) {
  return SineTable()[AngleToSineIndex(radians) + kSineQuarterTurn];
}

int TruncLimited(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -kLimit, kLimit));
}

// ---- Construction and frame set-up ----------------------------------------------------------

CTransitionRenderer::CTransitionRenderer()
    : CTransitionRenderer(static_cast<std::uint32_t>(CrtRand())) {}

CTransitionRenderer::CTransitionRenderer(std::uint32_t seedWord) : m_seedWord(seedWord) {
  BuildSineTable();
  m_transform.matrix.SetIdentity();
  m_transform.alpha = 1.0;
  m_transform.translationOnly = true;
}

CTransitionRenderer::~CTransitionRenderer() = default;

bool CTransitionRenderer::Begin(CSurface& dst, const CTransform2D& transform, const CSurface* src,
                                const CIntRect* srcRect, const CIntRect* clipRect, double progress,
                                int mode, bool smooth, std::uint32_t tint, std::uint32_t value) {
  if (!(progress >= 0.0 && progress <= 1.0)) return false;
  if (src != nullptr && value == 0) return false;
  if (src == nullptr && (value >> 24) == 0) return false;
  if (src == nullptr && srcRect == nullptr) return false;
  if (srcRect != nullptr) {
    m_originX = srcRect->left;
    m_originY = srcRect->top;
    m_width = srcRect->Width();
    m_height = srcRect->Height();
  } else {
    m_originX = 0;
    m_originY = 0;
    m_width = src->GetWidth();
    m_height = src->GetHeight();
  }
  m_dst = &dst;
  m_src = src;
  m_clip = clipRect;
  m_mode = mode;
  m_smooth = smooth;
  m_tint = tint;
  m_value = value;
  m_transform = transform;
  m_visible = CIntRect(0, 0, m_width, m_height);
  if (clipRect != nullptr && transform.IsTranslationOnly()) {
    CIntRect window = *clipRect;
    transform.InverseMapRectBounds(window);
    m_visible.left = std::max(window.left, 0);
    m_visible.top = std::max(window.top, 0);
    m_visible.right = std::min(window.right, m_width);
    m_visible.bottom = std::min(window.bottom, m_height);
  }
  return true;
}

bool CTransitionRenderer::BeginFrame(CSurface& dst, const CTransform2D& transform,
                                     const CSurface* src, const CIntRect* srcRect,
                                     const CIntRect* clipRect, double progress, int mode,
                                     bool smooth, std::uint32_t tint, std::uint32_t value) {
  if (!Begin(dst, transform, src, srcRect, clipRect, progress, mode, smooth, tint, value)) {
    return false;
  }
  if (progress == 0.0) {
    DrawRect(0, 0, m_width, m_height);
    return false;
  }
  return true;
}

bool CTransitionRenderer::BeginFrameUnlessDone(CSurface& dst, const CTransform2D& transform,
                                               const CSurface* src, const CIntRect* srcRect,
                                               const CIntRect* clipRect, double progress, int mode,
                                               bool smooth, std::uint32_t tint,
                                               std::uint32_t value) {
  if (progress == 1.0) return false;
  return BeginFrame(dst, transform, src, srcRect, clipRect, progress, mode, smooth, tint, value);
}

void CTransitionRenderer::Seed(double progress) {
  const double seed = std::trunc(progress * 1000.0 + double(m_seedWord));
  m_random.Seed(static_cast<unsigned>(static_cast<std::uint64_t>(seed)));
}

// ---- Drawing primitives ---------------------------------------------------------------------

void CTransitionRenderer::DrawPart(int x, int y, const CIntRect& sourceRect) {
  if (sourceRect.IsEmpty()) return;
  CTransform2D placed = m_transform;
  CTransform2D offset;
  offset.matrix.m20 = x;
  offset.matrix.m21 = y;
  placed.Compose(offset);
  if (m_src != nullptr) {
    DrawImage(*m_dst, *m_src, placed, &sourceRect, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    DrawColorRect(*m_dst, m_value, placed, sourceRect.Width(), sourceRect.Height(), m_clip, m_mode);
  }
}

void CTransitionRenderer::DrawPartScaled(double x, double y, const CIntRect& sourceRect,
                                         CSize size) {
  if (sourceRect.IsEmpty() || size.width <= 0 || size.height <= 0) return;
  CTransform2D placed = m_transform;
  CTransform2D offset;
  if (m_src != nullptr) {
    offset.matrix.Scale(double(size.width) / sourceRect.Width(),
                        double(size.height) / sourceRect.Height());
    offset.matrix.Translate(x, y);
    offset.translationOnly = false;
    placed.Compose(offset);
    DrawImage(*m_dst, *m_src, placed, &sourceRect, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    offset.matrix.m20 = x;
    offset.matrix.m21 = y;
    placed.Compose(offset);
    DrawColorRect(*m_dst, m_value, placed, size.width, size.height, m_clip, m_mode);
  }
}

CIntRect CTransitionRenderer::SourceRect(int x, int y, int w, int h) const {
  return CIntRect(m_originX + x, m_originY + y, m_originX + x + w, m_originY + y + h);
}

void CTransitionRenderer::DrawRect(int x, int y, int w, int h) {
  // Widths come from effect formulas and may be far outside the image; work in 64 bits.
  std::int64_t left = x;
  std::int64_t top = y;
  std::int64_t right = left + w;
  std::int64_t bottom = top + h;
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, m_width);
  bottom = std::min<std::int64_t>(bottom, m_height);
  if (left >= right || top >= bottom) return;
  const int l = static_cast<int>(left);
  const int t = static_cast<int>(top);
  const int cw = static_cast<int>(right - left);
  const int ch = static_cast<int>(bottom - top);
  if (m_batching) {
    MarkRect(l, t, cw, ch);
  } else {
    DrawPart(l, t, SourceRect(l, t, cw, ch));
  }
}

void CTransitionRenderer::DrawRowShifted(int y, int dx) {
  DrawPart(dx, y, SourceRect(0, y, m_width, 1));
}

void CTransitionRenderer::DrawRowFrom(int y, int sourceY) {
  DrawPart(0, y, SourceRect(0, sourceY, m_width, 1));
}

void CTransitionRenderer::DrawRowScaled(int y, double factor) {
  const int width = TruncLimited(m_width * factor);
  const int x = TruncLimited(-(m_width / 2) * (factor - 1.0));
  DrawPartScaled(x, y, SourceRect(0, y, m_width, 1), CSize{width, 1});
}

void CTransitionRenderer::DrawColumnShifted(int x, int dy) {
  DrawPart(x, dy, SourceRect(x, 0, 1, m_height));
}

void CTransitionRenderer::DrawColumnFrom(int x, int sourceX) {
  DrawPart(x, 0, SourceRect(sourceX, 0, 1, m_height));
}

void CTransitionRenderer::DrawColumnScaled(int x, double factor) {
  const int height = TruncLimited(m_height * factor);
  const int y = TruncLimited((factor - 1.0) * -(m_height / 2));
  DrawPartScaled(x, y, SourceRect(x, 0, 1, m_height), CSize{1, height});
}

void CTransitionRenderer::DrawMarkedColumns() {
  if (!BeginBatch()) {
    for (int x = 0; x < m_width; ++x) {
      if (m_columns[static_cast<std::size_t>(x)] != 0) DrawColumn(x);
    }
    return;
  }
  // Whole columns: one mask row, repeated down the visible window.
  const std::size_t width = static_cast<std::size_t>(m_visible.Width());
  std::uint8_t* first = MaskRow(m_visible.top);
  std::memcpy(first, m_columns.data() + m_visible.left, width);
  for (int y = m_visible.top + 1; y < m_visible.bottom; ++y) std::memcpy(MaskRow(y), first, width);
  EndBatch();
}

// ---- Batched drawing ------------------------------------------------------------------------

void CTransitionRenderer::GatherFill(const CIntRect& block, int x, int y) {
  CIntRect target;
  if (!ClipRect(target, block, m_visible)) return;
  const std::uint32_t pixel = m_gathered ? m_src->GetRow(m_originY + y)[m_originX + x] : 0;
  for (int row = target.top; row < target.bottom; ++row) {
    if (m_gathered) {
      std::uint32_t* to = m_scratch->GetRow(row - m_visible.top) + (target.left - m_visible.left);
      std::fill(to, to + target.Width(), pixel);
    }
    std::uint8_t* keep = MaskRow(row) + (target.left - m_visible.left);
    std::fill(keep, keep + target.Width(), std::uint8_t{1});
  }
}

bool CTransitionRenderer::BeginBatch(bool gather) {
  const CMatrix3& m = m_transform.matrix;
  const bool wholePixelShift = m.m00 == 1.0 && m.m01 == 0.0 && m.m10 == 0.0 && m.m11 == 1.0 &&
                               m.m20 == std::floor(m.m20) && m.m21 == std::floor(m.m21) &&
                               std::fabs(m.m20) < kLimit && std::fabs(m.m21) < kLimit;
  m_batching = wholePixelShift && !m_visible.IsEmpty() && m_dst->IsAllocated();
  m_gathered = m_batching && gather && m_src != nullptr;
  if (m_gathered) {
    if (m_scratch == nullptr) m_scratch = std::make_unique<CSurface>();
    if ((m_scratch->GetWidth() != m_visible.Width() ||
         m_scratch->GetHeight() != m_visible.Height()) &&
        m_scratch->Create(m_visible.Width(), m_visible.Height()) != CSurface::kOk) {
      m_batching = m_gathered = false;
    } else {
      m_scratch->SetHasAlpha(m_src->HasAlpha());
    }
  }
  if (m_batching) {
    m_mask.assign(static_cast<std::size_t>(m_visible.Width()) * m_visible.Height(), 0);
  }
  return m_batching;
}

void CTransitionRenderer::GatherCell(int x, int y, const CIntRect& cell) {
  CIntRect target;
  if (!ClipRect(target, CIntRect(x, y, x + cell.Width(), y + cell.Height()), m_visible)) return;
  for (int row = target.top; row < target.bottom; ++row) {
    if (m_gathered) {
      const std::uint32_t* from =
          m_src->GetRow(m_originY + cell.top + row - y) + m_originX + cell.left + (target.left - x);
      std::uint32_t* to = m_scratch->GetRow(row - m_visible.top) + (target.left - m_visible.left);
      std::memcpy(to, from, sizeof(std::uint32_t) * target.Width());
    }
    std::uint8_t* keep = MaskRow(row) + (target.left - m_visible.left);
    std::fill(keep, keep + target.Width(), std::uint8_t{1});
  }
}

void CTransitionRenderer::MarkRect(int x, int y, int w, int h) {
  CIntRect r;
  if (!ClipRect(r, CIntRect(x, y, x + w, y + h), m_visible)) return;
  const int stride = m_visible.Width();
  for (int row = r.top; row < r.bottom; ++row) {
    std::uint8_t* line = m_mask.data() + static_cast<std::size_t>(row - m_visible.top) * stride;
    std::memset(line + (r.left - m_visible.left), 1, static_cast<std::size_t>(r.Width()));
  }
}

void CTransitionRenderer::EndBatch() {
  if (!m_batching) return;
  m_batching = false;
  // The destination area of the visible window.
  const int dx = static_cast<int>(m_transform.matrix.m20);
  const int dy = static_cast<int>(m_transform.matrix.m21);
  CIntRect area(m_visible.left + dx, m_visible.top + dy, m_visible.right + dx,
                m_visible.bottom + dy);
  if (!ClipRect(area, area, m_dst->GetBounds())) return;
  if (m_clip != nullptr && !ClipRect(area, area, *m_clip)) return;
  const int width = area.Width();
  m_saved.resize(static_cast<std::size_t>(width) * area.Height());
  for (int y = area.top; y < area.bottom; ++y) {
    std::memcpy(m_saved.data() + static_cast<std::size_t>(y - area.top) * width,
                m_dst->GetRow(y) + area.left, sizeof(std::uint32_t) * width);
  }
  if (m_gathered) {
    CTransform2D placed = m_transform;
    CTransform2D offset;
    offset.matrix.m20 = m_visible.left;
    offset.matrix.m21 = m_visible.top;
    placed.Compose(offset);
    DrawImage(*m_dst, *m_scratch, placed, nullptr, m_clip, m_mode, m_smooth, false, false, m_tint);
  } else {
    DrawPart(m_visible.left, m_visible.top,
             SourceRect(m_visible.left, m_visible.top, m_visible.Width(), m_visible.Height()));
  }
  const int stride = m_visible.Width();
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* keep = m_mask.data() +
                               static_cast<std::size_t>(y - dy - m_visible.top) * stride +
                               (area.left - dx - m_visible.left);
    const std::uint32_t* saved = m_saved.data() + static_cast<std::size_t>(y - area.top) * width;
    std::uint32_t* row = m_dst->GetRow(y) + area.left;
    for (int i = 0; i < width; ++i) {
      // Branch-free select: dithered masks defeat prediction. keep[i] is 0 or 1.
      const std::uint32_t drawn = 0u - static_cast<std::uint32_t>(keep[i]);
      row[i] = (row[i] & drawn) | (saved[i] & ~drawn);
    }
  }
}

// ---- Bounds functions -----------------------------------------------------------------------

void TurnHBounds(CIntRect& out, int w, int h, double p) {
  TurnEdges(w, p, out.left, out.right);
  out.top = 0;
  out.bottom = h;
}

void TurnVBounds(CIntRect& out, int w, int h, double p) {
  TurnEdges(h, p, out.top, out.bottom);
  out.left = 0;
  out.right = w;
}

void ShakeHLineBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt((p * 64 + 1) / 2);
  out = CIntRect(-k, 0, w + k, h);
}

void ShakeVLineBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt((p * 64 + 1) / 2);
  out = CIntRect(0, -k, w, h + k);
}

void ShakeRectBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(p * 15);
  out = CIntRect(-k, -k, w + k, h + k);
}

void ScratchUpDownBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(w / 4.0);
  out = CIntRect(-k, 0, w + k, h);
}

void ScratchLeftRightBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(w / 4.0);
  out = CIntRect(0, -k, w, h + k);
}

void FatHBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(w * p / 2);
  out = CIntRect(-k, 0, w + k, h);
}

void FatVBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(h * p / 2);
  out = CIntRect(0, -k, w, h + k);
}

void ImageBounds(CIntRect& out, int w, int h, double p) { out = CIntRect(0, 0, w, h); }

void WaveBounds(CIntRect& out, int w, int h, double p) {
  const int k = CeilInt(p * 255);
  out = CIntRect(-k, 0, w + k, h);
}

void TensileLeftBounds(CIntRect& out, int w, int h, double p) { out = CIntRect(-32768, 0, w, h); }

void TensileRightBounds(CIntRect& out, int w, int h, double p) {
  out = p == 1.0 ? CIntRect() : CIntRect(0, 0, 32767, h);
}

void TensileDownBounds(CIntRect& out, int w, int h, double p) {
  out = p == 1.0 ? CIntRect() : CIntRect(0, 0, w, 32767);
}

void TensileUpBounds(CIntRect& out, int w, int h, double p) {
  out = p == 1.0 ? CIntRect() : CIntRect(0, -32768, w, h);
}

// ---- Name table -----------------------------------------------------------------------------

const std::vector<CTransitionEntry>& GetTransitionTable() {
  using R = CTransitionRenderer;
  static const std::vector<CTransitionEntry> table = {
      {"LinearDown", &R::LinearDown, nullptr},
      {"LinearUp", &R::LinearUp, nullptr},
      {"LinearLeft", &R::LinearLeft, nullptr},
      {"LinearRight", &R::LinearRight, nullptr},
      {"RectCenter", &R::RectCenter, nullptr},
      {"RectTopLeft", &R::RectTopLeft, nullptr},
      {"RectTopRight", &R::RectTopRight, nullptr},
      {"RectBottomLeft", &R::RectBottomLeft, nullptr},
      {"RectBottomRight", &R::RectBottomRight, nullptr},
      {"BoxCenter", &R::BoxCenter, nullptr},
      {"BoxTopLeft", &R::BoxTopLeft, nullptr},
      {"BoxTopRight", &R::BoxTopRight, nullptr},
      {"BoxBottomLeft", &R::BoxBottomLeft, nullptr},
      {"BoxBottomRight", &R::BoxBottomRight, nullptr},
      {"CircleTop", &R::CircleTop, nullptr},
      {"CircleBottom", &R::CircleBottom, nullptr},
      {"CircleLeft", &R::CircleLeft, nullptr},
      {"CircleRight", &R::CircleRight, nullptr},
      {"CircleCenter", &R::CircleCenter, nullptr},
      {"HoleTop", &R::HoleTop, nullptr},
      {"HoleBottom", &R::HoleBottom, nullptr},
      {"HoleLeft", &R::HoleLeft, nullptr},
      {"HoleRight", &R::HoleRight, nullptr},
      {"HoleCenter", &R::HoleCenter, nullptr},
      {"BlindRight", &R::BlindRight, nullptr},
      {"BlindLeft", &R::BlindLeft, nullptr},
      {"BlindUp", &R::BlindUp, nullptr},
      {"BlindDown", &R::BlindDown, nullptr},
      {"BlindSlant", &R::BlindSlant, nullptr},
      {"CurtainLeft", &R::CurtainLeft, nullptr},
      {"CurtainRight", &R::CurtainRight, nullptr},
      {"CurtainUp", &R::CurtainUp, nullptr},
      {"CurtainDown", &R::CurtainDown, nullptr},
      {"TerecoH", &R::TerecoH, nullptr},
      {"TerecoV", &R::TerecoV, nullptr},
      {"TerecoHDouble", &R::TerecoHDouble, nullptr},
      {"TerecoVDouble", &R::TerecoVDouble, nullptr},
      {"FanCenter", &R::FanCenter, nullptr},
      {"FanTop", &R::FanTop, nullptr},
      {"FanBottom", &R::FanBottom, nullptr},
      {"FanLeft", &R::FanLeft, nullptr},
      {"FanRight", &R::FanRight, nullptr},
      {"FanCenterDouble", &R::FanCenterDouble, nullptr},
      {"ShaveAll", &R::ShaveAll, nullptr},
      {"ShaveDown", &R::ShaveDown, nullptr},
      {"ShaveUp", &R::ShaveUp, nullptr},
      {"ShaveLeft", &R::ShaveLeft, nullptr},
      {"ShaveRight", &R::ShaveRight, nullptr},
      {"ShaveCircle", &R::ShaveCircle, nullptr},
      {"ShaveHole", &R::ShaveHole, nullptr},
      {"DitherRegular", &R::DitherRegular, nullptr},
      {"DitherRandom", &R::DitherRandom, nullptr},
      {"TileLeftTop", &R::TileLeftTop, nullptr},
      {"TurnH", &R::TurnH, &TurnHBounds},
      {"TurnV", &R::TurnV, &TurnVBounds},
      {"ShakeHLine", &R::ShakeHLine, &ShakeHLineBounds},
      {"ShakeVLine", &R::ShakeVLine, &ShakeVLineBounds},
      {"ShakeRect", &R::ShakeRect, &ShakeRectBounds},
      {"ScratchDown", &R::ScratchDown, &ScratchUpDownBounds},
      {"ScratchUp", &R::ScratchUp, &ScratchUpDownBounds},
      {"ScratchLeft", &R::ScratchLeft, &ScratchLeftRightBounds},
      {"ScratchRight", &R::ScratchRight, &ScratchLeftRightBounds},
      {"FatH", &R::FatH, &FatHBounds},
      {"FatV", &R::FatV, &FatVBounds},
      {"SlimH", &R::SlimH, &ImageBounds},
      {"SlimV", &R::SlimV, &ImageBounds},
      {"Wave", &R::Wave, &WaveBounds},
      {"WaveSmall", &R::WaveSmall, &WaveBounds},
      {"TensileLeft", &R::TensileLeft, &TensileLeftBounds},
      {"TensileRight", &R::TensileRight, &TensileRightBounds},
      {"TensileDown", &R::TensileDown, &TensileDownBounds},
      {"TensileUp", &R::TensileUp, &TensileUpBounds},
      {"Mosaic", &R::Mosaic, &ImageBounds},
      {"SlashH", &R::SlashH, nullptr},
      {"SlashV", &R::SlashV, nullptr},
      {"LinearTopLeft", &R::LinearTopLeft, nullptr},
      {"LinearTopRight", &R::LinearTopRight, nullptr},
      {"LinearBottomLeft", &R::LinearBottomLeft, nullptr},
      {"LinearBottomRight", &R::LinearBottomRight, nullptr},
  };
  return table;
}

const CTransitionEntry* FindTransition(const std::string& name) {
  for (const CTransitionEntry& entry : GetTransitionTable()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}
