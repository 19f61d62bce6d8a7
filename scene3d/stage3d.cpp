/*
 * Hosts a 3D scene inside the 2D decor tree. Start gives the scene its render mode and marks the
 * stage dirty; PropagateTransform then refills the scene through Rebuild whenever the stage is
 * dirty, and DrawSelf, the hit tests and GetDrawBounds work on that last build. In collision mode
 * Tick saves up time and spends it in fixed steps, each followed by a CollisionPass over the group
 * pairs.
 */
#include "scene3d/stage3d.h"

#include <cmath>
#include <numbers>

#include "foundation/curves.h"
#include "raster/geometry.h"
#include "scene3d/node3d_decor.h"

namespace {

// The perspective's far plane and field of view, and the orthographic depth range.
constexpr double kFarZ = 1000.0;
constexpr double kFieldOfView = std::numbers::pi / 2;
constexpr std::uint32_t kAmbientColour = 0x808080;
constexpr std::uint32_t kLightColour = 0xFFFFFF;
// A step of the collision mode runs once the carried time is above this many milliseconds.
constexpr int kCollisionCarryMinimum = 18;

}  // namespace

C3DStage::C3DStage(int orderKey, int width, int height, int originX, int originY)
    : CNode(0, 0, orderKey),
      m_width(width),
      m_height(height),
      m_originX(originX),
      m_originY(originY) {}

// The time carry starts at 0 and the group table empty, so a clone in collision mode finds no
// collisions until pairs are added to it.
C3DStage::C3DStage(const C3DStage& other)
    : CNode(other),
      m_width(other.m_width),
      m_height(other.m_height),
      m_originX(other.m_originX),
      m_originY(other.m_originY),
      m_orthographic(other.m_orthographic),
      m_renderMode(other.m_renderMode),
      m_collisionMode(other.m_collisionMode) {}

// Members are destroyed before the CNode base, so children left to the base destructor would
// outlive the scene.
C3DStage::~C3DStage() {
  // The 3D decors below take their nodes out of the scene when they stop: that has to happen
  // while the scene still exists.
  RemoveAllChildren();
  PurgeRemovedChildren();
  m_scene.ClearLists();
}

CDecor* C3DStage::Clone() const { return new C3DStage(*this); }

int C3DStage::GetKind() const { return kDecor3DStage; }

void C3DStage::GetSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

void C3DStage::Start() {
  // SetRenderMode on the stage only stores the mode; the scene receives it here, so a later change
  // waits for the next start.
  m_scene.SetRenderMode(m_renderMode);
  m_scene.ReserveLists();
  m_timeCarry = 0;
  MarkDirty();
  CNode::Start();
}

void C3DStage::ReleaseActions() {
  m_scene.ClearLists();
  m_pairs.clear();
  CNode::ReleaseActions();
}

void C3DStage::AddCollisionPair(std::int32_t groupA, std::int32_t groupB) {
  m_pairs.push_back({groupA, groupB, true});
  ReserveCollisionGroup(groupA);
  ReserveCollisionGroup(groupB);
}

void C3DStage::ReserveCollisionGroup(std::int32_t group) {
  // Negative groups get no slot. Group 3 on an empty table makes four lists, 0 to 3.
  if (group >= 0 && static_cast<std::size_t>(group) >= m_groups.size())
    m_groups.resize(static_cast<std::size_t>(group) + 1);
}

void C3DStage::Tick(unsigned elapsedMs) {
  if (!m_collisionMode) {
    // Dropping the carry keeps old time out of the first step if the collision mode is turned on
    // later.
    m_timeCarry = 0;
    CNode::Tick(elapsedMs);
    m_scene.UpdateNodes();
    return;
  }
  // The sum is taken in 64 bits and capped at INT32_MAX, because a large elapsed time could
  // overflow the int carry.
  m_timeCarry = static_cast<int>(
      std::min<std::int64_t>(std::int64_t{m_timeCarry} + elapsedMs, std::int64_t{INT32_MAX}));
  // At 17 or less nothing ticks, not even the children. A carry of 40 runs two steps, 40 to 23 to
  // 6; 34 runs one and leaves 17. The rest, 0 to 17, counts towards the next call.
  if (m_timeCarry < kCollisionCarryMinimum) return;
  do {
    m_timeCarry -= kCollisionStepMs;
    CNode::Tick(kCollisionStepMs);
    CollisionPass();
  } while (m_timeCarry > kCollisionStepMs);
}

void C3DStage::CollisionPass() {
  // Only the inner lists are emptied: the table keeps the size that AddCollisionPair reserved, and
  // active nodes enter themselves again below.
  for (std::vector<C3DNode*>& members : m_groups) members.clear();
  m_scene.UpdateNodes();
  for (CDecor* child : GetZOrder()) {
    if (!child->Is3DNode()) continue;
    auto& node = static_cast<C3DNode&>(*child);
    if (!node.IsCollisionActive()) continue;
    node.ComputeWorldBounds();
    node.CollectGroups(m_groups);
  }
  // Gives null for an index outside the table, so a pair naming a negative group is skipped.
  const auto members = [this](std::int32_t group) -> const std::vector<C3DNode*>* {
    if (group < 0 || static_cast<std::size_t>(group) >= m_groups.size()) return nullptr;
    return &m_groups[static_cast<std::size_t>(group)];
  };
  for (const SCollisionPair& pair : m_pairs) {
    if (!pair.enabled) continue;
    const std::vector<C3DNode*>* groupA = members(pair.groupA);
    const std::vector<C3DNode*>* groupB = members(pair.groupB);
    if (groupA == nullptr || groupB == nullptr) continue;
    for (C3DNode* a : *groupA) {
      for (C3DNode* b : *groupB) {
        // A notification may switch either decor off.
        if (!a->IsCollisionActive() || !b->IsCollisionActive()) continue;
        CVector3 aMin, aMax, bMin, bMax;
        a->GetWorldBounds(aMin, aMax);
        b->GetWorldBounds(bMin, bMax);
        // The comparisons are strict, so boxes that only touch do not collide: with a from 0 to 1
        // and b from 1 to 2 in x, aMax.x > bMin.x is 1 > 1 and fails.
        if (aMin.x < bMax.x && aMax.x > bMin.x && aMin.y < bMax.y && aMax.y > bMin.y &&
            aMin.z < bMax.z && aMax.z > bMin.z) {
          a->OnCollision(*b);
          b->OnCollision(*a);
        }
      }
    }
  }
}

void C3DStage::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  if (IsDirty()) Rebuild(transform);
}

// A missing descendant, or one that is no 3D node, gives the fallback. The value is remembered in
// last across builds, so a camera moved from (0, 0, -1) to (0, 0, -5) invalidates the tree once,
// and the next build at the same position does not.
CVector3 C3DStage::SteeringValue(const char* name, const CVector3& fallback, CVector3& last) {
  CVector3 value = fallback;
  CDecor* decor = FindDescendant(name);
  if (decor != nullptr && decor->Is3DNode()) value = static_cast<C3DNode*>(decor)->GetPosition();
  if (value != last) {
    last = value;
    InvalidateTree();
  }
  return value;
}

void C3DStage::Rebuild(const CTransform2D& transform) {
  const CTransform2D content = ContentTransform(transform);
  // The origin is the middle of the view: width 640 at origin 320 runs from 0 to 640. Halving
  // truncates, so width 5 at origin 10 runs from 8 to 13 and keeps its full width.
  const int left = m_originX - m_width / 2;
  const int top = m_originY - m_height / 2;
  CDoubleRect view(left, top, left + m_width, top + m_height);
  content.MapRectF(view);
  m_scene.SetAmbientColour(kAmbientColour);
  CVector3 defaultLight(-1, 1, -1);
  defaultLight.Normalize();
  const CVector3 light = SteeringValue("ParallelLight", defaultLight, m_lastLight);
  const CVector3 eye = SteeringValue("Camera", CVector3(0, 0, -1), m_lastEye);
  const CVector3 target = SteeringValue("Target", CVector3(0, 0, 0), m_lastTarget);
  // Taken from the stage's own size, not the mapped view; a zero height gives 1 instead of a
  // division by zero.
  const double aspect = m_height != 0 ? double(m_width) / double(m_height) : 1.0;
  m_scene.ClearLists();
  m_scene.SetLightDirection(light);
  m_scene.SetLightColour(kLightColour);
  m_scene.SetViewport(TruncToIntSaturated(view.left), TruncToIntSaturated(view.top),
                      TruncToIntSaturated(view.right - view.left),
                      TruncToIntSaturated(view.bottom - view.top));
  if (m_orthographic) {
    m_scene.SetOrthographic(m_width, m_height, 0, kFarZ);
  } else {
    m_scene.SetPerspective(0, kFarZ, kFieldOfView, aspect);
  }
  m_scene.SetLookAt(eye, target, CVector3(0, 1, 0));
  m_scene.Build();
}

void C3DStage::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  const CTransform2D content = ContentTransform(transform);
  CIntRect area(0, 0, m_width, m_height);
  content.MapRect(area);
  if (clip != nullptr && !ClipRect(area, area, *clip)) return;
  m_scene.Draw(target, &area);
}

bool C3DStage::ExtentContains(double x, double y) const {
  const double* extent = m_scene.GetExtent();
  return PointInRectF(extent[0], extent[1], extent[2], extent[3], x, y);
}

bool C3DStage::AcceptsHit(const CTransform2D& transform, bool force) {
  // Force overrides the hit mode but not the visibility test below.
  if (!force && GetHitMode() == kHitNone) return false;
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

bool C3DStage::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  if (!AcceptsHit(transform, force)) return false;
  const double* extent = m_scene.GetExtent();
  if (force || GetHitMode() == kHitDetail) {
    CModel3D* model = nullptr;
    int polygon = 0;
    return ExtentContains(x, y) && m_scene.HitTest(x, y, model, polygon, force);
  }
  if (GetHitMode() == kHitRect) return ExtentContains(x, y);
  if (GetHitMode() == kHitEllipse)
    return PointInEllipseF(extent[0], extent[1], extent[2], extent[3], x, y);
  return false;
}

bool C3DStage::HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                           std::string& path) {
  if (!AcceptsHit(transform, force) || !ExtentContains(x, y)) return false;
  CModel3D* model = nullptr;
  int polygon = 0;
  if (!m_scene.HitTest(x, y, model, polygon, force) || model->owner == nullptr) return false;
  auto* owner = static_cast<C3DNode*>(model->owner);
  // This holds for forced tests too: a decor whose 3D hit mode is none yields no path, and no
  // model behind it is tried.
  if (owner->Get3DHitMode() == kHit3DNone) return false;
  // Built from the decor upwards, without the stage's own name: Ball inside Arm gives Arm/Ball.
  // The output is written only on success.
  std::string below = owner->GetName();
  for (CDecor* up = owner->GetParent(); up != nullptr && up != this; up = up->GetParent())
    below = up->GetName() + "/" + below;
  path = below;
  return true;
}

void C3DStage::GetDrawBounds(CIntRect& out) {
  ExtentToLocalBounds(*this, m_scene.GetExtent(), out);
}

bool C3DStage::HasContent(const CTransform2D& transform) {
  return IsEffectivelyVisible() && ContentTransform(transform).IsVisible();
}

void C3DStage::GetLocalTransform(CTransform2D& out) {
  out = CTransform2D();
  out.alpha = GetOpacity();
}
