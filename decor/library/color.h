#pragma once
// CColor: the Color decor (kind 1004), a width x height rectangle of one ARGB colour drawn with a
// blend mode. The colour's alpha byte is a further opacity factor. Scripts change the colour
// over time with a colour action (category 9) and may hand the fill to a picture effect
// (category 3), which then draws the rectangle, gives its bounds and may refuse content, hits
// and cover; the decor keeps each in a slot of its own and counts both in the Effect channel.
// Every stage stands on one: its 800 x 600 opaque white background.

#include <cstdint>
#include <memory>

#include "decor/core/node.h"
#include "decor/core/surface_decor.h"

class CColor : public CNode, public CBlendInterface, public CColorInterface {
 public:
  CColor(int x, int y, int orderKey, int width, int height, std::uint32_t colour, int blendMode);
  // Copies colour, blend mode and size; no running action.
  CColor(const CColor& other);
  ~CColor() override;

  void ReleaseActions() override;
  CDecor* Clone() const override;
  // A picture effect replaces the running one, begins and redraws the decor. A colour action
  // replaces the running one, begins, redraws the decor and takes its first step; it is gone at
  // once when that step finished it. Everything else goes to the node.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  // {0, 0, width, height}, or what the running effect draws for that size.
  void GetDrawBounds(CIntRect& out) override;
  // Effectively visible, the transform with the colour's alpha shows something, and the effect
  // (if any) accepts it.
  bool HasContent(const CTransform2D& transform) override;
  // Covers what lies below: at least 32 pixels wide or high, unrotated, fully opaque with the
  // colour's alpha, blend mode Normal (or Add and Sub with a white colour), and the effect (if
  // any) agrees.
  bool IsOpaque(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the picture effect and the colour action.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // Never with a transparent colour or when the effect refuses the transform; the rectangle, or
  // its inscribed ellipse in mode "Ellipse".
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  CBlendInterface* GetBlendInterface() override { return this; }
  CColorInterface* GetColorInterface() override { return this; }
  // The node's actions, then the picture effect, then the colour action (a changed colour
  // redraws the decor).
  void TickContent(unsigned scaledMs) override;
  // Without an effect or a colour action a colour steps nothing of its own (a class derived from
  // it answers for itself).
  bool TicksOnlyThroughActions() override;
  // The effect (if any) draws the rectangle in place of the plain fill.
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

  void SetBlend(int mode) override;
  int GetBlend() const override { return m_blendMode; }
  std::int32_t GetColor() const override { return static_cast<std::int32_t>(m_colour); }
  void SetColor(std::int32_t colour) override;

 private:
  // The transform the rectangle is drawn with: the content transform applied first, the
  // colour's alpha multiplied into the opacity.
  CTransform2D FillTransform(const CTransform2D& transform);

  std::uint32_t m_colour;
  int m_blendMode;
  int m_width;
  int m_height;
  std::unique_ptr<CPictureEffect> m_effect;
  std::unique_ptr<CAction> m_colorAction;
};

// The background every stage stands on (installed with SetStageRootMaker).
std::unique_ptr<CDecor> MakeStageBackground();
