#pragma once
// The picture decors that show a picture file. CImageBase (kind 1001) is the plain one: the base
// of CImage and of many decors made by code, which hand it a picture of their own. CImage (kind
// 2000) is the script's image decor, built by CreateImage: it shows only a cell of the picture,
// given by the source values (pixels or percents of the picture's size), which also gives the
// decor its size.
//
// A picture file is held through the image cache: a decor whose picture came from the cache
// holds exactly one use of it while it holds the surface, gives it back when suspended and
// fetches it again when resumed. Prototypes and fresh clones hold nothing; Start loads the
// picture, or for a picture not yet cached only its size, the pixels following at the first draw.
// A picture that cannot be loaded is reported as a load warning; the decor then draws nothing.
//
// A layered picture ("psx") is no picture of its own: the decor stays 0 x 0 and gets one child
// CImageBase per image layer, inside plain nodes (kind 1000) for the layer groups, each ordered
// by its layer index so that later layers lie above earlier ones.

#include <cstdint>

#include "decor/core/picture_decor.h"
#include "foundation/file_path.h"
#include "script/values/variant.h"

// The blend mode that draws a picture over what lies below by its alpha ("Normal"), and the two
// samplings: the nearest pixel, or smoothed between the four nearest ("BieLinear").
inline constexpr int kBlendNormal = 1;
inline constexpr std::uint8_t kSamplingNearest = 0;
inline constexpr std::uint8_t kSamplingBilinear = 1;

class CImageBase : public CPictureDecor {
 public:
  // blendMode: a DrawImage blend mode (kBlendNormal ..); sampling: kSamplingNearest or
  // kSamplingBilinear.
  CImageBase(int x, int y, int orderKey, const CFilePath& path, int blendMode,
             std::uint8_t sampling);
  // Copies the path and the settings, never the picture.
  CImageBase(const CImageBase& other);
  ~CImageBase() override;

  // Fetches the picture (or builds the layers) now, the eager form of the first load, giving
  // back a cached picture the decor still held; 1 when it could not be fetched, else 0.
  int Prepare() override;
  // The first load, then the base start.
  void Start() override;
  // Gives the picture up, then drops the running actions.
  void ReleaseActions() override;
  CDecor* Clone() const override;
  // A cached picture goes back to the cache while the decor is suspended.
  void Suspend() override;
  // Fetches it again; when that fails the decor and its children stay suspended.
  void Resume() override;
  int GetKind() const override;

  // Fetches pending pixels from the cache (retried on every call after a failure).
  CSurface* GetSurface() override;
  const CIntRect* GetSourceRect() override { return nullptr; }
  // The size known since the first load.
  void GetSurfaceSize(int& width, int& height) override;

  // The decor shows the surface and owns it from now on.
  virtual void SetPicture(CSurface* surface);
  // The decor shows a new picture of that size, which it owns, its pixels charged to the bytes
  // decors hold.
  virtual void CreatePicture(int width, int height);

  const CFilePath& GetPath() const { return m_path; }
  bool IsLoaded() const { return m_loaded; }
  bool IsFromCache() const { return m_fromCache; }
  // The surface held now, without fetching.
  const CSurface* GetHeldPicture() const { return m_picture; }

 private:
  // Gives the picture back to the cache or deletes the owned one; no picture afterwards.
  void ReleasePicture();
  // The picture from the cache; on failure a load warning, and null.
  CSurface* FetchFromCache(int line);
  // An empty path cannot be loaded.
  void RequirePath(int line) const;
  // A layered picture file: no picture, size 0 x 0, and the layer tree built below the decor.
  bool LoadIfLayered();
  // Reads the layered picture and builds one child per layer (nothing when it cannot be read).
  void LoadLayeredPicture();

  CFilePath m_path;
  CSurface* m_picture = nullptr;
  bool m_fromCache = false;
  bool m_loaded = false;
  int m_width = 0;
  int m_height = 0;
};

class CImage : public CImageBase {
 public:
  // The whole picture: source 0, 0, 100 %, 100 %.
  CImage(int x, int y, int orderKey, const CFilePath& path, int blendMode, std::uint8_t sampling);
  CImage(const CImage& other) = default;

  int Prepare() override;
  // The base start, then the cell is computed from the picture.
  void Start() override;
  CDecor* Clone() const override;
  // SetSource and SetChip (image_parameters.h) move the cell; every other request goes to the
  // picture base.
  void RunAction(CAction& request) override;
  int GetKind() const override;
  const CIntRect* GetSourceRect() override { return &m_cell; }
  void SetPicture(CSurface* surface) override;
  void CreatePicture(int width, int height) override;

  // The four source values, each an int (pixels) or a percent of the picture's width (x, w) or
  // height (y, h).
  void SetCells(const CVariant& x, const CVariant& y, const CVariant& w, const CVariant& h);
  // The four source values as pixels (the older CreateAnimation's picture strip).
  void SetCellsInt(int x, int y, int w, int h);
  // The cell rectangle {left, top, right, bottom} in pixels.
  void SetSourceRect(const CIntRect& rect);
  // The chip at the column and row of a sheet of chips of the current cell's size.
  void SetChip(int column, int row);
  const CIntRect& GetCell() const { return m_cell; }
  // An image steps nothing of its own: without actions it may be left out of a frame (a class
  // derived from it answers for itself).
  bool TicksOnlyThroughActions() override;

 private:
  // Recomputes the cell from the source values and the picture (nothing without a picture);
  // a changed cell redraws the decor and must lie inside the picture.
  void UpdateCellRect();

  CVariant m_sourceX;
  CVariant m_sourceY;
  CVariant m_sourceW;
  CVariant m_sourceH;
  CIntRect m_cell;
};
