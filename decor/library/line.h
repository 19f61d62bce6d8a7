#pragma once
// CLine: the Line decor (kind 1003). It draws a polyline or a curve through the positions of its
// own shown children, taken in z order: scripts move the children (usually empty nodes) with the
// ordinary motions, and the line follows. Hidden children are no points but still count for the
// bounds. The shape, the way points are joined, the colour, the blend mode and the antialiasing
// are the Line's; the "Color" command reaches it as a colour action, kept in a slot of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "decor/core/node.h"
#include "decor/core/surface_decor.h"

// Shapes ("shape") and ways of joining the points ("connect").
inline constexpr int kLineShapePoint = 1;
inline constexpr int kLineShapeLinear = 2;
inline constexpr int kLineShapeHermite = 3;
inline constexpr int kLineShapeBezier = 4;
inline constexpr int kLineShapeBSpline = 5;
inline constexpr int kLineConnectNormal = 1;
inline constexpr int kLineConnectLoop = 2;
inline constexpr int kLineConnectBreak = 3;

// One drawn piece: the indices of its points. One point for "Point", two for a segment of
// "Linear", four for a curve piece (Hermite: end, tangent, end, tangent).
struct SLinePiece {
  int count;
  int index[4];
  bool operator==(const SLinePiece&) const = default;
};

// The pieces a shape draws through pointCount points joined the given way.
std::vector<SLinePiece> BuildLinePieces(int shape, int connect, int pointCount);

class CLine : public CNode, public CBlendInterface, public CColorInterface {
 public:
  // fine: antialiased lines and curves ("quality" "Fine").
  CLine(int x, int y, int orderKey, int shape, int connect, std::uint32_t colour, bool fine,
        int blendMode);
  // Copies the five settings; no colour action.
  CLine(const CLine& other);
  ~CLine() override;

  void ReleaseActions() override;
  CDecor* Clone() const override;
  // The node's propagation; a child that needs a redraw redraws the whole line.
  void PropagateTransform(const CTransform2D& transform) override;
  // A colour action replaces the running one and begins (gone at once when already finished);
  // everything else goes to the node.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  // The size and rectangle of the draw bounds.
  void GetSize(int& width, int& height) override;
  void GetLocalRect(CIntRect& out) override;
  // Every child's position widened by a pixel; "Hermite" curves may leave that hull and answer
  // {-32768, -32768, 32768, 32768}.
  void GetDrawBounds(CIntRect& out) override;
  bool HasContent(const CTransform2D& transform) override;
  // Channels 1 and 6 also see the colour action.
  bool IsActionRunning(int channel) override;
  unsigned GetRestActionTime(int channel) override;
  // The colour action, then the node's actions.
  void TickContent(unsigned scaledMs) override;
  void DrawSelf(CSurface& target, const CTransform2D& transform, const CIntRect* clip) override;
  void UpdateDirtyArea(const CTransform2D& transform, const CIntRect* clip) override;
  CBlendInterface* GetBlendInterface() override { return this; }
  CColorInterface* GetColorInterface() override { return this; }

  void SetBlend(int mode) override;
  int GetBlend() const override { return m_blendMode; }
  std::int32_t GetColor() const override { return static_cast<std::int32_t>(m_colour); }
  void SetColor(std::int32_t colour) override;

 private:
  int m_shape;
  int m_connect;
  std::uint32_t m_colour;
  int m_blendMode;
  bool m_fine;
  std::unique_ptr<CAction> m_colorAction;
};
