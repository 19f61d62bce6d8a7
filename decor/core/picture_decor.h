#pragma once
// CPictureDecor: the base of every decor that shows one picture (the image family, animations,
// the movie). It draws the picture through DrawImage with the decor's transform, opacity, blend
// mode, sampling, flips and tint, answers the redraw and hit-test questions from the picture,
// and keeps two more slots: the running picture effect (which may draw the picture in place of
// the decor) and a parameter object that sets the flips each tick.
//
// The concrete classes say which picture to show (GetSurface) and which part of it
// (GetSourceRect).

#include <memory>

#include "decor/core/surface_decor.h"

class CSurface;
class CPictureEffect;
class CPictureParameter;

// Setters mark the decor dirty when the value changes.
class CFlipInterface {
 public:
  virtual void SetFlipH(bool flip) = 0;
  virtual void SetFlipV(bool flip) = 0;
  virtual bool GetFlipH() const = 0;
  virtual bool GetFlipV() const = 0;

 protected:
  ~CFlipInterface() = default;
};

class CPictureDecor : public CSurfaceDecor, public CFlipInterface {
 public:
  CPictureDecor(int x, int y, int orderKey, int blendMode, std::uint8_t sampling);
  // Copies the flips; the effect and the parameter stay with the original.
  CPictureDecor(const CPictureDecor& other);
  ~CPictureDecor() override;

  // The picture to show, or null.
  virtual CSurface* GetSurface() = 0;
  // The part of it to show, or null for the whole picture.
  virtual const CIntRect* GetSourceRect() = 0;
  // The picture's size; 0 x 0 without one.
  virtual void GetSurfaceSize(int& width, int& height);

  void SetFlipH(bool flip) override;
  void SetFlipV(bool flip) override;
  bool GetFlipH() const override { return m_flipH; }
  bool GetFlipV() const override { return m_flipV; }
  CFlipInterface* GetFlipInterface() override { return this; }

  // The source rectangle's size, else the picture's.
  void GetSize(int& width, int& height) override;
  // {0, 0, width, height}, or what the running effect draws.
  void GetDrawBounds(CIntRect& out) override;
  // Effectively visible, the effect (if any) agrees, and the transform shows something.
  bool HasContent(const CTransform2D& transform) override;
  // Effectively visible, at least 32 pixels wide or high, unrotated, fully opaque, a picture
  // without alpha channel drawn with blend mode 1, and the effect (if any) agrees.
  bool IsOpaque(const CTransform2D& transform) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;
  // By hit mode: "Detail" (and forced tests) by the pixel's alpha times the opacity (above 64
  // of 255 hits), "Ellipse" by the inscribed ellipse, "Rect" by the rectangle.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  // Category 3 replaces the picture effect; category 11 with kind 50015 replaces the parameter
  // and applies it at once; everything else goes to the surface decor.
  void RunAction(CAction& request) override;
  // Steps the effect, applies the parameter, then the surface decor's actions.
  void TickContent(unsigned scaledMs) override;
  // Channels 1 and 6 also see the picture effect.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  void ReleaseActions() override;
  // The running picture effect, or null.
  CPictureEffect* GetPictureEffect() const { return m_effect.get(); }

 protected:
  // Ends and drops the running picture effect, if any.
  void EndPictureEffect() { FinishAction(*this, m_effect); }
  // The effect, the parameter or the colour action is held: the frames must step it.
  bool HoldsPictureAction() const { return m_effect || m_parameter || HoldsColorAction(); }

 private:
  // The picture pixel under (px, py) of the shown size, honouring flips and the source
  // rectangle; false outside the picture.
  bool GetShownPixel(const CSurface& surface, int px, int py, int width, int height,
                     std::uint32_t& pixel);
  void FinishEffects();

  bool m_flipH = false;
  bool m_flipV = false;
  std::unique_ptr<CPictureEffect> m_effect;
  std::unique_ptr<CPictureParameter> m_parameter;
};

// What a decor of that size draws: the running effect's bounds, else {0, 0, width, height}.
inline void GetEffectBounds(CPictureEffect* effect, int width, int height, CIntRect& out) {
  if (effect) {
    effect->GetBounds(width, height, out);
    return;
  }
  out = CIntRect(0, 0, width, height);
}
