/*
 * Plays image sequences as decors: time turns into a frame number, the frame into an image, and
 * the image into a picture held from the image cache. Tick adds up the time, PropagateTransform
 * has the subclass's SelectFrame choose the frame, and ShowImage or ShowNothing swaps the picture
 * that drawing and hit tests use. CAnimation plays a named action that a string message can
 * change, with the action's own interval and repeat flag; CAnimationEx plays "Main" with an
 * interval and loop flag of its own. Start acquires the definition, and ReleaseActions or the
 * destructor gives it back.
 */
#include "decor/library/animation/animation.h"

#include <algorithm>
#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/library/animation/animation_registry.h"
#include "foundation/curves.h"
#include "foundation/sjis_string.h"
#include "raster/draw_image.h"
#include "raster/image_cache.h"
#include "raster/surface.h"
#include "script/values/variant.h"

namespace {

// The animation decors' reports: source-file id and the line of each check.
constexpr int kAnimationFileId = 20719;
constexpr int kLineFetchFrame = 120;
constexpr int kLineResumeFetch = 160;

// A pixel's alpha (0..255) times the opacity must exceed this to be hit.
constexpr int kHitAlphaThreshold = 64;
// The rest time of an action that never ends.
constexpr unsigned kEndless = 0xFFFFFFFFu;

CTransform2D Translation(double x, double y) {
  CTransformSource source(x, y, 1.0, 1.0, 1.0, 0.0);
  CTransform2D out;
  source.GetTransform(out);
  return out;
}

}  // namespace

// ---- CAnimationBase ----

CAnimationBase::CAnimationBase(int x, int y, int orderKey, const CFilePath& path, int blendMode,
                               std::uint8_t sampling)
    : CPictureDecor(x, y, orderKey, blendMode, sampling), m_path(path) {}

// The copy gets neither definition nor picture from the original; both destructors would otherwise
// give back the same hold.
CAnimationBase::CAnimationBase(const CAnimationBase& other)
    : CPictureDecor(other), m_path(other.m_path), m_cache(other.m_cache) {}

CAnimationBase::~CAnimationBase() {
  ReleasePicture();
  // The registry releases by path, so m_path must stay what it was in Start. After ReleaseActions
  // the pointer is null and nothing is released twice.
  if (m_definition != nullptr) GetAnimationRegistry().Release(m_path);
}

void CAnimationBase::ReleasePicture() {
  if (m_picture != nullptr) GetImageCache().ReleaseImage(m_picture);
  m_picture = nullptr;
}

CSurface* CAnimationBase::FetchPicture(const CFilePath& path, bool keep, int line) {
  return GetImageCache().GetOrReport(path, keep, CImageCache::kDefaultPriority, kAnimationFileId,
                                     line);
}

void CAnimationBase::Start() {
  // SelectFrame needs both the cleared flag and the definition, or it would leave without choosing
  // a frame.
  m_finished = false;
  m_definition = GetAnimationRegistry().Acquire(m_path);
  SelectFrame();
  CPictureDecor::Start();
}

void CAnimationBase::ReleaseActions() {
  ReleasePicture();
  // The image came from the definition, so the pointer must not outlive the hold on it.
  m_shownImage = nullptr;
  if (m_definition != nullptr) {
    GetAnimationRegistry().Release(m_path);
    m_definition = nullptr;
  }
  CPictureDecor::ReleaseActions();
}

void CAnimationBase::Tick(unsigned elapsedMs) {
  // Time stands still while the decor is hidden, so the animation goes on from the same frame when
  // it shows again.
  if (IsEffectivelyVisible()) m_elapsed += elapsedMs;
  CPictureDecor::Tick(elapsedMs);
}

void CAnimationBase::PropagateTransform(const CTransform2D& transform) {
  SelectFrame();
  CPictureDecor::PropagateTransform(transform);
}

void CAnimationBase::Suspend() {
  if (!IsSuspended() && m_picture != nullptr && m_shownImage != nullptr) {
    // m_shownImage stays set, as Resume needs its path to fetch the picture again.
    GetImageCache().Release(m_shownImage->path);
    m_picture = nullptr;
  }
  CPictureDecor::Suspend();
}

void CAnimationBase::Resume() {
  // A blank frame has no picture to fetch again.
  if (IsSuspended() && m_picture == nullptr && m_shownImage != nullptr) {
    m_picture = FetchPicture(m_shownImage->path, true, kLineResumeFetch);
    // A failed fetch skips the base class's Resume and leaves the suspended state as it is, so a
    // later call tries again.
    if (m_picture == nullptr) return;
  }
  CPictureDecor::Resume();
}

int CAnimationBase::GetKind() const { return kDecorAnimation; }

// Returns the frame due at m_elapsed and sets m_finished once a track that does not repeat has run
// out. With 4 frames of 100 ms, 950 ms makes 9 steps: frame 1 when repeating, otherwise the last
// frame, 3. The count must be at least 1. The steps stay a double until they are known to fit, so
// a long run cannot overflow int.
int CAnimationBase::FrameIndexAt(double interval, int count, bool repeat) {
  const double steps = std::floor(m_elapsed / interval);
  if (steps < count) return static_cast<int>(steps);
  if (repeat) return static_cast<int>(std::fmod(steps, count));
  m_finished = true;
  return count - 1;
}

void CAnimationBase::ShowImage(const CAnimationImage& image, bool flipH, bool flipV) {
  // Images are told apart by address; the same image in another flip needs a redraw but no new
  // fetch.
  if (&image == m_shownImage) {
    if (flipH == m_flipH && flipV == m_flipV) return;
    MarkDirty();
    m_flipH = flipH;
    m_flipV = flipV;
    return;
  }
  MarkDirty();
  m_shownImage = &image;
  m_flipH = flipH;
  m_flipV = flipV;
  ReleasePicture();
  m_picture = FetchPicture(image.path, m_cache, kLineFetchFrame);
}

void CAnimationBase::ShowNothing() {
  ReleasePicture();
  // A blank frame after a blank one needs no redraw.
  if (m_shownImage == nullptr) return;
  MarkDirty();
  m_shownImage = nullptr;
}

void CAnimationBase::GetDrawBounds(CIntRect& out) {
  out = CIntRect(0, 0, 0, 0);
  if (m_picture == nullptr) return;
  const int width = m_picture->GetWidth();
  const int height = m_picture->GetHeight();
  int x0 = m_shownImage != nullptr ? m_shownImage->originX : 0;
  int y0 = m_shownImage != nullptr ? m_shownImage->originY : 0;
  // The origin is mirrored with the picture: at width 100 and origin 30 the bounds run from -30 to
  // 70, flipped from -70 to 30.
  if (m_flipH) x0 = width - x0;
  if (m_flipV) y0 = height - y0;
  out = CIntRect(-x0, -y0, width - x0, height - y0);
}

void CAnimationBase::DrawSelf(CSurface& target, const CTransform2D& transform,
                              const CIntRect* clip) {
  if (m_picture == nullptr) return;
  CIntRect bounds;
  GetDrawBounds(bounds);
  CTransform2D placed = ContentTransform(transform);
  placed.Compose(Translation(bounds.left, bounds.top));
  DrawImage(target, *m_picture, placed, nullptr, clip, GetBlend(), GetSampling() != 0, m_flipH,
            m_flipV, static_cast<std::uint32_t>(GetColor()));
}

bool CAnimationBase::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  const int hitMode = GetHitMode();
  // A forced test overrides the hit mode but not visibility.
  if (!IsEffectivelyVisible() || (!force && hitMode == kHitNone)) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible()) return false;
  content.InverseMapPoint(x, y);
  const int px = RoundToInt(std::floor(x));
  const int py = RoundToInt(std::floor(y));
  CIntRect bounds;
  GetDrawBounds(bounds);
  const bool inside =
      px >= bounds.left && px < bounds.right && py >= bounds.top && py < bounds.bottom;
  if (force || hitMode == kHitDetail) {
    if (!inside || m_picture == nullptr) return false;
    if (!m_picture->HasAlpha()) return true;
    const int width = m_picture->GetWidth();
    const int height = m_picture->GetHeight();
    int column = px - bounds.left;
    int row = py - bounds.top;
    if (m_flipH) column = width - column;
    if (m_flipV) row = height - row;
    if (column < 0 || column >= width || row < 0 || row >= height) return false;
    const std::uint32_t pixel = m_picture->GetPixel(column, row);
    // An alpha of 128 at half opacity gives 64 and is missed; 130 gives 65 and hits.
    return static_cast<int>((pixel >> 24) * content.alpha) > kHitAlphaThreshold;
  }
  if (hitMode == kHitEllipse) return PointInEllipseF(bounds, x, y);
  return hitMode == kHitRect && inside;
}

unsigned CAnimationBase::TrackLength(const CAnimationAction& action, double interval) {
  return static_cast<unsigned>(static_cast<double>(action.frames.size()) * interval);
}

// The time is checked as well as the flag, because Tick can pass the end before SelectFrame sets
// m_finished.
bool CAnimationBase::IsTrackRunning(bool repeat, unsigned total) const {
  return repeat || (!m_finished && m_elapsed < total);
}

unsigned CAnimationBase::GetTrackRestTime(unsigned baseRest, bool repeat, unsigned total) const {
  if (repeat) return kEndless;
  if (m_finished) return baseRest;
  const unsigned elapsed = static_cast<unsigned>(m_elapsed);
  // Past the end the unsigned subtraction would wrap around to a huge time. With 400 ms in all,
  // 150 gone and 100 from the base, the answer is 250.
  if (elapsed >= total) return baseRest;
  return std::max(baseRest, total - elapsed);
}

// ---- CAnimation ----

CAnimation::CAnimation(int x, int y, int orderKey, const CFilePath& path, int blendMode,
                       std::uint8_t sampling)
    : CAnimationBase(x, y, orderKey, path, blendMode, sampling) {}

CAnimation::CAnimation(const CAnimation& other) : CAnimationBase(other) {}

CDecor* CAnimation::Clone() const { return new CAnimation(*this); }

const CAnimationAction* CAnimation::PlayedAction() const {
  if (m_definition == nullptr) return nullptr;
  const CAnimationAction* action = m_definition->FindAction(m_actionName);
  // An action without frames counts as missing, so callers can rely on a count above zero and a
  // valid index.
  return action != nullptr && !action->frames.empty() ? action : nullptr;
}

void CAnimation::SelectFrame() {
  if (m_finished || m_definition == nullptr) return;
  const CAnimationAction* action = PlayedAction();
  // Setting m_finished stops the lookup on later passes until a message names an action that
  // exists.
  if (action == nullptr) {
    // A missing action, and one without frames, show nothing.
    m_finished = true;
    ShowNothing();
    return;
  }
  const int index =
      FrameIndexAt(action->interval, static_cast<int>(action->frames.size()), action->repeat);
  // The name is compared too, since two actions can be at the same index.
  if (index == m_shownFrame && m_shownAction == m_actionName) return;
  m_shownAction = m_actionName;
  m_shownFrame = index;
  const CAnimationFrame& frame = *action->frames[static_cast<size_t>(index)];
  if (frame.GetKind() != kAnimationPictureFrame) {
    ShowNothing();
    return;
  }
  const auto& picture = static_cast<const CAnimationImageFrame&>(frame);
  const CAnimationImage* image = m_definition->FindImage(picture.GetImageName());
  if (image == nullptr) {
    ShowNothing();
    return;
  }
  ShowImage(*image, picture.GetFlipH(), picture.GetFlipV());
}

void CAnimation::ReceiveMessage(const CVariant& message) {
  if (message.GetKind() != kKindString || m_definition == nullptr) return;
  if (!m_definition->HasAction(message.GetString())) return;
  m_finished = false;
  m_elapsed = 0.0;
  // No frame has index -1, so the next SelectFrame picks one even when the message names the
  // action already playing.
  m_shownFrame = -1;
  m_actionName = message.GetString();
}

bool CAnimation::IsActionRunning(int channel) {
  if (CPictureDecor::IsActionRunning(channel)) return true;
  if (!IsShown() || !ChannelIncludesEffect(channel)) return false;
  const CAnimationAction* action = PlayedAction();
  return action != nullptr &&
         IsTrackRunning(action->repeat, TrackLength(*action, action->interval));
}

unsigned CAnimation::GetRestActionTime(int channel) {
  const unsigned rest = CPictureDecor::GetRestActionTime(channel);
  // The animation counts in the Effect channel only; on others the base class's rest time stands.
  if (!IsShown() || !ChannelIncludesEffect(channel)) return rest;
  const CAnimationAction* action = PlayedAction();
  if (action == nullptr) return rest;
  return GetTrackRestTime(rest, action->repeat, TrackLength(*action, action->interval));
}

// ---- CAnimationEx ----

CAnimationEx::CAnimationEx(int x, int y, int orderKey, const CFilePath& path, double interval,
                           bool loop, bool cache, int blendMode, std::uint8_t sampling)
    : CAnimationBase(x, y, orderKey, path, blendMode, sampling),
      m_interval(interval),
      m_loop(loop) {
  SetCacheFlag(cache);
}

CDecor* CAnimationEx::Clone() const { return new CAnimationEx(*this); }

const CAnimationAction* CAnimationEx::MainAction() const {
  if (m_definition == nullptr) return nullptr;
  const CAnimationAction* action = m_definition->FindAction("Main");
  return action != nullptr && !action->frames.empty() ? action : nullptr;
}

void CAnimationEx::SelectFrame() {
  if (m_finished) return;
  const CAnimationAction* action = MainAction();
  // Unlike in CAnimation, m_finished stays clear here, so the lookup runs again on the next pass.
  if (action == nullptr) return;
  const int index = FrameIndexAt(m_interval, static_cast<int>(action->frames.size()), m_loop);
  if (index == m_shownFrame) return;
  m_shownFrame = index;
  MarkDirty();
  const CAnimationFrame& frame = *action->frames[static_cast<size_t>(index)];
  const CAnimationImage* image =
      frame.GetKind() == kAnimationPictureFrame
          ? m_definition->FindImage(static_cast<const CAnimationImageFrame&>(frame).GetImageName())
          : nullptr;
  if (image == nullptr) {
    ShowNothing();
    return;
  }
  ShowImage(*image, false, false);
}

bool CAnimationEx::IsActionRunning(int channel) {
  if (CPictureDecor::IsActionRunning(channel)) return true;
  if (!IsShown()) return false;
  if (m_loop) return true;
  const CAnimationAction* action = MainAction();
  return action != nullptr && IsTrackRunning(false, TrackLength(*action, m_interval));
}

unsigned CAnimationEx::GetRestActionTime(int channel) {
  const unsigned rest = CPictureDecor::GetRestActionTime(channel);
  if (!IsShown() || !ChannelIncludesEffect(channel)) return rest;
  const CAnimationAction* action = MainAction();
  if (action == nullptr) return rest;
  // The length follows m_interval, not the action's own interval: 10 frames at 50 ms last 500 ms.
  return GetTrackRestTime(rest, m_loop, TrackLength(*action, m_interval));
}
