#pragma once
// CEffectWorker: the simulation and the pixels of one screen effect, owned by an effect decor
// (CEffect), which gives it time, transform, clip and redraws. Workers draw random numbers from
// the process-wide generator CrtRand, in a fixed order, so that a seed gives the same effect.

#include <string>

#include "foundation/file_path.h"
#include "foundation/math2d.h"
#include "raster/geometry.h"

class CSurface;

class CEffectWorker {
 public:
  // The effect rectangle's size in the decor's own pixels.
  CEffectWorker(int width, int height) : m_width(width), m_height(height) {}
  CEffectWorker(const CEffectWorker&) = delete;
  CEffectWorker& operator=(const CEffectWorker&) = delete;
  virtual ~CEffectWorker() = default;

  // Loads the worker's picture and makes its first state.
  virtual void Start() = 0;
  // Deletes every particle (the particle workers).
  virtual void Clear() = 0;
  // Advances the simulation by the time collected since the last update (once per frame).
  virtual void Update() {}
  // Collects the frame's time, or advances the simulation by it directly.
  virtual void AddTime(unsigned ms) = 0;
  // Draws into the target through the decor's transform, inside the draw rectangle only.
  virtual void Draw(const CTransform2D& transform, CSurface& target, const CIntRect& drawRect) = 0;
  // The worker's picture changes every frame (false for the filters, which change only what
  // lies below them).
  virtual bool NeedsRedraw() const = 0;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 protected:
  // The effect rectangle {0, 0, W, H} mapped through the transform to integer bounds, cut by the
  // draw rectangle and by the target's own bounds; false when nothing is left. Every worker
  // draws inside this box, so no caller can make it write outside the target.
  bool EffectBox(const CTransform2D& transform, const CSurface& target, const CIntRect& drawRect,
                 CIntRect& box) const;

  const int m_width;
  const int m_height;
};

// A sprite's transform composed after the decor's: scaled by (scaleX, scaleY) about its top-left
// corner, then placed at (x, y); the opacities multiply.
CTransform2D ComposeSprite(const CTransform2D& transform, double x, double y, double scaleX,
                           double scaleY, double opacity);

// The file of a fixed effect picture under "General\Effect\"; name is UTF-8.
CFilePath EffectPicturePath(const char* name);

// Loads the picture from its file, its pixels charged to the bytes decors hold (each worker holds
// a copy of its own); a failure is reported by the reader's code (a picture too large says so,
// any other is a file that cannot be opened) and leaves the picture without pixels. True when it
// loaded. A picture past the bound on those bytes ends the run naming it; one the heap cannot
// hold raises std::bad_alloc.
bool LoadEffectPicture(CSurface& picture, const CFilePath& path, int fileId, int line);
