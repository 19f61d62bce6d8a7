/*
 * Shows an integer as a row of digit cells cut from one strip picture. Prepare fetches the strip
 * from the image cache and derives the cell size, on which the whole layout rests. PlaceDigits
 * then turns the value into positioned digits; size, bounds, hit test and drawing all ask it anew,
 * so they agree and a new value only has to be stored and marked dirty. The strip is borrowed:
 * ReleasePicture returns it before a new Prepare, on release and on destruction.
 */
#include "decor/library/number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "decor/core/decor_kind.h"
#include "foundation/curves.h"
#include "raster/draw_image.h"
#include "raster/image_cache.h"
#include "raster/surface.h"
#include "script/values/command_value.h"
#include "script/values/script_errors.h"

namespace {

// The number decor's reports: source-file id and the line of each check.
constexpr int kNumberFileId = 20306;
constexpr int kLineNoPath = 52;
constexpr int kLineLoadDigits = 60;
constexpr int kLineCellWidth = 71;
constexpr int kLineCellHeight = 80;
constexpr int kLineAlign = 133;

// A pixel's alpha (0..255) times the opacity must exceed this to be hit.
constexpr int kNumberHitAlphaThreshold = 64;
constexpr const char* kAutoSize = "Auto";
constexpr bool kNumberKeepCached = true;

// The cell extent a "w" or "h" value gives: its pixels, or the automatic extent for "Auto".
int CellExtent(const CVariant& value, int automatic, int line) {
  if (value.GetKind() == kKindInt) return value.GetInt();
  if (value.GetKind() == kKindString && value.GetString() == kAutoSize) return automatic;
  // No value is returned after this call, so the function relies on the raise not coming back.
  RaiseScriptInternalError(kNumberFileId, line);
}

}  // namespace

CNumber::CNumber(int x, int y, int orderKey, int blendMode, std::uint8_t sampling,
                 const CFilePath& path, const CVariant& cellWidth, const CVariant& cellHeight,
                 int value, int digit, bool fill, int align, int offset)
    : CSurfaceDecor(x, y, orderKey, blendMode, sampling),
      m_path(path),
      m_cellWidthValue(cellWidth),
      m_cellHeightValue(cellHeight),
      m_digit(digit),
      m_fill(fill),
      m_value(value),
      m_align(align),
      m_offset(offset) {}

CNumber::CNumber(const CNumber& other)
    : CSurfaceDecor(other),
      m_path(other.m_path),
      m_cellWidthValue(other.m_cellWidthValue),
      m_cellHeightValue(other.m_cellHeightValue),
      m_digit(other.m_digit),
      m_fill(other.m_fill),
      m_value(other.m_value),
      m_align(other.m_align),
      m_offset(other.m_offset) {}

CNumber::~CNumber() { ReleasePicture(); }

void CNumber::ReleasePicture() {
  // The null check pairs each release with one successful fetch; a second call does nothing.
  if (m_picture) GetImageCache().Release(m_path);
  m_picture = nullptr;
}

int CNumber::Prepare() {
  ReleasePicture();
  // Set before the checks that can fail, so Start does not repeat a failed load.
  m_prepared = true;
  m_cellWidth = m_cellHeight = 0;
  if (m_path.GetRawName().empty()) RaiseScriptInternalError(kNumberFileId, kLineNoPath);
  m_picture = GetImageCache().GetOrReport(m_path, kNumberKeepCached, CImageCache::kDefaultPriority,
                                          kNumberFileId, kLineLoadDigits);
  if (!m_picture) return 1;
  // The automatic width is an integer division: a strip 205 pixels wide gives cells of 20, and its
  // last 5 columns are never shown.
  m_cellWidth = CellExtent(m_cellWidthValue, m_picture->GetWidth() / 10, kLineCellWidth);
  m_cellHeight = CellExtent(m_cellHeightValue, m_picture->GetHeight(), kLineCellHeight);
  return 0;
}

void CNumber::Start() {
  // The result is ignored: a number whose strip did not load still starts, but draws nothing.
  // After ReleaseActions the prepared flag is still set, so only an explicit Prepare fetches the
  // strip again.
  if (!m_prepared) Prepare();
  CSurfaceDecor::Start();
}

void CNumber::ReleaseActions() {
  ReleasePicture();
  CSurfaceDecor::ReleaseActions();
}

CDecor* CNumber::Clone() const { return new CNumber(*this); }

void CNumber::ReceiveMessage(const CVariant& message) {
  if (message.GetKind() != kKindCommand) return;
  const CCommandValue& command = *message.GetCommand();
  if (command.GetName() != "SetValue") return;
  int value = 0;
  command.ReadParams({CParamSlot("value", &value)});
  SetValue(value);
}

void CNumber::SetValue(int value) {
  m_value = value;
  MarkDirty();
}

int CNumber::GetKind() const { return kDecorNumber; }

std::vector<CNumber::SPlacedDigit> CNumber::PlaceDigits() const {
  // The magnitude's digits, ones digit first; 64 bits so that the lowest int has one too.
  std::vector<int> digits;
  long long rest = std::llabs(static_cast<long long>(m_value));
  // Testing at the end gives the value 0 its single digit.
  do {
    digits.push_back(static_cast<int>(rest % 10));
    rest /= 10;
  } while (rest != 0);
  const int count = static_cast<int>(digits.size());
  const int slots = std::max(count, m_digit);
  // The list runs from the ones digit up, so appended zeros become leading ones: 42 in 4 positions
  // becomes 2, 4, 0, 0. The count above was taken before this and still means the value's own
  // digits.
  if (m_fill) digits.resize(static_cast<std::size_t>(slots), 0);

  const int pitch = GetPitch();
  const int valueWidth = m_cellWidth + pitch * (count - 1);
  const int digitWidth = m_cellWidth + pitch * (m_digit - 1);
  // The position of the ones digit; each higher digit stands one pitch to its left.
  int onesX = 0;
  // Example with cells 20 wide, offset 2 (pitch 22), 3 positions and the value 42: right puts the
  // ones digit at 44 and the tens at 22, left puts them at 22 and 0, centre at 33 and 11. Filled
  // numbers occupy every position, so their alignment makes no difference.
  if (m_align == kAlignRight || m_fill) {
    onesX = pitch * (slots - 1);
  } else if (m_align == kAlignLeft) {
    onesX = pitch * (count - 1);
  } else if (m_align == kAlignCenter) {
    // A value with more digits than positions makes the difference negative, so it sticks out on
    // both sides: 4 digits in the 3 positions above start at -11.
    onesX = pitch * (count - 1) + (digitWidth - valueWidth) / 2;
  } else {
    RaiseScriptInternalError(kNumberFileId, kLineAlign);
  }
  std::vector<SPlacedDigit> placed;
  placed.reserve(digits.size());
  for (std::size_t k = 0; k < digits.size(); ++k)
    placed.push_back({onesX - pitch * static_cast<int>(k), digits[k]});
  return placed;
}

CIntRect CNumber::DigitCell(int digit) const {
  return CIntRect(m_cellWidth * digit, 0, m_cellWidth * (digit + 1), m_cellHeight);
}

void CNumber::GetSize(int& width, int& height) {
  const int count = static_cast<int>(PlaceDigits().size());
  const int slots = std::max(count, m_digit);
  // Counts all positions, including those left blank, whereas GetDrawBounds covers only cells that
  // hold a digit. Right-aligned 42 in the example of PlaceDigits is 64 wide here, but its bounds
  // start at 22.
  width = m_cellWidth + GetPitch() * (slots - 1);
  height = m_cellHeight;
}

void CNumber::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  for (const SPlacedDigit& placed : PlaceDigits())
    UnionRect(out, out, CIntRect(placed.x, 0, placed.x + m_cellWidth, m_cellHeight));
}

bool CNumber::HasContent(const CTransform2D& transform) {
  // The strip is not asked for, so a number without a picture can still report content.
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

bool CNumber::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  const int hitMode = GetHitMode();
  // A forced test overrides the hit mode, but not the visibility or a missing strip.
  if ((!force && hitMode == kHitNone) || !IsEffectivelyVisible() || !m_picture) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible()) return false;
  content.InverseMapPoint(x, y);
  // Rounding down keeps points just left of or above a cell outside it: -0.5 becomes -1, where a
  // plain cast would give 0 and hit the first column.
  x = std::floor(x);
  y = std::floor(y);
  const int px = static_cast<int>(x);
  const int py = static_cast<int>(y);
  const std::vector<SPlacedDigit> digits = PlaceDigits();
  // The topmost digit first: higher digits are drawn over lower ones.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const CIntRect cell(it->x, 0, it->x + m_cellWidth, m_cellHeight);
    if (!force && hitMode == kHitEllipse) {
      if (PointInEllipseF(cell, x, y)) return true;
      continue;
    }
    if (!cell.Contains(px, py)) continue;
    if (!force && hitMode == kHitRect) return true;
    // Without an alpha channel every pixel of the cell is opaque, so the cell test suffices.
    if (!m_picture->HasAlpha()) return true;
    // Moves the point from the placed cell to the digit's cell in the strip: with cells 20 wide, x
    // 25 on a 7 placed at 22 reads column 3 + 140 = 143.
    const int pictureX = px - it->x + m_cellWidth * it->digit;
    // A cell size given in pixels can reach beyond the strip; nothing is drawn there, so it is no
    // hit.
    if (!m_picture->GetBounds().Contains(pictureX, py)) continue;
    const std::uint32_t alpha = m_picture->GetPixel(pictureX, py) >> 24;
    // At opacity 0.5 an alpha of 128 gives 64 and misses, while 130 gives 65 and hits. A miss goes
    // on to the next digit, which may overlap this one.
    if (static_cast<int>(alpha * content.alpha) > kNumberHitAlphaThreshold) return true;
  }
  return false;
}

void CNumber::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (!m_picture) return;
  const CTransform2D content = ContentTransform(transform);
  const auto tint = static_cast<std::uint32_t>(GetColor());
  for (const SPlacedDigit& placed : PlaceDigits()) {
    CTransform2D shift;
    shift.matrix.m20 = placed.x;
    CTransform2D digit = content;
    // The shift is applied inside the decor's own space, so scaling or rotating the number moves
    // its digits along with it.
    digit.Compose(shift);
    const CIntRect cell = DigitCell(placed.digit);
    DrawImage(target, *m_picture, digit, &cell, clip, GetBlend(), GetSampling() != 0, false, false,
              tint);
  }
}

void CNumber::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}
