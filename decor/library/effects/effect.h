#pragma once
// CEffect (kind 2004): a rectangle of the stage covered by an animated screen effect chosen by
// name: falling or rising particles, rain, pixel filters over what lies below it, noise, or a
// picture warped into a moving scene. The decor owns one worker of the named effect
// (effect_worker.h), built at Start; it gives the worker time while it is effectively visible
// (a hidden effect freezes), the transform, the clip and the redraws.

#include <memory>
#include <string>

#include "decor/core/node.h"
#include "script/values/command_value.h"

class CEffectWorker;

// The effect's code of the name (exact, case-sensitive): "Snow" 1 .. "DarkNoise" 18; 0 for any
// other name.
int EffectCodeFromName(const std::string& name);

// The worker of the code for a W x H rectangle, reading its parameters from the effect's
// command value (only "Fall" has any; its picture resolves against basePath); null for a code
// without worker.
std::unique_ptr<CEffectWorker> MakeEffectWorker(int code, int width, int height,
                                                const CCommandValue& parameters,
                                                const std::string& basePath);

class CEffect : public CNode {
 public:
  // parameters: the effect's name and its own parameters; basePath: the folder of the script
  // that created the decor.
  CEffect(int x, int y, int orderKey, int width, int height, const CCommandValue& parameters,
          const std::string& basePath);
  // Copies parameters, base path, size and code; the copy has no worker.
  CEffect(const CEffect& other);
  ~CEffect() override;

  int Prepare() override { return 0; }
  // Builds and starts the worker of the parameters' name; a name without worker is the fatal
  // "Internal Error".
  void Start() override;
  // Deletes the worker, then the node's actions.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // The node's, then the worker's update.
  void PropagateTransform(const CTransform2D& transform) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  // Effectively visible and drawn through a transform that shows something.
  bool HasContent(const CTransform2D& transform) override;
  bool IsOpaque(const CTransform2D&) override { return false; }
  // Inside the rectangle (its inscribed ellipse for the hit mode "Ellipse"), drawn or not.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // While effectively visible and started: the worker's time, and a redraw when it asks for
  // one; then the node's actions.
  void TickContent(unsigned scaledMs) override;
  // The worker draws inside the decor's rectangle mapped to the target, cut by the clip and by
  // the target.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

  int GetEffectCode() const { return m_effectCode; }
  CEffectWorker* GetWorker() const { return m_worker.get(); }

 private:
  CCommandValue m_parameters;
  int m_width;
  int m_height;
  std::string m_basePath;
  int m_effectCode = 0;
  std::unique_ptr<CEffectWorker> m_worker;
  bool m_started = false;
};
