#pragma once
// C3DStage: the 2D decor (kind 2005) that shows a 3D scene in a width x height rectangle of the
// screen. Every 3D decor lies below one and hangs its renderer node into the stage's scene while
// it is started. In a frame in which something 3D changed, the stage places the camera and the
// light (from its descendants named "ParallelLight", "Camera" and "Target", when those are 3D
// decors) and rebuilds the scene; it draws the scene over what lies behind, answers hit tests
// with the model on top, and offers a fixed-step collision mode for 3D decors in collision
// groups (no script turns it on).

#include <cstdint>
#include <string>
#include <vector>

#include "decor/core/node.h"
#include "scene3d/scene3d.h"

class C3DNode;

class C3DStage : public CNode {
 public:
  // The collision mode ticks in steps of this many milliseconds.
  static constexpr int kCollisionStepMs = 17;

  C3DStage(int orderKey, int width, int height, int originX, int originY);
  // Copies size, origin, projection, render mode and collision mode; not the pairs or the
  // scene's contents.
  C3DStage(const C3DStage& other);
  // The 3D decors below leave the scene before it goes.
  ~C3DStage() override;

  void Start() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // Ticks the subtree and updates the nodes; in collision mode in fixed steps with a collision
  // pass after each.
  void Tick(unsigned elapsedMs) override;
  // Hands the transform down, then rebuilds the scene when the stage is dirty.
  void PropagateTransform(const CTransform2D& transform) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  // The scene's extent of the last build in local space, grown by 1; empty without extent.
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // "Detail" and forced tests ask the scene for a polygon; "Rect" the extent of the last build,
  // "Ellipse" the ellipse inscribed in it.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // The path below the stage of the 3D decor whose model is on top at the point.
  bool HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                   std::string& path) override;
  // The identity carrying only the stage's opacity.
  void GetLocalTransform(CTransform2D& out) override;
  // Draws the scene, clipped to the stage's rectangle on the screen.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;

  CScene3D& GetScene() { return m_scene; }
  void SetRenderMode(int mode) { m_renderMode = mode; }
  int GetRenderMode() const { return m_renderMode; }
  void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
  bool IsOrthographic() const { return m_orthographic; }
  int GetOriginX() const { return m_originX; }
  int GetOriginY() const { return m_originY; }

  void SetCollisionMode(bool on) { m_collisionMode = on; }
  // Tests the members of group a against those of group b in every collision pass.
  void AddCollisionPair(std::int32_t groupA, std::int32_t groupB);
  // The group table grows to hold the index.
  void ReserveCollisionGroup(std::int32_t group);
  std::vector<std::vector<C3DNode*>>& GetCollisionGroups() { return m_groups; }
  int GetTimeCarry() const { return m_timeCarry; }

 private:
  struct SCollisionPair {
    std::int32_t groupA;
    std::int32_t groupB;
    bool enabled;
  };
  void Rebuild(const CTransform2D& transform);
  // The light, eye or target from the named 3D descendant, or the default; a change redraws
  // the whole stage.
  CVector3 SteeringValue(const char* name, const CVector3& fallback, CVector3& last);
  void CollisionPass();
  // The gates both hit tests share: the hit mode lets the test in, the stage shows and its
  // content transform is visible.
  bool AcceptsHit(const CTransform2D& transform, bool force);
  bool ExtentContains(double x, double y) const;

  CScene3D m_scene;
  int m_width;
  int m_height;
  int m_originX;
  int m_originY;
  CVector3 m_lastLight;
  CVector3 m_lastEye;
  CVector3 m_lastTarget;
  bool m_orthographic = false;
  int m_renderMode = kRender3DFlat;
  bool m_collisionMode = false;
  int m_timeCarry = 0;
  std::vector<SCollisionPair> m_pairs;
  std::vector<std::vector<C3DNode*>> m_groups;
};
