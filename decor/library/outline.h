#pragma once
// COutline: the Outline decor (kind 3000). It draws a styled border around an invisible
// width x height rectangle at (0, 0) and nothing itself: Prepare builds up to eight child
// decors, the edge pieces, named after the side or corner they cover ("Left", "Right", "Top",
// "TopLeft", "TopRight", "Bottom", "BottomLeft", "BottomRight"). A piece is a colour rectangle
// (CColor) or a small picture (CImageBase) whose pixels the style computes once. With
// "adaptive" the pieces are the self-stretching outline parts (outline_parts.h), which keep the
// border's thickness on screen when the outline is scaled.
//
// All pieces have the order key 0 and stack in the order they are made. A thickness of 0 or
// less, or a colour of alpha 0, builds no pieces.

#include <cstdint>
#include <string>

#include "decor/core/node.h"
#include "decor/core/surface_decor.h"

class CSurface;

// Style codes; OutlineStyleFromName gives them from the script's names.
enum EOutlineStyle : int {
  kOutlineNone = 1,
  kOutlineVivide = 2,
  kOutlineFade = 3,
  kOutlineNoise = 4,
  kOutlineRound = 5,
  kOutlineEmboss = 6,
  kOutlineFadeShadow = 7,
  kOutlineVivideShadow = 8,
  kOutlineFadeInner = 9,
  kOutlineVivideInner = 10,
  kOutlineFlicker = 11,
};

// The sides the "Flicker" style draws.
inline constexpr int kOutlinePartLeft = 1;
inline constexpr int kOutlinePartTop = 2;
inline constexpr int kOutlinePartRight = 4;
inline constexpr int kOutlinePartBottom = 8;
inline constexpr int kOutlinePartAll = 15;

// The code of a style name ("None", "Vivide", "Fade", ...; case-sensitive); 0 for any other.
int OutlineStyleFromName(const std::string& name);

class COutline : public CNode, public CBlendInterface, public CSamplingInterface {
 public:
  COutline(int x, int y, int orderKey, int width, int height, int style, std::uint32_t colour,
           int thick, int part, int blendMode, std::uint8_t sampling, bool adaptive);
  // Copies every setting; the copy has no pieces and is not prepared.
  COutline(const COutline& other);
  ~COutline() override;

  // Builds the pieces of the style.
  int Prepare() override;
  // Prepare when not prepared, then the node's start.
  void Start() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  // Shows each piece (not its children).
  void OnShown() override;
  CSamplingInterface* GetSamplingInterface() override { return this; }
  CBlendInterface* GetBlendInterface() override { return this; }

  // The blend and sampling reach only pieces made later.
  void SetBlend(int mode) override;
  int GetBlend() const override { return m_blendMode; }
  void SetSampling(std::uint8_t sampling) override;
  std::uint8_t GetSampling() const override { return m_sampling; }

 private:
  // The corners in the order their index runs.
  enum ECorner { kCornerTopLeft, kCornerTopRight, kCornerBottomLeft, kCornerBottomRight };

  // A picture piece of w x h at the anchor, its top-left pixel at (x - ox, y - oy), marked as
  // having alpha; the builder writes its pixels.
  CSurface& MakePicturePiece(const char* name, int x, int y, int w, int h, int ox, int oy,
                             bool stretchX, bool stretchY);
  // A colour piece of w x h in the outline's colour.
  void MakeColorPiece(const char* name, int x, int y, int w, int h, int ox, int oy, bool stretchX,
                      bool stretchY);
  // The pixel value of an alpha over the colour's RGB.
  std::uint32_t Over(int alpha) const;
  // The alpha of a fade by cos over distance d of the thickness span (0 at d = 0, full at span).
  int CosineFade(double d, int span) const;
  // A corner pixel's offsets (1 .. t) from the rectangle's corner.
  static void CornerOffsets(int corner, int column, int row, int t, int& dx, int& dy);

  // The style builders.
  void BuildVivide();
  void BuildFade();
  void BuildNoise();
  void BuildRound();
  // The eight outside pieces; side(D) and corner(D) give the alpha of a pixel whose distance
  // measure is D, called in the order the noise style draws its random numbers.
  template <class SideRule, class CornerRule>
  void BuildOutside(SideRule side, CornerRule corner);
  void BuildEmboss();
  void BuildFadeShadow();
  void BuildVivideShadow();
  void BuildFadeInner();
  void BuildVivideInner();
  void BuildFlicker();
  // The flicker line over n pixels from the seed and start level; pixel i lies at
  // (x0 + stepX * i, y0 + stepY * i) of the surface.
  void DrawFlickerLine(int n, unsigned seed, int startLevel, CSurface& surface, int x0, int y0,
                       int stepX, int stepY) const;
  // A t x t flicker corner, its pixels random and fading out away from the rectangle's corner.
  void FillFlickerCorner(CSurface& surface, int corner, unsigned seed) const;

  using Builder = void (COutline::*)();
  static const Builder kBuilders[];

  int m_width;
  int m_height;
  std::uint32_t m_colour;
  int m_thick;
  int m_style;
  int m_blendMode;
  std::uint8_t m_sampling;
  bool m_adaptive;
  int m_part;
  bool m_prepared = false;
};
