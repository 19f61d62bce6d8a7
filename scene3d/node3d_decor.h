#pragma once
// C3DNode: the decor (kind 2006) that lives inside a 3D stage. While started it owns a renderer
// node in the stage's scene (a plain CNode3D here, a CModel3D in the picture decors) and writes
// its 3D transform there; while stopped it keeps the transform itself, so a decor started again
// comes back where it was placed before it was started. It runs the three 3D actions (move,
// rotate, zoom in three dimensions) in slots of its own, carries the depth-sort settings of its
// node and the fields of the stage's collision groups.
//
// The 2D position, scale and angle of a 3D decor never move anything: its children receive only
// its opacity, and a model's drawing opacity is the 2D opacity handed down to it.

#include <cstdint>
#include <memory>

#include "decor/core/node.h"
#include "foundation/math3d.h"

class C3DStage;
class CModel3D;
class CNode3D;

// 3D hit modes of the model a decor builds: none, by polygon shape, by shape and texel alpha.
inline constexpr int kHit3DNone = 1;
inline constexpr int kHit3DShape = 2;
inline constexpr int kHit3DDetail = 3;

class C3DNode : public CNode {
 public:
  explicit C3DNode(int orderKey);
  // Copies the remembered transform, the sort settings, the collision fields and the hit mode;
  // no node, stage or running 3D action.
  C3DNode(const C3DNode& other);
  ~C3DNode() override;

  // Finds the enclosing stage (none is fatal), builds the node and hangs it into the scene.
  void Start() override;
  // Ends the 3D actions and takes the node out of the scene (deleted at the next build).
  void Stop() override;
  CDecor* Clone() const override;
  // The node behaviour; then a model's opacity follows the 2D opacity handed down.
  void PropagateTransform(const CTransform2D& transform) override;
  // Categories 12, 13 and 14 replace the position, rotation and scale actions; the rest goes to
  // the node.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  // Channel 1 also sees the three 3D actions; 2 the position, 3 the scale, 4 the rotation one.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  void OnShown() override;
  void OnHidden() override;
  bool Is3DNode() override { return true; }
  // The identity carrying only this decor's opacity.
  void GetLocalTransform(CTransform2D& out) override;
  // The node's actions, the collision cool-down, then the position, scale and rotation actions.
  void TickContent(unsigned scaledMs) override;

  // The renderer node of a newly started decor; the caller owns it.
  virtual CNode3D* BuildMesh();
  // Called by the stage's collision pass for an overlapping member of a paired group.
  virtual void OnCollision(C3DNode& other);
  // The decor's own box in its node space.
  virtual void GetLocalBounds(CVector3& minimum, CVector3& maximum);

  // Each setter writes the node while one exists (redrawing the decor and rebuilding the
  // stage), else the remembered value. Rotation in radians, scale as factors.
  using CDecor::GetPosition;
  using CDecor::GetScale;
  using CDecor::SetPosition;
  using CDecor::SetScale;
  void SetPosition(const CVector3& position);
  void SetRotation(const CVector3& rotation);
  void SetScale(const CVector3& scale);
  void SetPivot(const CVector3& pivot);
  CVector3 GetPosition() const;
  CVector3 GetRotation() const;
  CVector3 GetScale() const;
  CVector3 GetPivot() const;

  // Sorted: the node orders by its parent's projected depth, its key being the parent's key
  // followed by the sort number.
  void SetSorted(bool sorted);
  void SetSortNumber(std::int32_t number);
  // 1 none, 2 shape, 3 detail; handed to the model.
  void Set3DHitMode(int mode);
  int Get3DHitMode() const { return m_hitMode; }

  // Collision groups, evaluated by the stage.
  bool IsCollisionActive() const { return m_collisionActive && m_collisionCooldown == 0; }
  void SetCollisionGroup(std::int32_t group) { m_collisionGroup = group; }
  void SetCollisionCooldown(std::int32_t ms) { m_collisionCooldown = ms; }
  void SetLocalBounds(const CVector3& minimum, const CVector3& maximum);
  // The world box of the local bounds, for this decor (when in a group) and its 3D children.
  void ComputeWorldBounds();
  // Appends this decor (when in a group) and its 3D children to their groups.
  void CollectGroups(std::vector<std::vector<C3DNode*>>& groups);
  void GetWorldBounds(CVector3& minimum, CVector3& maximum) const;

  CNode3D* GetNode3D() const { return m_node; }
  // The node when it is a model, else null.
  CModel3D* GetModel() const;
  C3DStage* Get3DStage() const { return m_stage3D; }

 protected:
  // Redraws this decor and marks the stage for a rebuild.
  void Invalidate3D();
  // The node of the parent when it is a started 3D decor, else the scene's root.
  CNode3D& ParentNode();
  // The remembered values, which a subclass's mesh may adjust before they reach the node.
  CVector3 m_pivot;
  CVector3 m_position;
  CVector3 m_rotation;
  CVector3 m_scale{1, 1, 1};

 private:
  // Writes a vector of the node, or the remembered one without node.
  void SetVector(CVector3 CNode3D::*field, CVector3& remembered, const CVector3& value);
  // Takes the node out of the scene and forgets it.
  void DetachNode();
  // The running 3D action of a channel (2 position, 3 scale, 4 rotation), or null.
  std::unique_ptr<CAction>* Slot3D(int channel);
  template <class Visit>
  void For3DChildren(Visit&& visit);

  CNode3D* m_node = nullptr;
  std::unique_ptr<CAction> m_positionAction;
  std::unique_ptr<CAction> m_scaleAction;
  std::unique_ptr<CAction> m_rotationAction;
  C3DStage* m_stage3D = nullptr;
  bool m_sorted = false;
  std::int32_t m_sortNumber = 0;
  CVector3 m_localMin;
  CVector3 m_localMax;
  CVector3 m_worldMin;
  CVector3 m_worldMax;
  bool m_collisionActive = true;
  std::int32_t m_collisionGroup = -1;
  std::int32_t m_collisionCooldown = 0;
  int m_hitMode = kHit3DNone;
};

// What a build's screen extent (left, top, right, bottom) covers in the decor's own space: the
// extent rounded outward, mapped back through the decor's global content transform, rounded to
// the nearest pixel and grown by 1 on every side; an empty extent gives {0, 0, 0, 0}.
void ExtentToLocalBounds(CDecor& decor, const double extent[4], CIntRect& out);
// Adds the extent, rounded outward, grown by 1 and clipped, mapped back through the parent's
// transform and rounded outward, to the decor's current rectangle.
void AddExtentDirtyRect(CDecor& decor, const double extent[4], const CTransform2D& transform,
                        const CIntRect* clip);
