#pragma once
// CCopy: the Copy decor (kind 3008). It draws another decor of its stage (the target, with its
// whole subtree) a second time, live, at the copy's place and with the copy's transform: the
// target's own position, scale and rotation do not add to the copy's. Nothing is captured; the
// copy is redrawn whenever the target changes.
//
// The target is named by a path from the root decor of the copy's nearest script context and
// found again at every use, so a target removed later simply shows nothing and hits nothing. A
// copy reached again inside its own draw, hit test, bounds or content walk (two copies showing
// each other, or a target moved above the copy) answers as a copy without target.

#include <cstdint>
#include <optional>
#include <string>

#include "decor/core/node.h"

class CCopy : public CNode {
 public:
  CCopy(int x, int y, int orderKey, const std::string& targetPath);
  CCopy(const CCopy& other) = default;

  // The node's start; a target that cannot be found, or that is the copy itself or one of its
  // ancestors, is the fatal "Internal Error".
  void Start() override;
  CDecor* Clone() const override;
  // The node's propagation; a target that needs a redraw, or another target than the last
  // frame's (none included), redraws the copy.
  void PropagateTransform(const CTransform2D& transform) override;
  int GetKind() const override;
  // The target subtree's bounds, in the target's content space; empty without a target.
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // The target's subtree hit test, through the copy transform.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // The target's whole draw (its own visibility rules apply), through the copy transform.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

  const std::string& GetTargetPath() const { return m_targetPath; }
  // The decor the path names now, or null (also while the copy is already in use).
  CDecor* FindTarget();

 private:
  // Marks the copy in use for the lifetime of a walk through its target.
  class CUseGuard;

  // The target's transform: the caller's, then the copy's content transform, then the inverse
  // of the target's content transform, so that the target's content lands where the copy's
  // would be.
  CTransform2D CopyTransform(CDecor& target, const CTransform2D& transform);

  std::string m_targetPath;
  bool m_inUse = false;
  // The instance number of the target the last frame showed, none without one: only compared,
  // never used to reach the decor.
  std::optional<std::uint32_t> m_shownTarget;
};
