/*
 * Connects a decor of the 2D tree to a node in a 3D stage's scene. Start finds the stage, builds
 * the node, copies the remembered settings into it and links it under the parent's node; Stop
 * undoes this. While the node exists, transform setters and getters work on it, otherwise on the
 * remembered values. Changes mark both the 2D tree and the stage for redrawing. Move, scale and
 * rotation actions have their own slots, and the remaining code gathers collision boxes and
 * converts screen extents to decor coordinates.
 */
#include "scene3d/node3d_decor.h"

#include <algorithm>
#include <cmath>

#include "decor/core/surface_decor.h"
#include "scene3d/model3d.h"
#include "scene3d/stage3d.h"
#include "script/values/script_errors.h"

namespace {

// A 3D decor started outside any 3D stage.
constexpr int kNodeFileId = 20131;
constexpr int kLineNoStage = 84;

}  // namespace

C3DNode::C3DNode(int orderKey) : CNode(0, 0, orderKey) {}

// The node, the stage and running actions are left out, so a clone is unattached until its own
// Start. It takes the remembered transform, not the values the live node has since been given.
C3DNode::C3DNode(const C3DNode& other)
    : CNode(other),
      m_pivot(other.m_pivot),
      m_position(other.m_position),
      m_rotation(other.m_rotation),
      m_scale(other.m_scale),
      m_sorted(other.m_sorted),
      m_sortNumber(other.m_sortNumber),
      m_localMin(other.m_localMin),
      m_localMax(other.m_localMax),
      m_worldMin(other.m_worldMin),
      m_worldMax(other.m_worldMax),
      m_collisionActive(other.m_collisionActive),
      m_collisionGroup(other.m_collisionGroup),
      m_collisionCooldown(other.m_collisionCooldown),
      m_hitMode(other.m_hitMode) {}

C3DNode::~C3DNode() { DetachNode(); }

CDecor* C3DNode::Clone() const { return new C3DNode(*this); }

int C3DNode::GetKind() const { return kDecor3DNode; }

// Start hands the returned node to the scene, which then owns it. A derived decor that returns a
// model must report kind 2 from it, as GetModel casts on that number.
CNode3D* C3DNode::BuildMesh() { return new CNode3D; }

void C3DNode::OnCollision(C3DNode&) {}

void C3DNode::GetLocalBounds(CVector3& minimum, CVector3& maximum) {
  minimum.SetZero();
  maximum.SetZero();
}

CModel3D* C3DNode::GetModel() const {
  return m_node != nullptr && m_node->GetNodeKind() == 2 ? static_cast<CModel3D*>(m_node) : nullptr;
}

void C3DNode::Invalidate3D() {
  InvalidateTree();
  if (m_stage3D != nullptr) m_stage3D->MarkDirty();
}

// Needs m_stage3D to be set. Only the direct parent is looked at: when it is not a 3D decor, or
// has no node at the moment, the node goes under the scene root.
CNode3D& C3DNode::ParentNode() {
  CDecor* parent = GetParent();
  if (parent != nullptr && parent->Is3DNode()) {
    CNode3D* node = static_cast<C3DNode*>(parent)->m_node;
    if (node != nullptr) return *node;
  }
  return m_stage3D->GetScene().Root();
}

void C3DNode::Start() {
  m_collisionCooldown = 0;
  CNode::Start();
  CDecor* ancestor = GetParent();
  while (ancestor != nullptr && ancestor->GetKind() != kDecor3DStage)
    ancestor = ancestor->GetParent();
  if (ancestor == nullptr) RaiseScriptInternalError(kNodeFileId, kLineNoStage);
  m_stage3D = static_cast<C3DStage*>(ancestor);
  // Lets go of a node left from an earlier Start, so the decor never leads two.
  DetachNode();
  m_node = BuildMesh();
  m_node->pivot = m_pivot;
  m_node->position = m_position;
  m_node->rotation = m_rotation;
  m_node->scale = m_scale;
  CNode3D& parent = ParentNode();
  // A child of a sorted node becomes sorted as well, even if it did not ask for it, and the flag
  // is remembered.
  SetSorted(m_sorted || parent.sortRoot != nullptr);
  // Matters for an unsorted node too: its default key {0} becomes {number}, which sorted children
  // then take as the start of theirs.
  SetSortNumber(m_sortNumber);
  if (CModel3D* model = GetModel()) {
    model->hitMode = m_hitMode;
    model->owner = this;
  }
  parent.AddChild(m_node);
  Invalidate3D();
}

void C3DNode::DetachNode() {
  if (m_node == nullptr) return;
  // The removed node may still be in the last draw list until the next build: it must not
  // lead a hit test back to this decor.
  if (CModel3D* model = GetModel()) model->owner = nullptr;
  // Takes the node out of the scene together with the nodes below it. The scene still owns it and
  // deletes it at a later purge, so the pointer is only dropped here.
  if (m_stage3D != nullptr) m_stage3D->GetScene().Root().RemoveChild(m_node);
  m_node = nullptr;
}

void C3DNode::Stop() {
  m_collisionActive = false;
  CNode::Stop();
  // Actions are finished while the node still exists, so that their last values have somewhere to
  // go. Invalidate3D and DetachNode both use the stage, which is why it is cleared last.
  FinishAction(*this, m_positionAction);
  FinishAction(*this, m_scaleAction);
  FinishAction(*this, m_rotationAction);
  Invalidate3D();
  DetachNode();
  m_stage3D = nullptr;
}

void C3DNode::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  CModel3D* model = GetModel();
  if (model == nullptr) return;
  // Truncated, so an alpha of 0.5 gives 127. The comparison that follows keeps an unchanged
  // opacity from marking the stage dirty on every pass.
  const int opacity = static_cast<int>(255.0 * ContentTransform(transform).alpha);
  if (opacity == model->opacity) return;
  model->opacity = opacity;
  Invalidate3D();
}

// Only opacity goes into the 2D transform; the placement lies in the node's own matrix.
void C3DNode::GetLocalTransform(CTransform2D& out) {
  out = CTransform2D();
  out.alpha = GetOpacity();
}

std::unique_ptr<CAction>* C3DNode::Slot3D(int channel) {
  switch (channel) {
    case kChannelMove: return &m_positionAction;
    case kChannelZoom: return &m_scaleAction;
    case kChannelRotate: return &m_rotationAction;
    default: return nullptr;
  }
}

void C3DNode::RunAction(CAction& request) {
  const int category = request.GetCategory();
  std::unique_ptr<CAction>* slot = nullptr;
  if (category == kCategory3DPosition) slot = &m_positionAction;
  if (category == kCategory3DRotation) slot = &m_rotationAction;
  if (category == kCategory3DScale) slot = &m_scaleAction;
  if (slot == nullptr) {
    CNode::RunAction(request);
    return;
  }
  // The request stays the caller's and a copy is run. If there is no copy, the action already in
  // the slot goes on undisturbed.
  std::unique_ptr<CAction> copy = request.CloneAction();
  if (!copy) return;
  // The old action ends before the new one begins, as both would drive the same property.
  FinishAction(*this, *slot);
  *slot = std::move(copy);
  (*slot)->Begin(*this);
  StepActionSlot(*this, *slot, 0);
}

void C3DNode::TickContent(unsigned scaledMs) {
  CNode::TickContent(scaledMs);
  if (m_collisionCooldown > 0)
    m_collisionCooldown = std::max<std::int64_t>(0, std::int64_t{m_collisionCooldown} - scaledMs);
  StepActionSlot(*this, m_positionAction, scaledMs);
  StepActionSlot(*this, m_scaleAction, scaledMs);
  StepActionSlot(*this, m_rotationAction, scaledMs);
}

bool C3DNode::IsActionRunning(int channel) {
  if (CNode::IsActionRunning(channel)) return true;
  if (channel == kChannelAll) {
    // Each inner call asks the base class about that one channel and then looks at the matching
    // slot.
    return IsActionRunning(kChannelMove) || IsActionRunning(kChannelZoom) ||
           IsActionRunning(kChannelRotate);
  }
  std::unique_ptr<CAction>* slot = Slot3D(channel);
  return slot != nullptr && *slot && (*slot)->IsRunning();
}

unsigned C3DNode::GetRestActionTime(int channel) {
  unsigned longest = CNode::GetRestActionTime(channel);
  // With 300 ms left on the move and 500 ms on the rotation, the move channel reports 300 and all
  // channels 500, unless the base class has longer.
  for (int own : {kChannelMove, kChannelZoom, kChannelRotate}) {
    if (channel != kChannelAll && channel != own) continue;
    const std::unique_ptr<CAction>& slot = *Slot3D(own);
    if (slot) longest = std::max(longest, slot->GetRestTime());
  }
  return longest;
}

void C3DNode::OnShown() {
  if (m_node == nullptr) return;
  m_node->shown = true;
  Invalidate3D();
}

void C3DNode::OnHidden() {
  if (m_node == nullptr) return;
  m_node->shown = false;
  Invalidate3D();
}

// With a node present the remembered value stays untouched, so a change made while running is lost
// at Stop and the next Start begins from the older value.
void C3DNode::SetVector(CVector3 CNode3D::*field, CVector3& remembered, const CVector3& value) {
  if (m_node == nullptr) {
    remembered = value;
    return;
  }
  m_node->*field = value;
  Invalidate3D();
}

void C3DNode::SetPosition(const CVector3& position) {
  SetVector(&CNode3D::position, m_position, position);
}
void C3DNode::SetRotation(const CVector3& rotation) {
  SetVector(&CNode3D::rotation, m_rotation, rotation);
}
void C3DNode::SetScale(const CVector3& scale) { SetVector(&CNode3D::scale, m_scale, scale); }
void C3DNode::SetPivot(const CVector3& pivot) { SetVector(&CNode3D::pivot, m_pivot, pivot); }

CVector3 C3DNode::GetPosition() const { return m_node ? m_node->position : m_position; }
CVector3 C3DNode::GetRotation() const { return m_node ? m_node->rotation : m_rotation; }
CVector3 C3DNode::GetScale() const { return m_node ? m_node->scale : m_scale; }
CVector3 C3DNode::GetPivot() const { return m_node ? m_node->pivot : m_pivot; }

void C3DNode::SetSorted(bool sorted) {
  m_sorted = sorted;
  if (m_node == nullptr) return;
  Invalidate3D();
  if (!sorted) {
    m_node->sortRoot = nullptr;
    return;
  }
  CNode3D& parent = ParentNode();
  // The key is the path of sort numbers from the top: a parent key of {0, 2} and number 5 give {0,
  // 2, 5}.
  m_node->sortKey = parent.sortKey;
  m_node->sortKey.push_back(m_sortNumber);
  // Climbs to the first node without a sort root, so nested sorted nodes share one root and can be
  // compared by key.
  CNode3D* root = &parent;
  while (root->sortRoot != nullptr) root = root->sortRoot;
  m_node->sortRoot = root;
}

void C3DNode::SetSortNumber(std::int32_t number) {
  m_sortNumber = number;
  if (m_node == nullptr) return;
  Invalidate3D();
  if (m_node->sortKey.empty()) {
    m_node->sortKey.push_back(number);
  } else {
    // The last element is the node's own number; those before it came from the parent.
    m_node->sortKey.back() = number;
  }
}

void C3DNode::Set3DHitMode(int mode) {
  m_hitMode = mode;
  if (CModel3D* model = GetModel()) model->hitMode = mode;
}

void C3DNode::SetLocalBounds(const CVector3& minimum, const CVector3& maximum) {
  m_localMin = minimum;
  m_localMax = maximum;
}

template <class Visit>
void C3DNode::For3DChildren(Visit&& visit) {
  // Visits direct children only and does not look below a child that is not 3D.
  for (CDecor* child : GetZOrder()) {
    if (child->Is3DNode()) visit(*static_cast<C3DNode*>(child));
  }
}

void C3DNode::ComputeWorldBounds() {
  // A negative group means the decor takes no part in collisions; its box is not updated, but its
  // children are still visited below.
  if (m_collisionGroup >= 0 && m_node != nullptr) {
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit of the corner number picks minimum or maximum on one axis: 5 is binary 101, so
      // maximum x, minimum y, maximum z. All eight are needed because a rotation can make any of
      // them the outermost.
      CVector3 p((corner & 1) ? m_localMax.x : m_localMin.x,
                 (corner & 2) ? m_localMax.y : m_localMin.y,
                 (corner & 4) ? m_localMax.z : m_localMin.z);
      p.Transform(m_node->world);
      if (first) {
        // The first corner replaces the box of the previous run, which would otherwise only grow.
        m_worldMin = m_worldMax = p;
        first = false;
        continue;
      }
      m_worldMin.Set(std::min(m_worldMin.x, p.x), std::min(m_worldMin.y, p.y),
                     std::min(m_worldMin.z, p.z));
      m_worldMax.Set(std::max(m_worldMax.x, p.x), std::max(m_worldMax.y, p.y),
                     std::max(m_worldMax.z, p.z));
    }
  }
  For3DChildren([](C3DNode& child) { child.ComputeWorldBounds(); });
}

void C3DNode::CollectGroups(std::vector<std::vector<C3DNode*>>& groups) {
  if (m_collisionGroup >= 0) {
    // Group 3 with an empty list makes four groups, of which 0 to 2 stay empty until a decor joins
    // them.
    if (static_cast<std::size_t>(m_collisionGroup) >= groups.size())
      groups.resize(static_cast<std::size_t>(m_collisionGroup) + 1);
    groups[static_cast<std::size_t>(m_collisionGroup)].push_back(this);
  }
  For3DChildren([&groups](C3DNode& child) { child.CollectGroups(groups); });
}

void C3DNode::GetWorldBounds(CVector3& minimum, CVector3& maximum) const {
  minimum = m_worldMin;
  maximum = m_worldMax;
}

namespace {

// The extent rounded outward; empty when it covers no pixel.
CIntRect OutwardExtent(const double extent[4]) {
  // An extent from 1.2 to 4.1 becomes 1 to 5. Coordinates beyond the int range are held at its
  // ends.
  return CIntRect(
      TruncToIntSaturated(std::floor(extent[0])), TruncToIntSaturated(std::floor(extent[1])),
      TruncToIntSaturated(std::ceil(extent[2])), TruncToIntSaturated(std::ceil(extent[3])));
}

}  // namespace

void ExtentToLocalBounds(CDecor& decor, const double extent[4], CIntRect& out) {
  const CIntRect screen = OutwardExtent(extent);
  out = CIntRect();
  if (screen.IsEmpty()) return;
  CTransform2D global;
  decor.ComputeGlobalContentTransform(global);
  const double corners[4][2] = {{double(screen.left), double(screen.top)},
                                {double(screen.right), double(screen.top)},
                                {double(screen.right), double(screen.bottom)},
                                {double(screen.left), double(screen.bottom)}};
  double box[4] = {0, 0, 0, 0};
  // All four corners are mapped back, since under a rotated 2D transform two opposite ones would
  // not span the box.
  for (int i = 0; i < 4; ++i) {
    double x = corners[i][0], y = corners[i][1];
    global.InverseMapPoint(x, y);
    if (i == 0 || x < box[0]) box[0] = x;
    if (i == 0 || y < box[1]) box[1] = y;
    if (i == 0 || x > box[2]) box[2] = x;
    if (i == 0 || y > box[3]) box[3] = y;
  }
  // One unit is added on each side after rounding: 10.4 to 20.6 becomes 9 to 22.
  out = CIntRect(
      TruncToIntSaturated(std::round(box[0])) - 1, TruncToIntSaturated(std::round(box[1])) - 1,
      TruncToIntSaturated(std::round(box[2])) + 1, TruncToIntSaturated(std::round(box[3])) + 1);
}

void AddExtentDirtyRect(CDecor& decor, const double extent[4], const CTransform2D& transform,
                        const CIntRect* clip) {
  CIntRect rect = OutwardExtent(extent);
  if (rect.IsEmpty()) return;
  rect = CIntRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
  // The clip is in screen coordinates, so it must be applied before the rectangle is mapped into
  // the decor's own; nothing is marked when no part is left.
  if (clip != nullptr && !ClipRect(rect, rect, *clip)) return;
  transform.InverseMapRectBounds(rect);
  decor.AddDirtyRect(rect);
}
