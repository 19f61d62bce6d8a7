/*
 * Blurs a picture in up to two separable passes and draws the kept result until something it was
 * made from changes. CompileBlurCommand turns the keywords into an action; Begin fixes the margins
 * that size the work surfaces, and Step advances the tween from which DrawPicture and GetBounds
 * both read the current radii. DrawPicture compares picture, radii and source rectangle with the
 * recorded ones and calls Render only on a difference. Begin must come before drawing with
 * overflow, because the margins are 0 until then.
 */
#include "actions/blur_action.h"
#include "actions/action_commands.h"
#include "actions/value_checks.h"

#include <algorithm>
#include <string>

#include "decor/core/decor.h"
#include "decor/core/decor_bound.h"
#include "foundation/math2d.h"
#include "raster/blur.h"
#include "raster/draw_image.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/named_value.h"
#include "script/values/script_errors.h"

namespace {

// Errors raised by the action itself carry this id; the command looks up its "type" word with
// kActionCommandsFileId and kLineTypeWord instead.
constexpr int kBlurFileId = 20172;
constexpr int kLineRange = 25;
constexpr int kLineType = 317;
constexpr int kLineTypeWord = 412;

// The code also selects the blur: "Stack" gives 2, hence kPasses[1], the tent pair, and "Gaus"
// gives 3, the quadratic pair.
constexpr CNamedValue kBlurTypes[] = {
    {"Box", kBlurBox}, {"Stack", kBlurStack}, {"Gaus", kBlurGaus}};

using BlurPass = void (*)(CSurface&, int, int, const CSurface&, const CIntRect*, int, bool);
struct CBlurPasses {
  BlurPass horizontal;
  BlurPass vertical;
};
// Indexed by type - 1.
constexpr CBlurPasses kPasses[] = {
    {BlurBoxH, BlurBoxV}, {BlurTentH, BlurTentV}, {BlurQuadraticH, BlurQuadraticV}};

// A radius as the blur uses it: pixels, 0 up to the largest picture side, so that the margins
// and work surfaces stay within what a picture can hold.
int ClampRadius(int radius) { return std::clamp(radius, 0, kMaxSurfaceSide); }

}  // namespace

CBlurAction::CBlurAction(unsigned timeMs, int type, bool overflow, int widthBegin, int heightBegin,
                         int widthEnd, int heightEnd, double begin, double end, EaseFunction ease)
    : CTweenedPictureEffect(timeMs, ease),
      m_begin(begin),
      m_end(end),
      m_widthBegin(ClampRadius(widthBegin)),
      m_heightBegin(ClampRadius(heightBegin)),
      m_widthEnd(ClampRadius(widthEnd)),
      m_heightEnd(ClampRadius(heightEnd)),
      m_type(type),
      m_overflow(overflow),
      m_value(begin) {
  ChargeWorkPictures();
  if (!IsFraction(begin) || !IsFraction(end)) RaiseScriptInternalError(kBlurFileId, kLineRange);
}

CBlurAction::CBlurAction(const CBlurAction& other)
    : CTweenedPictureEffect(other),
      m_begin(other.m_begin),
      m_end(other.m_end),
      m_widthBegin(other.m_widthBegin),
      m_heightBegin(other.m_heightBegin),
      m_widthEnd(other.m_widthEnd),
      m_heightEnd(other.m_heightEnd),
      m_type(other.m_type),
      m_overflow(other.m_overflow),
      m_value(other.m_value) {
  // The two surfaces are not copied but start new, so they have to be charged again here.
  ChargeWorkPictures();
}

void CBlurAction::ChargeWorkPictures() {
  m_pass.ChargeTo(&DecorBytes());
  m_blurred.ChargeTo(&DecorBytes());
}

bool CBlurAction::Begin(CDecor& decor) {
  m_value = m_begin;
  m_decor = &decor;
  // Taking the larger end of the tween keeps the work surfaces at one size while the radii move:
  // from 8 to 3 the margin stays 8, and no frame has to allocate for a new radius.
  m_marginX = m_overflow ? std::max(m_widthBegin, m_widthEnd) : 0;
  m_marginY = m_overflow ? std::max(m_heightBegin, m_heightEnd) : 0;
  decor.MarkDirty();
  return true;
}

void CBlurAction::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  const double value = m_tween.InterpolateReal(m_begin, m_end);
  // The decor is marked only when the value moves; the radii are read from the tween itself, not
  // from m_value.
  if (value == m_value) return;
  decor.MarkDirty();
  m_value = value;
}

void CBlurAction::End(CDecor& decor) {
  m_pass.Free();
  m_blurred.Free();
  // Null matches no picture, so the next DrawPicture renders again. If the old key outlived the
  // freed surface, it could match and nothing would be drawn.
  m_cachedPicture = nullptr;
  m_decor = nullptr;
  CPictureEffect::End(decor);
}

void CBlurAction::Render(const CSurface& picture, const CIntRect& source, int rx, int ry) {
  // The constructor stores the type unchecked, so it has to be tested here before it indexes
  // kPasses.
  if (m_type < kBlurBox || m_type > kBlurGaus) RaiseScriptInternalError(kBlurFileId, kLineType);
  const CBlurPasses& passes = kPasses[m_type - 1];
  const int width = source.Width() + 2 * m_marginX;
  const int height = source.Height() + 2 * m_marginY;
  const bool twoPasses = rx > 0 && ry > 0;
  // The surfaces start clear: a source rectangle reaching beyond the picture leaves pixels the
  // passes never write. A picture too large to blur leaves m_blurred empty: nothing is drawn.
  if (m_blurred.GetWidth() != width || m_blurred.GetHeight() != height) {
    if (m_blurred.CreateFilled(width, height, 0) != 0) m_blurred.Free();
  }
  if (!twoPasses) {
    // A single pass writes straight into m_blurred, so the intermediate picture would only hold
    // bytes charged to the decors.
    m_pass.Free();
  } else if (m_pass.GetWidth() != width || m_pass.GetHeight() != height) {
    if (m_pass.CreateFilled(width, height, 0) != 0) {
      m_pass.Free();
      // The second pass has no input without m_pass, so the result is dropped too; its being empty
      // is the one sign of failure that the test below and DrawPicture look at.
      m_blurred.Free();
    }
  }
  if (!m_blurred.IsAllocated()) return;
  // Overflow produces a soft edge around the picture, which needs alpha even when the picture
  // itself is opaque.
  const bool alpha = m_overflow || picture.HasAlpha();
  m_blurred.SetHasAlpha(alpha);
  m_pass.SetHasAlpha(alpha);
  if (twoPasses) {
    // The vertical pass must read just the columns the horizontal one spread into. With a source
    // 100 wide, a margin of 8 and rx 3, width is 116, t is 5 and u is -5: columns 5 to 111, which
    // is 100 plus 3 on each side. Vertically the rectangle still covers only the source rows, as
    // nothing has spread there yet.
    const int t = m_overflow ? m_marginX - rx : 0;
    const int u = m_overflow ? rx - m_marginX : 0;
    passes.horizontal(m_pass, m_marginX, m_marginY, picture, &source, rx, m_overflow);
    const CIntRect spread(t, m_marginY, width + u, height - m_marginY);
    passes.vertical(m_blurred, t, m_marginY, m_pass, &spread, ry, m_overflow);
  } else if (rx > 0) {
    passes.horizontal(m_blurred, m_marginX, m_marginY, picture, &source, rx, m_overflow);
  } else {
    passes.vertical(m_blurred, m_marginX, m_marginY, picture, &source, ry, m_overflow);
  }
}

void CBlurAction::DrawPicture(CSurface& target, const CSurface& picture,
                              const CTransform2D& transform, const CIntRect* srcRect,
                              const CIntRect* clip, int blendMode, bool smooth,
                              std::uint32_t tint) {
  const int rx = GetRadiusX();
  const int ry = GetRadiusY();
  const CIntRect source = srcRect != nullptr ? *srcRect : picture.GetBounds();
  const bool changed = &picture != m_cachedPicture || rx != m_cachedRadiusX ||
                       ry != m_cachedRadiusY || source != m_cachedSource;
  // The key is recorded even when both radii are 0 and nothing is rendered: a later radius above 0
  // differs from it and so forces a Render.
  if (changed) {
    m_cachedPicture = &picture;
    m_cachedRadiusX = rx;
    m_cachedRadiusY = ry;
    m_cachedSource = source;
  }
  if (rx == 0 && ry == 0) {
    // The plain picture: its source rectangle only, as the blurred path draws it.
    DrawImage(target, picture, transform, srcRect, clip, blendMode, smooth, false, false, tint);
    return;
  }
  if (changed) Render(picture, source, rx, ry);
  // After a failed Render the key still matches, so the allocation is not tried again each frame,
  // only once the picture, a radius or the source changes.
  if (!m_blurred.IsAllocated()) return;
  if (!m_overflow) {
    DrawImage(target, m_blurred, transform, nullptr, clip, blendMode, smooth, false, false, tint);
    return;
  }
  // Only the part the current radii reach is drawn; the rest of the margin can still hold pixels
  // from an earlier, larger radius, as the surface is not cleared between renders. With margin 8
  // and rx 3 drawing starts at column 5, and the shift by -3 puts column 8, the source's left
  // edge, back at 0.
  const CIntRect spread(m_marginX - rx, m_marginY - ry, m_blurred.GetWidth() - m_marginX + rx,
                        m_blurred.GetHeight() - m_marginY + ry);
  CTransform2D shifted = transform;
  CTransform2D back;
  back.matrix.Translate(-rx, -ry);
  shifted.Compose(back);
  DrawImage(target, m_blurred, shifted, &spread, clip, blendMode, smooth, false, false, tint);
}

void CBlurAction::DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform,
                           int width, int height, const CIntRect* clip, int blendMode) {
  DrawColorRect(target, colour, transform, width, height, clip, blendMode);
}

// A 100 by 50 picture with radii 3 and 2 gives (-3, -2, 103, 52), the same area DrawPicture covers
// with its shift.
void CBlurAction::GetBounds(int width, int height, CIntRect& out) {
  out = CIntRect(0, 0, width, height);
  if (!m_overflow) return;
  const int rx = GetRadiusX();
  const int ry = GetRadiusY();
  out = CIntRect(-rx, -ry, width + rx, height + ry);
}

void CompileBlurCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block) {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  float begin = 0.0f;
  float end = 100.0f;
  int widthBegin = 0;
  int heightBegin = 0;
  int widthEnd = 0;
  int heightEnd = 0;
  std::string type = "Box";
  bool overflow = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to),
                                            {"time", &time},
                                            {"step", &ease},
                                            CKeywordParameter::Percent("begin", &begin),
                                            CKeywordParameter::Percent("end", &end),
                                            {"w_begin", &widthBegin},
                                            {"h_begin", &heightBegin},
                                            {"w_end", &widthEnd},
                                            {"h_end", &heightEnd},
                                            {"type", &type},
                                            {"overflow", &overflow}});
  // Looked up before the deferred test, so the word is checked in deferred compilation as well.
  const int typeCode = ParseNamedWord(kBlurTypes, type, kActionCommandsFileId, kLineTypeWord);
  // The action checks begin and end as it is built, whether or not code is emitted.
  auto action = std::make_unique<CBlurAction>(static_cast<unsigned>(time), typeCode, overflow,
                                              widthBegin, heightBegin, widthEnd, heightEnd,
                                              begin * 0.01, end * 0.01, ease);
  // In deferred compilation the action built above is simply destroyed; otherwise the block takes
  // ownership of it.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::move(action));
}
