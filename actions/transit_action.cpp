/*
 * Draws a decor blended with a second picture, or wiped along it, while a value runs between two
 * fractions, and compiles the two script commands that set this up. The shared base holds the
 * tween, the value and the second picture: Begin takes the picture from the image cache, Step
 * moves the value and marks the decor dirty, and End or the destructor gives the picture back. The
 * derived classes read that value and picture at each draw. The compile functions parse the
 * keywords, turn percents into fractions and append the finished action to a code block.
 */
#include "actions/transit_action.h"
#include "actions/value_checks.h"

#include <string>
#include <vector>

#include "decor/core/decor.h"
#include "raster/draw_image.h"
#include "raster/image_cache.h"
#include "raster/mask_wipe.h"
#include "raster/surface.h"
#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"
#include "script/values/script_errors.h"

namespace {

// Ids and line numbers handed to the error and load reports. They do not follow the lines of this
// source, so moving code here is no reason to change them.
constexpr int kTransitFileId = 20178;
constexpr int kUniversalTransitFileId = 20180;
constexpr int kLineTransitRange = 18;
constexpr int kLineFade = 20;
constexpr int kLineLoad = 87;

// Where the second pictures stand in the cache's purge list.
constexpr int kCachePriority = 1000;

// The keywords both commands share after the file's.
struct CTransitValues {
  std::string to;
  int time = 0;
  EaseFunction ease = easing::Linear;
  // Percents as the script writes them; the compile functions scale them to the fractions the
  // constructors accept.
  float begin = 0.0f;
  float end = 100.0f;
  CFilePath file;
};

void ParseTransitKeywords(CScriptCompiler& compiler, CCommandInterface& command,
                          const char* fileKeyword, CTransitValues& values, int* fade) {
  std::vector<CKeywordParameter> keywords = {CKeywordParameter::DecorList("to", &values.to),
                                             {"time", &values.time},
                                             {"step", &values.ease},
                                             CKeywordParameter::Percent("begin", &values.begin),
                                             CKeywordParameter::Percent("end", &values.end),
                                             {fileKeyword, &values.file}};
  // Only the mask command passes a fade, so the plain transit command does not register that
  // keyword at all.
  if (fade != nullptr) keywords.emplace_back("fade", fade);
  compiler.ParseKeywordParameters(command, keywords);
}

}  // namespace

CPictureFileEffect::CPictureFileEffect(unsigned timeMs, const CFilePath& file, double begin,
                                       double end, EaseFunction ease, int fileId, int rangeLine)
    : m_begin(begin),
      m_end(end),
      m_tween(timeMs, ease, 1),
      m_file(file),
      m_fileId(fileId),
      m_value(begin) {
  // Both ends are checked here because the value is never clamped later. The file id comes from
  // the derived class, so the error names the right command.
  if (!IsFraction(begin) || !IsFraction(end)) RaiseScriptInternalError(fileId, rangeLine);
}

// The picture pointer is left null on purpose: copying it would make two effects release the one
// reference taken by Begin. The copy fetches its own picture when it begins.
CPictureFileEffect::CPictureFileEffect(const CPictureFileEffect& other)
    : CPictureEffect(other),
      m_begin(other.m_begin),
      m_end(other.m_end),
      m_tween(other.m_tween),
      m_file(other.m_file),
      m_fileId(other.m_fileId),
      m_value(other.m_value) {}

// Covers an effect that is destroyed without having been ended.
CPictureFileEffect::~CPictureFileEffect() { ReleasePicture(); }

// Clearing the pointer makes a repeated call harmless, so End followed by the destructor gives the
// picture back once.
void CPictureFileEffect::ReleasePicture() {
  if (m_picture == nullptr) return;
  GetImageCache().ReleaseImage(m_picture);
  m_picture = nullptr;
}

bool CPictureFileEffect::Begin(CDecor& decor) {
  m_value = m_begin;
  // A picture held from an earlier Begin goes back first; overwriting the pointer would lose that
  // reference.
  ReleasePicture();
  m_picture = GetImageCache().GetOrReport(m_file, true, kCachePriority, m_fileId, kLineLoad);
  decor.MarkDirty();
  // A failed load still counts as begun: the pointer is null, the value keeps moving, and the draw
  // methods skip their work.
  return true;
}

void CPictureFileEffect::Step(CDecor& decor, unsigned elapsedMs) {
  m_tween.Advance(elapsedMs);
  const double value = m_tween.InterpolateReal(m_begin, m_end);
  // An unchanged value asks for no redraw, for example when begin and end are equal. The exact
  // comparison works because the same inputs give the same double.
  if (value == m_value) return;
  m_value = value;
  decor.MarkDirty();
}

// The picture is given back as soon as the effect ends, so the cache reference does not last until
// the object is destroyed.
void CPictureFileEffect::End(CDecor& decor) {
  ReleasePicture();
  CPictureEffect::End(decor);
}

void CPictureFileEffect::GetBounds(int width, int height, CIntRect& out) {
  out = CIntRect(0, 0, width, height);
}

CTransitAction::CTransitAction(unsigned timeMs, const CFilePath& image, double begin, double end,
                               EaseFunction ease)
    : CPictureFileEffect(timeMs, image, begin, end, ease, kTransitFileId, kLineTransitRange) {}

std::unique_ptr<CAction> CTransitAction::CloneAction() const {
  return std::make_unique<CTransitAction>(*this);
}

std::unique_ptr<CPictureEffect> CTransitAction::ClonePictureEffect() const {
  return std::make_unique<CTransitAction>(*this);
}

// Without a second picture nothing is drawn, not even the decor's own picture. The tint is
// ignored.
void CTransitAction::DrawPicture(CSurface& target, const CSurface& picture,
                                 const CTransform2D& transform, const CIntRect* srcRect,
                                 const CIntRect* clip, int blendMode, bool smooth, std::uint32_t) {
  if (const CSurface* second = GetPicture()) {
    DrawImageCrossFade(target, picture, transform, srcRect, clip, blendMode, smooth, *second,
                       GetProgress());
  }
}

void CTransitAction::DrawFill(CSurface& target, std::uint32_t colour, const CTransform2D& transform,
                              int width, int height, const CIntRect* clip, int blendMode) {
  if (const CSurface* second = GetPicture()) {
    // The last argument runs the other way from the progress, as it is the share of the colour and
    // not of the picture: at progress 0.25 it is 0.75, and at progress 0 it is 1, the plain fill.
    DrawImageFadeToColor(target, colour, transform, width, height, clip, blendMode, *second,
                         1.0 - GetProgress());
  }
}

CUniversalTransitAction::CUniversalTransitAction(unsigned timeMs, const CFilePath& mask, int fade,
                                                 double begin, double end, EaseFunction ease)
    : CPictureFileEffect(timeMs, mask, begin, end, ease, kUniversalTransitFileId,
                         kLineTransitRange),
      m_fade(fade) {
  // Runs after the base constructor, so a begin or end out of range is reported before a bad fade.
  // 1 and 255 are accepted, 0 and 256 are not.
  if (fade < 1 || fade > 255) RaiseScriptInternalError(kUniversalTransitFileId, kLineFade);
}

std::unique_ptr<CAction> CUniversalTransitAction::CloneAction() const {
  return std::make_unique<CUniversalTransitAction>(*this);
}

std::unique_ptr<CPictureEffect> CUniversalTransitAction::ClonePictureEffect() const {
  return std::make_unique<CUniversalTransitAction>(*this);
}

void CUniversalTransitAction::DrawPicture(CSurface& target, const CSurface& picture,
                                          const CTransform2D& transform, const CIntRect* srcRect,
                                          const CIntRect* clip, int blendMode, bool smooth,
                                          std::uint32_t) {
  // The mask steers the wipe and is not shown itself. The progress is passed unreversed, since 0
  // means the whole picture here.
  if (const CSurface* mask = GetPicture()) {
    DrawImageMaskWipe(target, picture, transform, srcRect, clip, blendMode, smooth, *mask, m_fade,
                      GetProgress());
  }
}

void CUniversalTransitAction::DrawFill(CSurface& target, std::uint32_t colour,
                                       const CTransform2D& transform, int width, int height,
                                       const CIntRect* clip, int blendMode) {
  if (const CSurface* mask = GetPicture()) {
    DrawColorMaskWipe(target, colour, transform, width, height, clip, blendMode, *mask, m_fade,
                      GetProgress());
  }
}

void CompileTransitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  CTransitValues values;
  ParseTransitKeywords(compiler, command, "image", values, nullptr);
  // Built before the deferred check, so the constructor's range check runs in either case. A begin
  // of 25 becomes 0.25; an end of 150 becomes 1.5 and is refused.
  auto action =
      std::make_unique<CTransitAction>(static_cast<unsigned>(values.time), values.file,
                                       values.begin * 0.01, values.end * 0.01, values.ease);
  // The values are parsed and checked by now; a deferred compile drops the action instead of
  // appending it.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(values.to, std::move(action));
}

void CompileUniversalTransitCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                    CCodeBlock& block) {
  CTransitValues values;
  // The smallest width the constructor accepts, so a command without the keyword passes its check.
  int fade = 1;
  ParseTransitKeywords(compiler, command, "mask", values, &fade);
  // As in the transit command, construction comes first so that the fraction and fade checks also
  // run for a deferred compile.
  auto action = std::make_unique<CUniversalTransitAction>(static_cast<unsigned>(values.time),
                                                          values.file, fade, values.begin * 0.01,
                                                          values.end * 0.01, values.ease);
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(values.to, std::move(action));
}
