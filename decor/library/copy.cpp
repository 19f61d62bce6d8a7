/*
 * Shows another decor's subtree in its own place by running that decor's own walks under a
 * substituted transform. Drawing, hit tests and content checks each find the target by path, mark
 * the copy in use and pass on the result of CopyTransform, while PropagateTransform only decides
 * whether to redraw. With m_inUse set, FindTarget returns null, which ends cycles.
 */
#include "decor/library/copy.h"

#include <cstdint>

#include "decor/core/decor_kind.h"
#include "decor/core/decor_path.h"
#include "decor/library/picture_support.h"
#include "script/values/script_errors.h"

namespace {

constexpr int kCopyFileId = 20335;
constexpr int kLineMissing = 52;
constexpr int kLineSelf = 56;

// Targets are named from the root decor of the nearest script context.
constexpr int kLookupBase = 2;

}  // namespace

class CCopy::CUseGuard {
 public:
  explicit CUseGuard(CCopy& copy) : m_copy(copy) { m_copy.m_inUse = true; }
  ~CUseGuard() { m_copy.m_inUse = false; }
  CUseGuard(const CUseGuard&) = delete;
  CUseGuard& operator=(const CUseGuard&) = delete;

 private:
  CCopy& m_copy;
};

CCopy::CCopy(int x, int y, int orderKey, const std::string& targetPath)
    : CNode(x, y, orderKey), m_targetPath(targetPath) {}

CDecor* CCopy::FindTarget() {
  if (m_inUse) return nullptr;
  CDecor* base = ResolveTargetDecor(this, kLookupBase);
  return base ? base->FindByPath(m_targetPath) : nullptr;
}

void CCopy::Start() {
  CNode::Start();
  CDecor* target = FindTarget();
  if (target == nullptr) RaiseScriptInternalError(kCopyFileId, kLineMissing);
  // The raise above must not return, since target is dereferenced here. An ancestor is refused
  // because its subtree contains the copy itself.
  if (target == this || target->IsDescendant(this)) {
    RaiseScriptInternalError(kCopyFileId, kLineSelf);
  }
}

CDecor* CCopy::Clone() const { return new CCopy(*this); }

void CCopy::PropagateTransform(const CTransform2D& transform) {
  CNode::PropagateTransform(transform);
  CDecor* target = FindTarget();
  // A target that changed, appeared, went away or was replaced by another decor of that path.
  const std::optional<std::uint32_t> shown =
      target ? std::optional<std::uint32_t>(target->GetInstanceNumber()) : std::nullopt;
  // An empty optional never equals a number, so a target that appears or vanishes redraws the copy
  // even if nothing else changed.
  if (shown != m_shownTarget || (target && target->NeedsRedraw())) InvalidateTree();
  m_shownTarget = shown;
}

int CCopy::GetKind() const { return kDecorCopy; }

CTransform2D CCopy::CopyTransform(CDecor& target, const CTransform2D& transform) {
  CTransform2D copy = ContentTransform(transform);
  CTransform2D targetContent;
  target.GetContentTransform(targetContent);
  // Cancels the target's own place: a target at (100, 50) shown by a copy at (10, 20) appears at
  // (10, 20), not at (110, 70).
  copy.Compose(InvertedTransform(targetContent));
  return copy;
}

void CCopy::GetDrawBounds(CIntRect& out) {
  out = CIntRect();
  CDecor* target = FindTarget();
  if (target == nullptr) return;
  // Taken only after FindTarget, which returns null once the flag is set, and kept until the walk
  // ends.
  CUseGuard guard(*this);
  target->GetSubtreeBounds(out);
  CTransform2D targetContent;
  target->GetContentTransform(targetContent);
  // The subtree bounds include the target's content transform, which is taken out again here.
  InvertedTransform(targetContent).MapRectBounds(out);
}

bool CCopy::HasContent(const CTransform2D& transform) {
  if (!IsEffectivelyVisible()) return false;
  CDecor* target = FindTarget();
  if (target == nullptr) return false;
  CUseGuard guard(*this);
  return target->HasContentInTree(CopyTransform(*target, transform));
}

bool CCopy::HitTestSelf(double x, double y, const CTransform2D& transform, bool force) {
  CDecor* target = FindTarget();
  if (target == nullptr) return false;
  const CTransform2D copy = CopyTransform(*target, transform);
  // Checked before force is passed on, so even a forced test hits nothing through an invisible
  // transform.
  if (!copy.IsVisible()) return false;
  CUseGuard guard(*this);
  return target->HitTest(x, y, copy, force);
}

void CCopy::DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) {
  CDecor* shown = FindTarget();
  if (shown == nullptr) return;
  CUseGuard guard(*this);
  shown->Draw(target, CopyTransform(*shown, transform), clip);
}

void CCopy::UpdateDirtyArea(const CTransform2D& transform, const CIntRect*) {
  AddContentDirtyRect(transform);
}
