#pragma once
// CBalloon: the speech balloon decor. A picture of a balloon shape with an optional tail, and a
// Text decor inside it, the child "Text", that types out the line. The balloon sizes itself
// around its text unless the script fixes its size, builds its outline (CBalloonOutline) and
// paints body and rim into its picture when it starts; its enter hooks show the text.

#include <cstdint>
#include <memory>
#include <string>

#include "decor/core/action.h"
#include "decor/core/surface_decor.h"
#include "text/balloon/balloon_outline.h"
#include "text/balloon/balloon_tables.h"
#include "text/decors/text.h"

// When the balloon shows its text.
inline constexpr int kBalloonTextBefore = 1;  // as the balloon appears (with its enter motion)
inline constexpr int kBalloonTextAfter = 2;   // when it has appeared (its enter motion ended)
inline constexpr int kBalloonTextNone = 3;    // never

class CBalloon : public CSurfaceDecor, public CBalloonOutline {
 public:
  // A width or height below 0 is the fatal "Internal Error"; 0 with the auto flags means the
  // text decides. The text is the markup of the embedded Text decor.
  CBalloon(int x, int y, int orderKey, int width, int height, const CCommandValue& shape,
           bool hasTail, int tailAngle, const std::string& text, int rimStyle,
           std::uint32_t bodyColor, std::uint32_t rimColor, int blendMode, std::uint8_t sampling,
           int textEnter, bool hasSeed, int seed);
  // Copies the settings and the embedded text; the copy is not laid out and has no picture.
  CBalloon(const CBalloon& other);
  ~CBalloon() override;

  void SetAutoSize(bool autoWidth, bool autoHeight);
  void SetPadding(int left, int top, int right, int bottom);
  // The embedded text the creator configures; cloned as the child "Text" at layout.
  CText& GetText() { return m_textPrototype; }
  const CBalloonPadding& GetPadding() const { return m_padding; }
  int GetTextEnter() const { return m_textEnter; }
  bool HasSeed() const { return m_hasSeed; }
  int GetSeed() const { return m_seed; }

  // Lays the balloon out once: seeds the generator, clones the text as the child "Text", sizes
  // the balloon around it and places it.
  void Layout();
  // The size and text position from the text's size (tw x th): the padding class of the shape
  // and the padding table's entry give the margins; a fixed size centres the text.
  void FitSizeToText(int textWidth, int textHeight, int& textX, int& textY);
  // Builds the outline and paints the picture, unless it is ready.
  void Rebuild();
  // 1 .. 5 by shape id; an id outside 1 .. 92 is the fatal "Internal Error".
  static int GetPaddingClass(int shapeId);
  // The child "Text" when it is a Text decor, else null.
  CText* FindTextChild();

  // ---- Decor operations ----

  int Prepare() override;
  void Start() override;
  void Stop() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // A picture effect (category 3) replaces the held one; the rest goes to the surface decor.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  void GetSize(int& width, int& height) override;
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the picture effect.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // "Detail" and forced tests by the outline, "Ellipse" by the inscribed ellipse, "Rect" by
  // the rectangle.
  bool HitTestSelf(double x, double y, const CTransform2D& transform, bool force) override;
  void OnEnter(int value) override;
  void OnEnterEnd(int value) override;
  void OnExitEnd() override;
  // With the shared text factor of the context in the opacity.
  void GetLocalTransform(CTransform2D& out) override;
  void GetContentTransform(CTransform2D& out) override;
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;

 private:
  // Makes the text child visible and starts its typing, unless it shows already.
  void ShowText(int time);
  double SharedTextScale();

  bool m_autoWidth = false;
  bool m_autoHeight = false;
  int m_requestedWidth;
  int m_requestedHeight;
  bool m_hasSeed;
  int m_seed;
  CText m_textPrototype;
  int m_textEnter;
  CBalloonPadding m_padding;
  bool m_laidOut = false;
  bool m_pictureReady = false;
  std::unique_ptr<CPictureEffect> m_effect;
};
