#pragma once
// C3DAnimation: the 3D decor (kind 2011) that plays the "Main" track of an animation definition
// file as a textured rectangle, each picture placed with its anchor pixel on the node's origin.
// Frames advance with the time the decor has been visible, one every "frame interval"
// milliseconds; a looping animation starts over, another stays on its last frame. The picture is
// stretched by sqrt(2) vertically in the mesh.

#include <cstdint>

#include "foundation/file_path.h"
#include "scene3d/picture3d.h"

class CAnimationDefinition;
struct CAnimationAction;

class C3DAnimation : public C3DMeshDecor {
 public:
  // A frame interval below 1 ms counts as 1.
  C3DAnimation(int orderKey, const CFilePath& definition, int frameIntervalMs, bool loop,
               int renderMode, int blendMode);
  // Copies the settings; the copy holds no definition and starts from its first frame.
  C3DAnimation(const C3DAnimation& other);
  ~C3DAnimation() override;

  void Start() override;
  // Gives the definition back.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  // The node's tick, then the visible time grows.
  void Tick(unsigned elapsedMs) override;
  // Advances the frame while visible, then the 3D node behaviour.
  void PropagateTransform(const CTransform2D& transform) override;
  // A silent animation reports nothing; otherwise a shown one runs while it loops or has frames
  // left.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  CNode3D* BuildMesh() override;

  // Silent: the animation reports no running action.
  void SetSilent(bool silent) { m_silent = silent; }
  int GetCurrentFrame() const { return m_currentFrame; }
  bool IsFinished() const { return m_finished; }

 private:
  // The "Main" track when the definition has one with frames.
  const CAnimationAction* MainAction() const;
  void AdvanceFrame();
  void ShowFrame(int frame);
  void ReleaseDefinition();

  CFilePath m_path;
  unsigned m_frameInterval;
  bool m_loop;
  bool m_silent = false;
  CAnimationDefinition* m_definition = nullptr;
  unsigned m_elapsed = 0;
  int m_currentFrame = -1;
  bool m_finished = false;
};
