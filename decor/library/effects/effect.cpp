/*
 * Maps effect names to codes and codes to workers, and drives the chosen worker from a stage node.
 * Start resolves the name and builds the worker; until then the ticking, drawing and transform
 * methods pass over the empty pointer. From then on TickContent hands it scaled time,
 * PropagateTransform has it update its simulation, and DrawSelf gives it a transform and a cut
 * rectangle to paint in. ReleaseActions deletes the worker again, so those methods test the
 * pointer on each call.
 */
#include "decor/library/effects/effect.h"

#include <cmath>

#include "decor/core/decor_kind.h"
#include "decor/library/effects/effect_worker.h"
#include "decor/library/effects/fall_effect.h"
#include "decor/library/effects/filter_effects.h"
#include "decor/library/effects/rain_effects.h"
#include "decor/library/effects/swarm_effects.h"
#include "decor/library/effects/warp_scene_effects.h"
#include "foundation/curves.h"
#include "foundation/sjis_string.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kEffectFileId = 20720;
constexpr int kLineNoWorker = 60;

using WorkerMaker = std::unique_ptr<CEffectWorker> (*)(int width, int height,
                                                       const CCommandValue& parameters,
                                                       const std::string& basePath);

// Fits a worker whose constructor takes only the size to the WorkerMaker signature; the script's
// parameters and the base path are dropped here.
template <class Worker>
std::unique_ptr<CEffectWorker> Make(int width, int height, const CCommandValue&,
                                    const std::string&) {
  return std::make_unique<Worker>(width, height);
}

std::unique_ptr<CEffectWorker> MakeFall(int width, int height, const CCommandValue& parameters,
                                        const std::string& basePath) {
  return std::make_unique<CFallWorker>(width, height, parameters, basePath);
}

// The noise constructor wants a third argument that Make cannot pass, hence two makers: true has
// the noise added to the target, false subtracted.
std::unique_ptr<CEffectWorker> MakeLightNoise(int width, int height, const CCommandValue&,
                                              const std::string&) {
  return std::make_unique<CNoiseWorker>(width, height, true);
}

std::unique_ptr<CEffectWorker> MakeDarkNoise(int width, int height, const CCommandValue&,
                                             const std::string&) {
  return std::make_unique<CNoiseWorker>(width, height, false);
}

struct SEffectKind {
  const char* name;
  int code;
  // A plain function pointer, which lets the table below be a compile-time constant.
  WorkerMaker make;
};

// Code 9 belongs to no effect.
constexpr SEffectKind kEffectKinds[] = {
    {"Snow", 1, Make<CSnowWorker>},
    {"SlowSnow", 2, Make<CSlowSnowWorker>},
    {"Rain", 3, Make<CRainWorker>},
    {"LookUpRain", 4, Make<CLookUpRainWorker>},
    {"Bubble", 5, Make<CBubbleWorker>},
    {"Fall", 6, MakeFall},
    {"FloatBubble", 7, Make<CFloatBubbleWorker>},
    {"SwarmBubble", 8, Make<CSwarmBubbleWorker>},
    {"Landscape", 10, Make<CLandscapeWorker>},
    {"Tunnel", 11, Make<CTunnelWorker>},
    {"Sphere", 12, Make<CSphereWorker>},
    {"TVRaster", 13, Make<CTVRasterWorker>},
    {"Posterization", 14, Make<CPosterizationWorker>},
    {"Negative", 15, Make<CNegativeWorker>},
    {"Monochrome", 16, Make<CMonochromeWorker>},
    {"LightNoise", 17, MakeLightNoise},
    {"DarkNoise", 18, MakeDarkNoise},
};

}  // namespace

// Compares the name with each table entry in turn. No entry may take code 0, since 0 is the answer
// for an unknown name.
int EffectCodeFromName(const std::string& name) {
  for (const SEffectKind& kind : kEffectKinds)
    if (name == kind.name) return kind.code;
  return 0;
}

// The caller owns the result, which is built but not started: its Start must still be called
// before it has anything to draw.
std::unique_ptr<CEffectWorker> MakeEffectWorker(int code, int width, int height,
                                                const CCommandValue& parameters,
                                                const std::string& basePath) {
  for (const SEffectKind& kind : kEffectKinds)
    if (code == kind.code) return kind.make(width, height, parameters, basePath);
  return nullptr;
}

CEffect::CEffect(int x, int y, int orderKey, int width, int height, const CCommandValue& parameters,
                 const std::string& basePath)
    : CNode(x, y, orderKey),
      m_parameters(parameters),
      m_width(width),
      m_height(height),
      m_basePath(basePath) {}

// Written by hand because the unique_ptr member cannot be copied, so a new field has to be added
// here too. The worker and m_started keep their defaults, and the copy needs a Start of its own.
CEffect::CEffect(const CEffect& other)
    : CNode(other),
      m_parameters(other.m_parameters),
      m_width(other.m_width),
      m_height(other.m_height),
      m_basePath(other.m_basePath),
      m_effectCode(other.m_effectCode) {}

// Defined here because the header only declares CEffectWorker, and unique_ptr needs the complete
// type to delete it.
CEffect::~CEffect() = default;

void CEffect::Start() {
  m_effectCode = EffectCodeFromName(m_parameters.GetName());
  m_worker = MakeEffectWorker(m_effectCode, m_width, m_height, m_parameters, m_basePath);
  // An unknown name gave code 0 and so a null worker. The next line dereferences the pointer,
  // which relies on this call not returning.
  if (!m_worker) RaiseScriptInternalError(kEffectFileId, kLineNoWorker);
  m_worker->Start();
  m_started = true;
  CNode::Start();
}

void CEffect::ReleaseActions() {
  // m_started stays true after this, which is why TickContent tests the worker as well as the
  // flag.
  m_worker.reset();
  CNode::ReleaseActions();
}

CDecor* CEffect::Clone() const { return new CEffect(*this); }

void CEffect::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  // This is where workers that only collect time in AddTime spend it, so their particles stand
  // still if no transform is propagated.
  if (m_worker) m_worker->Update();
}

int CEffect::GetKind() const { return kDecorEffect; }

void CEffect::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

void CEffect::GetDrawBounds(CIntRect& out) { out = CIntRect(0, 0, m_width, m_height); }

bool CEffect::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

bool CEffect::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  const int hitMode = GetHitMode();
  // force overrides the hit mode but not visibility: a hidden effect is missed either way.
  if (!IsEffectivelyVisible() || (!force && hitMode == kHitNone)) return false;
  const CTransform2D content = ContentTransform(transform);
  if (!content.IsVisible()) return false;
  // Brings the point into the decor's own pixels, so the tests below compare with 0..W and 0..H
  // however the decor is moved or scaled.
  content.InverseMapPoint(x, y);
  const CIntRect rect(0, 0, m_width, m_height);
  // The floor comes first so that -0.5 falls in pixel -1, outside the rectangle; a bare cast to
  // int would cut it to 0 and count it as a hit.
  const int px = RoundToInt(std::floor(x));
  const int py = RoundToInt(std::floor(y));
  if (force || hitMode == kHitRect || hitMode == kHitDetail) return rect.Contains(px, py);
  // The ellipse is tested with the exact point, not the whole pixel; any mode not named here
  // misses.
  return hitMode == kHitEllipse && PointInEllipseF(rect, x, y);
}

void CEffect::TickContent(unsigned scaledMs) {
  if (IsEffectivelyVisible() && m_started && m_worker) {
    m_worker->AddTime(scaledMs);
    // The filters answer false, so an effect of that sort does not mark itself dirty as time
    // passes.
    if (m_worker->NeedsRedraw()) MarkDirty();
  }
  // Outside the condition on purpose of order: the node's own actions advance even while the
  // effect is hidden and its worker frozen.
  CNode::TickContent(scaledMs);
}

void CEffect::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  if (!m_worker) return;
  const CTransform2D content = ContentTransform(transform);
  CIntRect drawRect(0, 0, m_width, m_height);
  // The rectangle must be mapped and cut here, because CLookUpRainWorker clips its lines by this
  // rectangle and the target alone, without mapping the effect's size itself.
  content.MapRect(drawRect);
  if (clip != nullptr) ClipRect(drawRect, drawRect, *clip);
  m_worker->Draw(content, target, drawRect);
}

// The clip is ignored; the area is worked out from the transform alone.
void CEffect::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}
