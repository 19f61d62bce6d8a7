#pragma once
// CFrame: the Frame decor (kind 3001), a picture decor that gives itself two children of the
// picture's size once the picture is loaded: a clipping window named "Window" (CWindow), into
// which scripts put the frame's content, and above it a border named "Outline" (COutline)
// drawn around the picture. Showing the frame shows both.

#include <cstdint>

#include "decor/library/image.h"

class CFrame : public CImageBase {
 public:
  // The outline settings are those of COutline (outline.h).
  CFrame(int x, int y, int orderKey, const CFilePath& path, int blendMode, std::uint8_t sampling,
         int outlineStyle, std::uint32_t outlineColour, int outlineThick, int outlinePart,
         int outlineBlend, std::uint8_t outlineSampling, bool outlineAdaptive);
  // Copies every setting; the copy has no children.
  CFrame(const CFrame& other);

  // The eager load, then the children.
  int Prepare() override;
  // The first load, then the children unless they exist.
  void Start() override;
  void ReleaseActions() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  void OnShown() override;

 private:
  void BuildChildren();

  std::uint32_t m_outlineColour;
  int m_outlineThick;
  int m_outlineStyle;
  int m_outlinePart;
  int m_outlineBlend;
  std::uint8_t m_outlineSampling;
  bool m_outlineAdaptive;
  bool m_built = false;
};
