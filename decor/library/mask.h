#pragma once
// CMask: the Mask decor (kind 2003). It renders its children off-screen as the buffer does and
// then takes the alpha of every pixel from a mask picture, so that the children show only where
// the mask lets them through. Its size is the mask's.
//
// A mask with an alpha channel gives its alpha, and its own colours show where no child covers
// them; a mask without one gives its blue byte (white shows, black hides, grey in between) over
// transparent black.

#include "decor/library/offscreen_decor.h"
#include "foundation/file_path.h"

class CMask : public COffscreenDecor {
 public:
  CMask(int x, int y, int orderKey, const CFilePath& maskPath, int blendMode,
        std::uint8_t sampling);
  // Copies the path and the settings; the copy holds no mask and is not prepared.
  CMask(const CMask& other);
  ~CMask() override;

  // Takes the mask from the image cache and creates the picture at its size. A mask that
  // cannot be loaded (an empty path included) ends the program after the load error box.
  int Prepare() override;
  // Gives the mask back to the cache, then as the buffer.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  int GetKind() const override;
  // The mask's size; 0 x 0 without one.
  void GetSize(int& width, int& height) override;
  // Inside the mask where its value times the opacity exceeds 64: the child below extends the
  // path, else the mask itself is hit.
  bool HitTestPath(double x, double y, const CTransform2D& transform, bool force,
                   std::string& path) override;

 protected:
  void Render() override;

 private:
  void ReleaseMask();

  CFilePath m_maskPath;
  CSurface* m_mask = nullptr;
};
