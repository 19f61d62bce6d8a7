#pragma once
// CDecor: the display object. Everything a script shows is a decor, and every screen is a tree
// of decors under the root decor of its stage. This abstract base holds what all decors share:
//
// - the place in the tree: a parent, children owned under names (kept in byte order) and kept a
//   second time in z order (ascending order key, stable), and removed children that wait in a
//   set until the next purge deletes them;
// - the transform (position, scale, angle in degrees, opacity), an origin that shifts only the
//   decor's own content, and an extra matrix used by the show/hide motions;
// - visibility: the decor's own shown flag and the effective visibility (shown, under a parent
//   that is effectively visible);
// - tempo, hit mode, the links to the stage and the script context;
// - the redraw state: a dirty flag, the rectangle drawn this frame (current), the one drawn last
//   frame (previous), rectangles handed up by children that moved or left (pending), all in the
//   parent's coordinates, and the screen rectangles to redraw in this pass (update list).
//
// Callers tell decor classes apart by GetKind (decor/core/decor_kind.h), never by run-time type
// information. CNode (decor/core/node.h) gives the pure operations their defaults and adds the
// action channels; every concrete decor derives from it. Decors live on the main thread only.
//
// Tree errors (a path that cannot be placed, a decor that is not a child) end the program with
// the fatal "Internal Error" box.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decor/core/decor_kind.h"
#include "decor/core/rect_list.h"
#include "foundation/byte_account.h"
#include "foundation/math2d.h"
#include "foundation/slab_heap.h"
#include "raster/geometry.h"

class CAction;
class CBlendInterface;
class CColorInterface;
class CExecutionContext;
class CFlipInterface;
class CSamplingInterface;
class CStage;
class CSurface;
class CUpdateRegion;
class CVariant;

class CDecor {
 public:
  CDecor& operator=(const CDecor&) = delete;

  // ---- Memory ----

  // Decors take their memory from the engine's slab heap (foundation/slab_heap.h): a scene that
  // makes and deletes many of them pays no search of the C heap per decor, and a tree made again
  // after its deletion lies in memory in the order it is made. The deleting destructor passes
  // the size of the decor's own class, which the bytes decors hold (decor_bound.h) count.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  // ---- Virtual operations, in their fixed order ----

  // Builds the decor's content; 0 = nothing to report.
  virtual int Prepare() = 0;
  // Clears started and suspended, removes every child and deletes the removed ones: deleting a
  // decor deletes its whole subtree.
  virtual ~CDecor();
  // Called once the decor is in the tree; the decor stays hidden until shown.
  virtual void Start() = 0;
  // Called when the decor leaves the tree.
  virtual void Stop() = 0;
  // Ends and deletes running actions, removes and deletes all children.
  virtual void ReleaseActions() = 0;
  // A new decor of the same class copied from this one, without running actions or children.
  // The caller owns it.
  virtual CDecor* Clone() const = 0;
  // Deletes the removed children, then purges every child.
  virtual void PurgeRemoved() = 0;
  // Advances the subtree by the elapsed milliseconds.
  virtual void Tick(unsigned elapsedMs) = 0;
  // Hands a combined transform down the subtree.
  virtual void PropagateTransform(const CTransform2D& transform) = 0;
  // Draws the subtree through the transform received from the parent (the decor's own content
  // transform is applied by DrawSelf), limited to clip when given.
  virtual void Draw(CSurface& target, const CTransform2D& transform, const CIntRect* clip);
  // Draws the subtree inside each decor's update rectangles.
  virtual void RedrawDirty(CSurface& target, const CTransform2D& transform);
  // Takes a message (usually a string or a command value).
  virtual void ReceiveMessage(const CVariant& message) = 0;
  // Takes an action request (decor/core/action.h).
  virtual void RunAction(CAction& request) = 0;
  // Marks the subtree suspended, parent first.
  virtual void Suspend();
  // Clears the suspended mark of the subtree, children first.
  virtual void Resume();
  virtual void LockInput();
  virtual void UnlockInput();
  virtual int GetKind() const = 0;
  virtual void GetSize(int& width, int& height) = 0;
  // {0, 0, width, height}.
  virtual void GetLocalRect(CIntRect& out) = 0;
  // What the decor draws, in its own coordinates.
  virtual void GetDrawBounds(CIntRect& out) = 0;
  // The decor draws something when drawn with this parent transform.
  virtual bool HasContent(const CTransform2D& transform) = 0;
  // What it draws with this parent transform covers its local rectangle completely.
  virtual bool IsOpaque(const CTransform2D& transform) = 0;
  // An action of the channel runs in the decor or below it (channels in decor/core/action.h).
  virtual bool IsActionRunning(int channel) = 0;
  // The longest remaining time in milliseconds of the channel's actions in the subtree.
  virtual unsigned GetRestActionTime(int channel) = 0;
  // Hit test of the decor's own content at the screen point.
  virtual bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) = 0;
  // Hit test of the subtree: the children from the top of the z order down, then the decor
  // itself. A decor of hit mode "None" is skipped with its subtree unless force is set; a decor
  // that is not effectively visible is never hit.
  virtual bool HitTest(double x, double y, const CTransform2D& transform, bool force);
  // As HitTest; path receives the hit decor's path relative to this one ("" for itself).
  virtual bool HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                           std::string& path);
  // Feeds the update region: the decor's changed rectangles, its children's (topmost first),
  // then, when opaque, the cover of its rectangle.
  virtual void CollectUpdates(CUpdateRegion& region, const CTransform2D& transform,
                              const CIntRect* clip);
  // Hands the previous and the pending rectangles (the children's first), mapped through the
  // transform and clipped, to target, and forgets them. The current rectangle stays.
  virtual void FlushDirtyRects(std::vector<CIntRect>& target, const CTransform2D& transform,
                               const CIntRect* clip);
  // Rolls the redraw state over: a dirty decor's current rectangle becomes its previous one; the
  // current and pending rectangles and the update list are emptied and the dirty flag cleared,
  // through the subtree.
  virtual void EndFrame();
  // Takes this subtree's share of the remaining screen rectangles into the update lists,
  // topmost decor first; an opaque decor cuts its bounds out of what the decors below receive.
  virtual void CollectDrawRegions(const CTransform2D& transform, CDrawRegion& remaining,
                                  const CIntRect* clip);
  // A rectangle that would clip the children's handed-up rectangles; no decor has one.
  virtual bool GetExtraDirtyRect(CIntRect& out);
  virtual void OnShown();
  virtual void OnHidden();
  // The decor is made visible or an Enter motion starts.
  virtual void OnEnter(int value);
  // An Enter motion ended, or the decor was made visible at once.
  virtual void OnEnterEnd(int value);
  virtual void OnExit();
  // An Exit motion ended, just before the decor is hidden.
  virtual void OnExitEnd();
  virtual bool IsScriptObject();
  virtual bool IsControl();
  virtual bool Is3DNode();
  // The interfaces of surface and picture decors; null for the others.
  virtual CSamplingInterface* GetSamplingInterface() = 0;
  virtual CBlendInterface* GetBlendInterface() = 0;
  virtual CFlipInterface* GetFlipInterface() = 0;
  virtual CColorInterface* GetColorInterface() = 0;
  // What the decor hands its children: the identity unless all four propagation flags are set;
  // otherwise its transform with the extra matrix (when enabled) applied first.
  virtual void GetLocalTransform(CTransform2D& out);
  // What the decor's own content is drawn with: the origin shift first, then the extra matrix
  // (when enabled), then the transform; the propagation flags do not matter.
  virtual void GetContentTransform(CTransform2D& out);
  // Maps a point of the decor's child space to the screen; asking is the child that asks.
  virtual void MapToGlobal(CPoint2& point, CDecor* asking);
  // The parent's global transform with the local one applied first.
  virtual void GetGlobalTransform(CTransform2D& out);
  // Multiplies value by the opacity the decor and its ancestors hand down.
  virtual void GetGlobalOpacity(double& value, CDecor* asking);
  // The script context the decor lives in, and the one its children receive.
  virtual CExecutionContext* GetContext();
  virtual CExecutionContext* GetChildContext();
  // The nearest script context upwards: the parent's answer, the own context at the top.
  virtual CExecutionContext* FindScriptContext();
  // Resolves script links (script decors); by default every child in name order.
  virtual void Link();
  virtual void Unlink();
  // A hook no decor uses.
  virtual void SpareHook(int value) = 0;
  // Advances the decor's own actions and content by the time its tempo already scaled.
  virtual void TickContent(unsigned scaledMs) = 0;
  // Draws the decor itself; it applies its content transform to the parent transform itself.
  virtual void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) = 0;
  // Computes the current rectangle (through AddDirtyRect).
  virtual void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) = 0;
  // Adds the decor's rectangles to the region: when dirty, its area is computed and the previous
  // and current rectangles added; the pending rectangles always.
  virtual void AddUpdateRects(CUpdateRegion& region, const CTransform2D& transform,
                              const CIntRect* clip);
  // CollectUpdates of every child, topmost first.
  virtual void CollectChildUpdates(CUpdateRegion& region, const CTransform2D& transform,
                                   const CIntRect* clip);
  // Takes over the children's previous and pending rectangles as pending rectangles of this
  // decor, before a change moves the children's coordinates.
  virtual void FlushChildRects(const CIntRect* clip);

  // ---- Lifecycle ----

  // The default start: clears the redraw state, the visibility and motion flags, marks the
  // decor started and its whole subtree dirty.
  void ResetDrawState();
  bool IsStarted() const { return m_started; }
  bool IsSuspended() const { return m_suspended; }
  // Ends the action in a channel field, deletes it and clears the field.
  void FinishActionSlot(std::unique_ptr<CAction>& slot);

  // ---- State and transforms ----

  void GetPosition(double& x, double& y) const;
  // Nothing when unchanged; otherwise the children's rectangles are taken over, the value
  // stored and the subtree marked dirty. The same holds for scale, angle, opacity, the extra
  // matrix and the origin.
  void SetPosition(double x, double y);
  void GetScale(double& scaleX, double& scaleY) const;
  // Below space kind 500 a negative factor is stored as 0.
  void SetScale(double scaleX, double scaleY);
  double GetAngle() const { return m_transform.rotation; }
  void SetAngle(double degrees);
  double GetOpacity() const { return m_transform.alpha; }
  // Clamped to 0..1 first.
  void SetOpacity(double opacity);
  void GetOrigin(double& x, double& y) const;
  // Moves the decor's content by minus the origin; with propagation on, the children are moved
  // by the change so that they keep their place relative to the content.
  void SetOrigin(double x, double y);
  double GetTempo() const { return m_tempo; }
  // A negative tempo is stored as 0; nothing is redrawn.
  void SetTempo(double tempo);
  double GetMoveDirection() const { return m_moveDirection; }
  void SetMoveDirection(double direction) { m_moveDirection = direction; }
  void EnableExtraTransform(bool enable);
  bool IsExtraTransformEnabled() const { return m_extraEnabled; }
  // Copies matrix, opacity and flag; redraws only while the extra matrix is enabled.
  void SetExtraTransform(const CTransform2D& extra);
  void SetPropagation(bool a, bool b, bool c, bool d);
  bool HasFullTransform() const;
  void SetExiting(bool exiting) { m_exiting = exiting; }
  bool IsExiting() const { return m_exiting; }
  int GetHitMode() const { return m_hitMode; }
  void SetHitMode(int mode) { m_hitMode = mode; }
  int GetSpaceKind() const { return m_spaceKind; }
  void SetSpaceKind(int spaceKind) { m_spaceKind = spaceKind; }

  void ComputeGlobalTransform(CTransform2D& out);
  // The parent's global transform with the content transform applied first.
  void ComputeGlobalContentTransform(CTransform2D& out);
  // The screen position of the decor's position point.
  void GetGlobalPosition(CPoint2& out);
  // Effectively visible, and the opacity handed down is not zero. Whether the opacity is zero is
  // kept from the first answer until something it depends on changes: the opacity, extra matrix,
  // propagation flags or order key of the decor or an ancestor, a layer of an ancestor, or the
  // parent. Those changes forget it through the subtree (InvalidateTree or ForgetOpacityTree), so
  // a still decor answers without multiplying the opacities up to the root. An override of
  // GetGlobalOpacity that reads other state calls InvalidateTree when that state changes.
  bool IsEffectivelyVisible();
  // Shown, under parents that are all shown; the opacity does not matter.
  bool IsShownInTree() const { return m_effectivelyVisible; }
  bool IsShown() const { return m_shown; }

  // ---- Visibility and invalidation ----

  void MarkDirty() {
    m_dirty = true;
    m_screenBoxKnown = false;
    NoteChange();
  }
  bool IsDirty() const { return m_dirty; }
  // Marks every descendant dirty, then the decor itself. Inline: every change of a value marks
  // the decor, most often one without children.
  void InvalidateTree() {
    if (!m_children.empty()) InvalidateChildren();
    m_dirty = true;
    m_opacityKnown = false;
    m_screenBoxKnown = false;
    NoteChange();
  }
  // Notes that the decor has redraw state for the frame to report or roll over: it and every
  // ancestor carry the mark until the end of the frame, and the frame's walks (update collection,
  // redraw, end of frame) pass over subtrees without it. Dirtying a decor, handing it rectangles
  // or giving it a share of the redraw notes it; a decor class that keeps further redraw state
  // of its own notes the change itself.
  void NoteChange() {
    for (CDecor* decor = this; decor != nullptr && !decor->m_changed; decor = decor->m_parent)
      decor->m_changed = true;
  }
  // The decor or a descendant has noted a change since the last end of frame.
  bool HasChangeInTree() const { return m_changed; }
  // Forgets the kept opacity answer of the decor and its descendants (IsEffectivelyVisible),
  // without marking anything for redrawing.
  void ForgetOpacityTree();

  // ---- Ticking only what can change ----
  //
  // A decor carries the ticking mark while its Tick may do something: its class ticks content of
  // its own (TicksOnlyThroughActions answers false), an action runs in one of its channels, or a
  // child carries the mark. Every decor starts with it; starting an action (NoteTicking) and
  // joining a parent that way hand it to the ancestors, and a tick that finds nothing left clears
  // it (SettleTicking). Parents tick only the children that carry it, so a frame ticks the decors
  // that can change and the paths down to them.

  // Marks the decor and every ancestor.
  void NoteTicking() {
    for (CDecor* decor = this; decor != nullptr && !decor->m_ticking; decor = decor->m_parent)
      decor->m_ticking = true;
  }
  bool NeedsTicking() const { return m_ticking; }
  // The class's Tick steps nothing but the decor's action channels and its children, so that a
  // decor of it without running actions and without marked children may be left out of a frame.
  // False unless a class knows it of itself.
  virtual bool TicksOnlyThroughActions();

  // ---- The share of the redraw ----
  //
  // A decor that takes update rectangles in a pass (CollectDrawRegions) carries the drawing mark,
  // and so does every ancestor, until its rectangles are drawn (RedrawDirty) or rolled over
  // (EndFrame): the redraw visits only the marked subtrees, and the end of the frame only what
  // changed or was left undrawn.

  // Marks the decor and every ancestor.
  void NoteDrawShare() {
    for (CDecor* decor = this; decor != nullptr && !decor->m_drawShare; decor = decor->m_parent)
      decor->m_drawShare = true;
  }
  bool HasDrawShareInTree() const { return m_drawShare; }

  // ---- The kept screen box ----
  //
  // In the screen's own pass (CDrawRegion::IsScreenPass) a decor keeps where its draw bounds
  // land on the screen, so that a still decor takes its share without mapping them again. The
  // box depends on the decor's draw bounds and content transform and on the transforms of its
  // ancestors. Draw bounds that differ from those the box was mapped from are mapped anew; every
  // change of the transforms dirties the decor or its subtree (MarkDirty, InvalidateTree) or
  // forgets the kept opacity (ForgetOpacityTree), and each of these forgets the box. A decor
  // class whose content transform changes by other means marks itself dirty, as its redraw
  // needs anyway.
  bool IsScreenBoxKept() const { return m_screenBoxKnown; }
  // Shows or hides the decor (and, when recursive, every descendant with the same arguments).
  void SetVisible(bool visible, bool recursive);
  // Shows a hidden decor at once, with the Enter hooks.
  void Appear();
  void UpdateEffectiveVisibility(bool parentVisible);

  // ---- Redraw state ----

  // current := union of current and rect.
  void AddDirtyRect(const CIntRect& rect);
  const CIntRect& GetCurrentRect() const { return m_currentRect; }
  const CIntRect& GetPreviousRect() const { return m_previousRect; }
  const std::vector<CIntRect>& GetPendingRects() const { return m_pendingRects; }
  const CRectList& GetUpdateRects() const { return m_updateRects; }
  // Dirty, or a current rectangle, or a child or pending rectangle needing a redraw.
  bool NeedsRedraw();
  bool ChildrenNeedRedraw();
  // The child's previous and pending rectangles become pending rectangles of this decor.
  void TakeChildRects(CDecor* child);
  // CollectDrawRegions with the one rectangle as the remaining region.
  void CollectRegionsForRect(const CTransform2D& transform, const CIntRect& rect,
                             const CIntRect* clip);
  // Unites into rect what the subtree draws with this parent transform.
  void GetDrawnBounds(CIntRect& rect, const CTransform2D& transform);
  bool HasContentInTree(const CTransform2D& transform);
  // Unites into rect the local rectangles of the subtree, in the parent's space; the extra
  // matrix of this decor is left out.
  void GetSubtreeBounds(CIntRect& rect);

  // ---- Operations on path patterns ----
  //
  // A pattern is one or more "/"-paths separated by ","; in each component "*" matches any run
  // of characters; "" and "." name the decor itself, ".." its parent. Names that match nothing
  // are skipped. The empty pattern names this decor.

  // out[first-level name] = what remains to resolve below it (several rests joined by ",").
  void ExpandPattern(const std::string& pattern, std::map<std::string, std::string>& out) const;
  // Every target takes the request (each makes its own running copy).
  void RunActionOn(const std::string& pattern, CAction& request);
  void SendMessageTo(const std::string& pattern, const CVariant& message);
  // Every target leaves its parent (a decor without parent stays).
  void RemoveByPath(const std::string& pattern);
  // The largest remaining time of the channel among the targets; 0 without targets.
  unsigned GetRestActionTimeOf(const std::string& pattern, int channel);
  bool IsActionRunningOn(const std::string& pattern, int channel);
  // True when one path names an existing decor; the empty pattern answers true.
  bool ExistsPath(const std::string& pattern);

  // ---- The tree ----

  // The key under which the parent holds the decor; "" without parent.
  std::string GetName() const;
  // The key of a child; a decor that is not a child is fatal.
  std::string GetChildName(const CDecor* child) const;
  // The names from below the root down to this decor, joined by "/".
  std::string GetFullPath() const;
  // Resolves names only ("." and ".." are ordinary names); "" is this decor.
  CDecor* FindDescendant(const std::string& path);
  // As FindDescendant, with "." (this decor, the rest ignored) and ".." (the parent) first.
  CDecor* FindByPath(const std::string& path);
  // Shows the decor the path names, not its children.
  void ShowDescendant(const std::string& path);
  // The path of a descendant, depth first in name order.
  bool FindPathOf(const CDecor* target, std::string& out) const;
  bool IsDescendant(const CDecor* decor) const;
  // Maps from the named decor's child space to this decor's parent space. "*" or a missing
  // name is fatal.
  void GetPathTransform(const std::string& path, CTransform2D& out);
  // The named decor's position in this decor's parent space. "*" or a missing name is fatal.
  void GetPathPosition(const std::string& path, double& x, double& y);

  // Places child under the path, owned by the decor the path leads to; the last component is
  // its name. The child takes that decor's space kind, child context and stage; it is neither
  // started nor shown.
  void AddChild(const std::string& path, CDecor* child);
  void RenameChild(const std::string& oldPath, const std::string& newPath);
  // Removes a child (nothing when it is not one): its rectangles are taken over, it is stopped,
  // suspended and kept until the next purge deletes it.
  void RemoveChild(CDecor* child);
  void RemoveChildAt(CDecor* child);
  // Takes a decor out of the tree without stopping or deleting it; the caller owns it. It keeps
  // its children and loses its parent, context and stage. Null when a name is missing.
  CDecor* DetachByPath(const std::string& path);
  // Removes every child the way RemoveChildAt does.
  void RemoveAllChildren();
  // Deletes the removed children now.
  void PurgeRemovedChildren();
  // Stops every child in name order; a child removed meanwhile is not visited.
  void StopChildren();

  int GetOrderKey() const { return m_orderKey; }
  // The run-wide number this decor took when it was built or cloned (NextInstanceNumber).
  uint32_t GetInstanceNumber() const { return m_instanceNumber; }
  // Re-places the decor among its siblings: behind every sibling of a lower or equal key.
  void SetOrderKey(int key);

  CDecor* GetParent() const { return m_parent; }
  void SetParent(CDecor* parent) {
    m_parent = parent;
    ForgetOpacityTree();
    if (m_changed && parent != nullptr) parent->NoteChange();
  }
  CStage* GetStage() const { return m_stage; }
  // Stores the stage in the subtree.
  void SetStage(CStage* stage);
  // Stores the context, then hands the child context down.
  void SetContext(CExecutionContext* context);

  // The children by name (byte order) and in z order (lowest key first).
  const std::map<std::string, CDecor*>& GetChildren() const { return m_children; }
  // A child with its entry in the children map (name and decor).
  struct CChildEntry {
    CDecor* child;
    std::map<std::string, CDecor*>::const_iterator place;
  };
  // The children in name order as a list, built again only after they changed: walking it is
  // cheaper than walking the map. Valid until the children change.
  const std::vector<CChildEntry>& GetChildList();
  // What a child's place in its parent holds besides the child, counted in the bytes decors hold:
  // the map's node with the name's characters, and the child's places in the z order and the
  // child list.
  static size_t ChildPlaceBytes(const std::string& name);
  const std::vector<CDecor*>& GetZOrder() const { return ZOrder(); }
  CDecor* GetChild(const std::string& name) const;
  int GetRemovedCount() const { return static_cast<int>(m_removed.size()); }

 protected:
  CDecor(int x, int y, int orderKey);
  // Copies every field of a prototype (which has no children); the links to parent, stage and
  // context come along and are replaced when the copy is attached.
  CDecor(const CDecor& other);

  // Calls visit for every child in name order. A child may remove or add children meanwhile:
  // the walk goes on at the next child by name and ends when that child was removed.
  template <class Visit>
  void ForEachChildSafely(Visit&& visit);

  // transform with the local (children) or content transform applied first.
  CTransform2D ChildTransform(const CTransform2D& transform);
  // What one child receives in the tree walks: the children's transform with the child's layer
  // applied (ApplyChildLayer).
  CTransform2D LayeredFor(const CDecor& child, const CTransform2D& childTransform);
  // A decor that shows its children through layers (the sub-stage) applies the child's layer to
  // the children's transform; by default there is none.
  virtual void ApplyChildLayer(const CDecor& child, CTransform2D& transform) {}
  CTransform2D ContentTransform(const CTransform2D& transform);
  // The opacity the local transform carries, without building it.
  double GetLocalAlpha() const;

  // The flags ReleaseActions and the destructor clear.
  void ClearRunFlags() { m_started = m_suspended = false; }
  // Ticks, in name order, the children that carry the ticking mark.
  void TickMarkedChildren(unsigned scaledMs);
  // After a tick in which the decor stepped no action of its own and holds none: the mark goes
  // unless a child still carries it.
  void SettleTicking();
  // After the child's RedrawDirty: its rectangles are drawn and go; its mark goes too unless one
  // of its children still carries one.
  static void SettleDrawShare(CDecor& child);
  // Some child carries the mark (m_ticking or m_drawShare).
  bool AnyChildCarries(bool CDecor::*mark) const {
    for (const CDecor* child : ZOrder()) {
      if (child->*mark) return true;
    }
    return false;
  }
  // Whether ApplyChildLayer changes anything: a decor that overrides it answers true.
  virtual bool HasChildLayers() const { return false; }
  // What each child receives in a frame walk, as LayeredFor gives it, without a copy per child
  // where the decor has no child layers. The answer of At holds until the next call.
  class CChildTransforms {
   public:
    CChildTransforms(CDecor& parent, const CTransform2D& childTransform)
        : m_parent(parent), m_children(childTransform), m_layers(parent.HasChildLayers()) {}
    const CTransform2D& At(const CDecor& child) {
      if (!m_layers) return m_children;
      m_layered = m_parent.LayeredFor(child, m_children);
      return m_layered;
    }

   private:
    CDecor& m_parent;
    const CTransform2D& m_children;
    bool m_layers;
    CTransform2D m_layered;
  };
  // The decor's own share of CollectDrawRegions, without its children: when it has content
  // with the transform, its bounds on the screen take their visible part of remaining.
  void CollectOwnDrawRegion(const CTransform2D& transform, CDrawRegion& remaining,
                            const CIntRect* clip);
  // The common UpdateDirtyArea of decors that draw their own content: unless the decor draws
  // nothing with the transform, what GetDrawBounds covers, mapped through the content transform
  // into the parent's space, joins the current rectangle.
  void AddContentDirtyRect(const CTransform2D& transform);

 private:
  // Calls apply for every decor the pattern names, in expansion order; stops as soon as apply
  // answers true and then answers true.
  template <class Apply>
  bool VisitTargets(const std::string& pattern, Apply& apply);
  // Computes the current rectangle of every dirty decor of the subtree, adding nothing.
  void UpdateDirtyAreasOnly(const CTransform2D& transform, const CIntRect* clip);
  // Maps r through transform and clips it; false when nothing is left.
  static bool MapToScreen(CIntRect& r, const CTransform2D& transform, const CIntRect* clip);
  // The same, appending what is left to target.
  static void AppendMapped(std::vector<CIntRect>& target, CIntRect r, const CTransform2D& transform,
                           const CIntRect* clip);
  // The hit mode lets the test in and the decor is effectively visible.
  bool CanBeHit(bool force);
  // InvalidateTree of every child.
  void InvalidateChildren();
  // The transform values changed: take the children's rectangles over, then redraw.
  void BeginTransformChange();
  // Stores two values of the transform source (the same field twice for one value) unless
  // both are unchanged, taking the children's rectangles over first and marking the subtree
  // dirty after.
  void ChangeTransformValues(double& first, double firstValue, double& second, double secondValue);
  // The z order without gaps: a removal leaves a gap in its place (no shift of the siblings
  // behind it), and the next reader closes every gap in one pass.
  const std::vector<CDecor*>& ZOrder() const {
    if (m_zGaps != 0) CloseZOrderGaps();
    return m_zOrder;
  }
  void CloseZOrderGaps() const;
  // Renumbers the z order places of the children from index on.
  void RenumberZOrder(size_t from) const;
  void InsertIntoZOrder(CDecor* child);
  void EraseFromZOrder(CDecor* child);
  void EraseFromChildren(CDecor* child);
  // Takes the decor out of its parent's map's count: no key, nothing charged for it.
  void ForgetNameInParent();
  // Puts a child into the removed set, then stops and suspends it.
  void PutAside(CDecor* child);
  void ClearTreeLinks();

  // What every frame reads of every decor comes first, so that a frame's walks touch few cache
  // lines of each: the flags (the transform's and the visibility's among them), the tempo, the
  // parent, the children (whether there are any), the z order and the redraw state; then the
  // transform, which only the decors that change or are redrawn read. The small members fill
  // the gaps beside the larger ones: the slab heap gives decors slots in steps of 64 bytes, and
  // a plain node fills 14 of them, where 16 bytes more took a slot of 15 and spread every tree
  // that its walks and deletions touch over more memory.
  int m_spaceKind = kEngineSpaceKind;
  bool m_started = false;
  bool m_suspended = false;
  bool m_shown = false;
  bool m_dirty = false;
  // NoteChange's mark: this decor or one below it has redraw state for the frame.
  bool m_changed = false;
  // The ticking mark (NoteTicking).
  bool m_ticking = true;
  // The drawing mark (NoteDrawShare).
  bool m_drawShare = false;
  // The kept screen box, valid while m_screenBoxKnown.
  bool m_screenBoxKnown = false;
  // The draw bounds the box was mapped from: draw bounds that change (typing text, an animation's
  // frame) without dirtying the decor map anew.
  CIntRect m_screenBoxSource;
  CIntRect m_screenBox;
  bool m_extraEnabled = false;
  bool m_originSet = false;
  bool m_propagation[4] = {true, true, true, true};
  bool m_effectivelyVisible = false;
  // IsEffectivelyVisible's kept answer on the opacity, valid while m_opacityKnown.
  bool m_opacityKnown = false;
  bool m_opacityVisible = false;
  // Set while the decor waits in its parent's removed set.
  bool m_awaitingPurge = false;
  // Whether m_childList holds the children as m_childListVersion counted them.
  bool m_childListBuilt = false;
  double m_tempo = 1.0;
  CDecor* m_parent = nullptr;
  std::map<std::string, CDecor*> m_children;
  // The key under which the parent's map holds this decor (the map node's own string, which
  // stays where it is until the entry is erased); null while the decor is in no map.
  const std::string* m_nameInParent = nullptr;
  // The decor's place in its parent (ChildPlaceBytes of that key), counted in the bytes decors
  // hold while the decor is in the map.
  CHeldBytes m_nameBytes;
  // The children in z order, with null gaps where children left since the last reader (ZOrder);
  // m_zGaps counts them. Every access but the removal goes through ZOrder.
  mutable std::vector<CDecor*> m_zOrder;
  mutable size_t m_zGaps = 0;
  // The decor's index in its parent's m_zOrder; kNoZPlace while it is in none.
  static constexpr size_t kNoZPlace = static_cast<size_t>(-1);
  size_t m_zPlace = kNoZPlace;
  CIntRect m_currentRect;
  CIntRect m_previousRect;
  std::vector<CIntRect> m_pendingRects;
  CRectList m_updateRects;
  CTransformSource m_transform;
  CTransformSource m_origin;
  CTransform2D m_extraMatrix;
  int m_orderKey;
  uint32_t m_instanceNumber;
  int m_hitMode = kHitDetail;
  bool m_exiting = false;
  double m_moveDirection = 0.0;
  CStage* m_stage = nullptr;
  CExecutionContext* m_context = nullptr;
  // In the order of removal, so that deletion is in a fixed order.
  std::vector<CDecor*> m_removed;
  // Counts changes of the children map, so that walks notice them.
  unsigned m_childrenVersion = 0;
  unsigned m_childListVersion = 0;

  // A ForEachChildSafely in progress on this decor: the child it visits next. Before a child
  // leaves the map, the decor copies that child's name into every walk, so that a walk can go on
  // by name after its next child is gone.
  struct CChildWalk {
    explicit CChildWalk(CDecor& decor) : owner(decor), outer(decor.m_walks) {
      decor.m_walks = this;
    }
    ~CChildWalk() { owner.m_walks = outer; }
    CChildWalk(const CChildWalk&) = delete;
    CChildWalk& operator=(const CChildWalk&) = delete;
    void Arm(const CChildEntry& entry) {
      next = entry.place;
      nextChild = entry.child;
      armed = true;
      nameSaved = false;
    }
    CDecor& owner;
    CChildWalk* outer;
    std::map<std::string, CDecor*>::const_iterator next;
    CDecor* nextChild = nullptr;
    bool armed = false;
    bool nameSaved = false;
    std::string nextName;
  };
  // Called before any child leaves the map: every armed walk keeps the name of its next child.
  void SaveWalkNames();
  // The rest of a walk whose visit changed the children: it goes on at the next child by name
  // and ends when that child was removed.
  template <class Visit>
  void ContinueWalkAfterChange(CChildWalk& walk, Visit& visit);

  std::vector<CChildEntry> m_childList;
  CChildWalk* m_walks = nullptr;
};

template <class Visit>
void CDecor::ForEachChildSafely(Visit&& visit) {
  if (m_children.empty()) return;
  CChildWalk walk(*this);
  const unsigned version = m_childrenVersion;
  // While the children stay as they are, the cached list gives them in name order without
  // stepping through the map; it is rebuilt only after a change, so it stays valid meanwhile.
  const std::vector<CChildEntry>& list = GetChildList();
  const size_t count = list.size();
  for (size_t i = 0; i + 1 < count; ++i) {
    walk.Arm(list[i + 1]);
    visit(list[i].child);
    if (version != m_childrenVersion) {
      ContinueWalkAfterChange(walk, visit);
      return;
    }
  }
  walk.armed = false;
  visit(list[count - 1].child);
}

template <class Visit>
void CDecor::ContinueWalkAfterChange(CChildWalk& walk, Visit& visit) {
  // Only compared: a child detached meanwhile may already be deleted.
  if (std::find(m_removed.begin(), m_removed.end(), walk.nextChild) != m_removed.end()) return;
  auto it = walk.nameSaved ? m_children.find(walk.nextName) : walk.next;
  walk.armed = false;
  while (it != m_children.end()) {
    CDecor* child = it->second;
    auto next = std::next(it);
    if (next == m_children.end()) {
      visit(child);
      return;
    }
    CDecor* nextChild = next->second;
    const std::string nextName = next->first;
    const unsigned version = m_childrenVersion;
    visit(child);
    if (version != m_childrenVersion) {
      if (std::find(m_removed.begin(), m_removed.end(), nextChild) != m_removed.end()) return;
      next = m_children.find(nextName);
    }
    it = next;
  }
}
