/*
 * Plays the frames of an animation's "Main" track on a single textured quad. Tick collects visible
 * time, and PropagateTransform turns that time into a frame number through AdvanceFrame, which has
 * ShowFrame change the texture and corners only when the number changes. The definition is
 * borrowed from the shared registry when the mesh is built and given back on release or
 * destruction. The running and rest-time queries work from the same elapsed time, frame count and
 * interval.
 */
#include "scene3d/animation3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "decor/library/animation/animation_registry.h"
#include "raster/surface.h"
#include "scene3d/model3d.h"

namespace {

constexpr unsigned kEndless = 0xFFFFFFFFu;

}  // namespace

C3DAnimation::C3DAnimation(int orderKey, const CFilePath& definition, int frameIntervalMs,
                           bool loop, int renderMode, int blendMode)
    : C3DMeshDecor(orderKey, renderMode, blendMode, false),
      m_path(definition),
      m_frameInterval(static_cast<unsigned>(std::max(frameIntervalMs, 1))),
      m_loop(loop) {}

// m_definition is left null on purpose: the registry was asked only once, for the original, so a
// shared pointer would be released twice. The copy acquires its own in BuildMesh.
C3DAnimation::C3DAnimation(const C3DAnimation& other)
    : C3DMeshDecor(other),
      m_path(other.m_path),
      m_frameInterval(other.m_frameInterval),
      m_loop(other.m_loop),
      m_silent(other.m_silent) {}

C3DAnimation::~C3DAnimation() { ReleaseDefinition(); }

CDecor* C3DAnimation::Clone() const { return new C3DAnimation(*this); }

int C3DAnimation::GetKind() const { return kDecor3DAnimation; }

// Clearing the pointer makes a second call harmless, so ReleaseActions followed by the destructor
// releases once. The path is the registry key and must stay the same between Acquire and Release.
void C3DAnimation::ReleaseDefinition() {
  if (m_definition == nullptr) return;
  GetAnimationRegistry().Release(m_path);
  m_definition = nullptr;
}

void C3DAnimation::ReleaseActions() {
  ReleaseDefinition();
  C3DMeshDecor::ReleaseActions();
}

void C3DAnimation::Start() {
  m_finished = false;
  C3DMeshDecor::Start();
}

CNode3D* C3DAnimation::BuildMesh() {
  // A decor started again keeps the one definition it holds.
  if (m_definition == nullptr) m_definition = GetAnimationRegistry().Acquire(m_path);
  // No frame number equals -1, so the next AdvanceFrame always fills the new mesh. Until then the
  // four vertices lie together at the origin.
  m_currentFrame = -1;
  std::unique_ptr<CModel3D> model = NewModel();
  for (int i = 0; i < 4; ++i) model->AddVertex(0, 0, 0);
  SetFullPictureMapping(model->AddQuad(3, 2, 1, 0));
  AddPictureSurface(*model, "Image", 0xFFFFFFFFu, true);
  return model.release();
}

void C3DAnimation::Tick(unsigned elapsedMs) {
  C3DMeshDecor::Tick(elapsedMs);
  if (IsEffectivelyVisible()) m_elapsed += elapsedMs;
}

// A result that is not null has at least one frame, which callers rely on when they take count -
// 1.
const CAnimationAction* C3DAnimation::MainAction() const {
  if (m_definition == nullptr) return nullptr;
  const CAnimationAction* action = m_definition->FindAction("Main");
  return action != nullptr && !action->frames.empty() ? action : nullptr;
}

void C3DAnimation::PropagateTransform(const CTransform2D& transform) {
  // The frame is chosen before the base call, so the transform pass already works with the new
  // corners. Once finished, the last frame is simply kept.
  if (IsEffectivelyVisible() && !m_finished) AdvanceFrame();
  C3DMeshDecor::PropagateTransform(transform);
}

void C3DAnimation::AdvanceFrame() {
  const CAnimationAction* action = MainAction();
  if (action == nullptr) return;
  const unsigned count = static_cast<unsigned>(action->frames.size());
  // At 40 ms per frame, 250 ms give frame 6. With 5 frames a looping animation shows 6 % 5 = 1,
  // another stops on frame 4.
  unsigned frame = m_elapsed / m_frameInterval;
  if (frame >= count) {
    if (m_loop) {
      frame %= count;
    } else {
      m_finished = true;
      frame = count - 1;
    }
  }
  if (static_cast<int>(frame) == m_currentFrame) return;
  m_currentFrame = static_cast<int>(frame);
  ShowFrame(m_currentFrame);
  Invalidate3D();
}

void C3DAnimation::ShowFrame(int frame) {
  CModel3D* model = GetModel();
  const CAnimationAction* action = MainAction();
  if (model == nullptr || action == nullptr) return;
  const CAnimationFrame& shown = *action->frames[static_cast<std::size_t>(frame)];
  const CAnimationImage* image =
      shown.GetKind() == kAnimationPictureFrame
          ? m_definition->FindImage(static_cast<const CAnimationImageFrame&>(shown).GetImageName())
          : nullptr;
  // A frame that is no picture, or whose image is not found, is shown as nothing: the quad shrinks
  // to a point.
  if (image == nullptr) {
    model->ClearTexture(0);
    for (int i = 0; i < 4; ++i) model->SetVertexPosition(i, 0, 0, 0);
    return;
  }
  // The texture has to be set first, as the quad's size is read from it. Without a texture the
  // size is 0 and the quad has no area.
  model->SetTexture(0, image->path);
  const CSurface* texture = model->GetTexture(0);
  const double w = texture != nullptr ? texture->GetWidth() : 0;
  const double h = texture != nullptr ? texture->GetHeight() : 0;
  const double ax = image->originX, ay = image->originY;
  // The one vertical stretch of the picture, made here so that starting again never repeats it.
  const double stretch = std::numbers::sqrt2;
  // A 100 x 60 picture with its anchor at (20, 10) spans x from -20 to 80 and y from -70.7 to
  // 14.1, which puts the anchor on the origin.
  model->SetVertexPosition(0, -ax, (ay - h) * stretch, 0);
  model->SetVertexPosition(1, w - ax, (ay - h) * stretch, 0);
  model->SetVertexPosition(2, w - ax, ay * stretch, 0);
  model->SetVertexPosition(3, -ax, ay * stretch, 0);
}

bool C3DAnimation::IsActionRunning(int channel) {
  // Tested before the base class, so silence also hides actions the base would report.
  if (m_silent) return false;
  if (C3DMeshDecor::IsActionRunning(channel)) return true;
  if (!IsShown()) return false;
  if (m_loop) return true;
  const CAnimationAction* action = MainAction();
  // The product is made in 64 bits so that many frames with a long interval cannot overflow.
  return action != nullptr && !m_finished &&
         std::uint64_t{action->frames.size()} * m_frameInterval > m_elapsed;
}

unsigned C3DAnimation::GetRestActionTime(int channel) {
  if (m_silent) return 0;
  unsigned longest = C3DMeshDecor::GetRestActionTime(channel);
  const CAnimationAction* action = MainAction();
  if (!IsShown() || action == nullptr || (channel != kChannelAll && channel != kChannelEffect))
    return longest;
  if (m_loop) return kEndless;
  // Ten frames of 40 ms after 250 ms leave 150 ms, which counts only if the base class reports
  // less.
  const std::uint64_t total = std::uint64_t{action->frames.size()} * m_frameInterval;
  if (!m_finished && m_elapsed < total) {
    const std::uint64_t rest = total - m_elapsed;
    if (rest > longest) longest = static_cast<unsigned>(std::min<std::uint64_t>(rest, kEndless));
  }
  return longest;
}
