/*
 * A picture decor gives itself a window and a border as children. Prepare and Start both let the
 * base load first, since BuildChildren takes the children's size from the picture, and m_built
 * keeps either from building them twice. ReleaseActions clears that flag, after which the next
 * Prepare or Start builds anew.
 */
#include "decor/library/frame.h"

#include "decor/core/decor_kind.h"
#include "decor/library/outline.h"
#include "decor/library/window_decor.h"

namespace {

constexpr const char* kWindowName = "Window";
constexpr const char* kOutlineName = "Outline";

}  // namespace

CFrame::CFrame(int x, int y, int orderKey, const CFilePath& path, int blendMode,
               std::uint8_t sampling, int outlineStyle, std::uint32_t outlineColour,
               int outlineThick, int outlinePart, int outlineBlend, std::uint8_t outlineSampling,
               bool outlineAdaptive)
    : CImageBase(x, y, orderKey, path, blendMode, sampling),
      m_outlineColour(outlineColour),
      m_outlineThick(outlineThick),
      m_outlineStyle(outlineStyle),
      m_outlinePart(outlinePart),
      m_outlineBlend(outlineBlend),
      m_outlineSampling(outlineSampling),
      m_outlineAdaptive(outlineAdaptive) {}

// m_built is left out and stays false, so the copy builds children of its own at its first Prepare
// or Start.
CFrame::CFrame(const CFrame& other)
    : CImageBase(other),
      m_outlineColour(other.m_outlineColour),
      m_outlineThick(other.m_outlineThick),
      m_outlineStyle(other.m_outlineStyle),
      m_outlinePart(other.m_outlinePart),
      m_outlineBlend(other.m_outlineBlend),
      m_outlineSampling(other.m_outlineSampling),
      m_outlineAdaptive(other.m_outlineAdaptive) {}

void CFrame::BuildChildren() {
  m_built = true;
  int width, height;
  // After a load that failed this gives 0 x 0, and the children are still built, at that size.
  GetSurfaceSize(width, height);
  auto* window = new CWindow(0, 0, 0, width, height);
  AddChild(kWindowName, window);
  window->Start();
  // Attached later with the same order key, the border lies above the window's content.
  auto* outline =
      new COutline(0, 0, 0, width, height, m_outlineStyle, m_outlineColour, m_outlineThick,
                   m_outlinePart, m_outlineBlend, m_outlineSampling, m_outlineAdaptive);
  AddChild(kOutlineName, outline);
  outline->Start();
}

int CFrame::Prepare() {
  const int result = CImageBase::Prepare();
  // A second Prepare keeps the children it built.
  if (!m_built) BuildChildren();
  return result;
}

void CFrame::Start() {
  CImageBase::Start();
  if (!m_built) BuildChildren();
}

void CFrame::ReleaseActions() {
  // The base's SetPicture and CreatePicture come through here too, by their virtual call of
  // ReleaseActions.
  m_built = false;
  CImageBase::ReleaseActions();
}

CDecor* CFrame::Clone() const { return new CFrame(*this); }

int CFrame::GetKind() const { return kDecorFrame; }

void CFrame::OnShown() {
  ShowDescendant(kWindowName);
  ShowDescendant(kOutlineName);
}
