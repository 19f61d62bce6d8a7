/*
 * Picture decors take their pixels from the image cache, own a surface themselves, or unfold a
 * layered file into child decors. m_fromCache and m_picture together say which: a cached picture
 * is given back by path, an owned one is deleted, and a null picture with m_fromCache set is
 * fetched when GetSurface needs it. Start may read just the size, Prepare loads at once, and
 * Suspend and Resume give cached pixels back and fetch them again. CImage adds a cell, the source
 * rectangle within the picture, worked out in pixels from its source values.
 */
#include "decor/library/image.h"

#include <cmath>
#include <memory>
#include <typeinfo>

#include "decor/core/decor_bound.h"
#include "decor/core/decor_kind.h"
#include "decor/library/image_parameters.h"
#include "decor/library/picture_support.h"
#include "foundation/text_encoding.h"
#include "raster/blit_kernels.h"
#include "raster/image_cache.h"
#include "raster/image_psx.h"
#include "raster/surface.h"
#include "script/values/script_errors.h"

namespace {

// The picture decors' reports: source-file id and the line of each check.
constexpr int kImageFileId = 20301;
constexpr int kLineStartNoPath = 88;
constexpr int kLineStartLoad = 101;
constexpr int kLineStartSize = 109;
constexpr int kLinePrepareNoPath = 131;
constexpr int kLinePrepareLoad = 140;
constexpr int kLineFetch = 171;
constexpr int kLineResume = 196;
constexpr int kLineCreatePicture = 233;
constexpr int kLineCellKind = 318;
constexpr int kLineCellOutside = 347;
constexpr int kLineLayerWithoutPixels = 270;

// Pictures of this extension are layered: a tree of decors instead of one picture.
constexpr const char* kLayeredExtension = "psx";

// Pictures of this extension are read whole at Start even when not yet cached.
constexpr const char* kEagerExtension = "bmp";

constexpr bool kKeepCached = true;

// The cell edge a source value gives: pixels as they are, a percent of the picture's extent
// truncated toward zero (offset added before truncating, as for the right and bottom edges).
int CellEdge(const CVariant& value, int extent, int offset) {
  if (value.GetKind() == kKindInt) return offset + value.GetInt();
  if (value.GetKind() == kKindPercent) {
    // 50 percent of 25 at offset 10 is 22.5 and gives the edge 22.
    return static_cast<int>(std::trunc(value.GetPercent() * extent * 0.01 + offset));
  }
  RaiseScriptInternalError(kImageFileId, kLineCellKind);
}

CVariant IntValue(int value) { return MakeIntVariant(value); }

}  // namespace

// ---- CImageBase ----

CImageBase::CImageBase(int x, int y, int orderKey, const CFilePath& path, int blendMode,
                       std::uint8_t sampling)
    : CPictureDecor(x, y, orderKey, blendMode, sampling), m_path(path) {}

// The picture is not copied: two decors owning one surface would both delete it.
CImageBase::CImageBase(const CImageBase& other) : CPictureDecor(other), m_path(other.m_path) {}

CImageBase::~CImageBase() { ReleasePicture(); }

void CImageBase::ReleasePicture() {
  if (m_picture != nullptr) {
    if (m_fromCache) {
      GetImageCache().Release(m_path);
    } else {
      delete m_picture;
    }
  }
  m_picture = nullptr;
  // With the flag cleared as well, GetSurface returns null from here on instead of fetching the
  // picture again.
  m_fromCache = false;
}

void CImageBase::RequirePath(int line) const {
  if (m_path.GetRawName().empty()) RaiseScriptInternalError(kImageFileId, line);
}

CSurface* CImageBase::FetchFromCache(int line) {
  return GetImageCache().GetOrReport(m_path, kKeepCached, CImageCache::kDefaultPriority,
                                     kImageFileId, line);
}

bool CImageBase::LoadIfLayered() {
  if (m_path.GetExtension() != kLayeredExtension) return false;
  // Cleared so that GetSurface does not try to fetch the layered file as a single picture.
  m_fromCache = false;
  m_picture = nullptr;
  m_width = m_height = 0;
  LoadLayeredPicture();
  // True means that the extension matched, even if the file could not be read and no children were
  // made.
  return true;
}

void CImageBase::LoadLayeredPicture() {
  CPsxImage layered;
  if (layered.Load(m_path) != CPsxImage::kOk) return;
  // The file lists the layers bottom first, a group as its end marker, its members, then its
  // start record: walking from the top, a group's node exists before its members arrive.
  std::vector<std::string> groups;
  std::string prefix;
  for (int index = layered.GetLayerCount() - 1; index >= 0; --index) {
    const CPsxLayer& layer = *layered.GetLayer(static_cast<unsigned>(index));
    const double opacity = layer.opacity / 255.0;
    if (layer.kind == kPsxPictureLayer) {
      if (!layer.image) RaiseScriptInternalError(kImageFileId, kLineLayerWithoutPixels);
      // The index as order key keeps the file's order although the walk runs backwards. The path
      // can stay empty, as CreatePicture sets m_loaded, which makes Start skip the load.
      auto* picture = new CImageBase(layer.rect.left, layer.rect.top, index, CFilePath(), 1, 0);
      AddChild(prefix + layer.name, picture);
      picture->CreatePicture(layer.rect.right - layer.rect.left,
                             layer.rect.bottom - layer.rect.top);
      CSurface& pixels = *picture->GetSurface();
      BlitNormal(pixels, 0, 0, *layer.image, nullptr, nullptr);
      pixels.SetHasAlpha(layer.image->HasAlpha());
      if (layer.visible) picture->SetVisible(true, false);
      picture->SetOpacity(opacity);
      picture->SetBlend(layer.blendMode);
    } else if (layer.kind == kPsxFolder) {
      groups.push_back(layer.name);
      // Inside group A the prefix is "A/", so a group B gets the name "A/B" and its members the
      // prefix "A/B/"; B's end marker brings back "A/".
      prefix += layer.name;
      auto* node = new CNode(0, 0, index);
      AddChild(prefix, node);
      node->Start();
      if (layer.visible) node->SetVisible(true, false);
      node->SetOpacity(opacity);
      prefix += "/";
    } else if (layer.kind == kPsxFolderEnd && !groups.empty()) {
      // An end marker without an open group (a damaged file) closes nothing.
      groups.pop_back();
      prefix.clear();
      for (const std::string& group : groups) prefix += group + "/";
    }
  }
}

void CImageBase::Start() {
  if (!m_loaded) {
    // Set before loading, so a later Start does not repeat a load that failed.
    m_loaded = true;
    RequirePath(kLineStartNoPath);
    if (LoadIfLayered()) {
      CPictureDecor::Start();
      return;
    }
    // Set even if nothing is fetched below: where only the size is read, this lets GetSurface
    // fetch the pixels on first use.
    m_fromCache = true;
    m_width = m_height = 0;
    if (GetImageCache().Contains(m_path) || m_path.GetExtension() == kEagerExtension) {
      m_picture = FetchFromCache(kLineStartLoad);
      if (m_picture != nullptr) m_picture->GetSize(m_width, m_height);
    } else {
      CSurface header;
      int readerResult = 0;
      const int result = header.LoadImageSize(m_path, &readerResult);
      if (result == 0) {
        m_width = header.GetWidth();
        m_height = header.GetHeight();
      } else {
        ReportPictureLoadFailure(kImageFileId, kLineStartSize, m_path, readerResult,
                                 static_cast<unsigned>(result));
      }
    }
  }
  CPictureDecor::Start();
}

int CImageBase::Prepare() {
  // A cached picture still held would keep a use of the cache that nobody gives back.
  ReleasePicture();
  m_loaded = true;
  // Set only after ReleasePicture, which needs the old value to choose between the cache and
  // delete.
  m_fromCache = true;
  RequirePath(kLinePrepareNoPath);
  if (LoadIfLayered()) return 0;
  m_picture = FetchFromCache(kLinePrepareLoad);
  m_width = m_height = 0;
  if (m_picture == nullptr) return 1;
  m_picture->GetSize(m_width, m_height);
  return 0;
}

void CImageBase::ReleaseActions() {
  ReleasePicture();
  CPictureDecor::ReleaseActions();
}

CDecor* CImageBase::Clone() const { return new CImageBase(*this); }

// An owned picture is kept, since it could not be fetched again. For a cached one m_fromCache and
// the size stay, so Resume or GetSurface can bring it back.
void CImageBase::Suspend() {
  if (!IsSuspended() && m_picture != nullptr && m_fromCache) {
    GetImageCache().Release(m_path);
    m_picture = nullptr;
  }
  CPictureDecor::Suspend();
}

void CImageBase::Resume() {
  if (IsSuspended() && m_fromCache && m_picture == nullptr) {
    m_picture = FetchFromCache(kLineResume);
    // The base's Resume is skipped, so the decor still counts as suspended and a later Resume can
    // try again.
    if (m_picture == nullptr) return;
  }
  CPictureDecor::Resume();
}

int CImageBase::GetKind() const { return kDecorImageBase; }

CSurface* CImageBase::GetSurface() {
  if (m_picture == nullptr && m_fromCache) m_picture = FetchFromCache(kLineFetch);
  return m_picture;
}

void CImageBase::GetSurfaceSize(int& width, int& height) {
  width = m_width;
  height = m_height;
}

// Takes over the surface: it must come from new, must not be null and must not be the picture held
// now, which ReleaseActions deletes first.
void CImageBase::SetPicture(CSurface* surface) {
  ReleaseActions();
  surface->GetSize(m_width, m_height);
  m_fromCache = false;
  m_loaded = true;
  m_picture = surface;
  CPictureDecor::Start();
}

void CImageBase::CreatePicture(int width, int height) {
  ReleaseActions();
  m_width = width;
  m_height = height;
  m_fromCache = false;
  m_loaded = true;
  // The unique_ptr owns the surface until Create succeeds, so m_picture does not get to point at
  // one that could not be created.
  std::unique_ptr<CSurface> picture = MakeDecorPicture();
  if (picture->Create(width, height) != CSurface::kOk) {
    RaiseGraphicError(kImageFileId, kLineCreatePicture);
  }
  m_picture = picture.release();
  CPictureDecor::Start();
}

// ---- CImage ----

CImage::CImage(int x, int y, int orderKey, const CFilePath& path, int blendMode,
               std::uint8_t sampling)
    : CImageBase(x, y, orderKey, path, blendMode, sampling) {
  m_sourceX.SetInt(0);
  m_sourceY.SetInt(0);
  // Percents, so the default cell is the whole picture whatever its size turns out to be.
  m_sourceW.SetPercent(100.0);
  m_sourceH.SetPercent(100.0);
}

// A failed load is not passed on: the base's 1 becomes 0. The cell is left for Start to work out.
int CImage::Prepare() {
  CImageBase::Prepare();
  return 0;
}

void CImage::Start() {
  CImageBase::Start();
  // This goes through GetSurface and so fetches the whole picture, even where the base's Start has
  // read just its size.
  UpdateCellRect();
}

CDecor* CImage::Clone() const { return new CImage(*this); }

int CImage::GetKind() const { return kDecorImage; }

bool CImage::TicksOnlyThroughActions() {
  return typeid(*this) == typeid(CImage) && !HoldsPictureAction();
}

void CImage::RunAction(CAction& request) {
  if (request.GetCategory() == kCategoryPictureParameter) {
    // The kind names the parameter's class (image_parameters.h).
    if (request.GetKind() == kSetSourceParameterKind) {
      SetSourceRect(static_cast<const CSourceRectParameter&>(request).GetSourceRect());
      return;
    }
    if (request.GetKind() == kSetChipParameterKind) {
      const auto& chip = static_cast<const CChipParameter&>(request);
      SetChip(chip.GetChipColumn(), chip.GetChipRow());
      return;
    }
  }
  CImageBase::RunAction(request);
}

void CImage::SetPicture(CSurface* surface) {
  // The base comes first, as the cell is worked out from the new picture's size.
  CImageBase::SetPicture(surface);
  UpdateCellRect();
}

void CImage::CreatePicture(int width, int height) {
  CImageBase::CreatePicture(width, height);
  UpdateCellRect();
}

void CImage::SetCells(const CVariant& x, const CVariant& y, const CVariant& w, const CVariant& h) {
  m_sourceX = x;
  m_sourceY = y;
  m_sourceW = w;
  m_sourceH = h;
  UpdateCellRect();
}

void CImage::SetCellsInt(int x, int y, int w, int h) {
  SetCells(IntValue(x), IntValue(y), IntValue(w), IntValue(h));
}

void CImage::SetSourceRect(const CIntRect& rect) {
  SetCellsInt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The current cell's size is the grid: a cell of 32 x 48 sent to column 2, row 1 moves to x 64, y
// 48. Percent sources become fixed pixels here.
void CImage::SetChip(int column, int row) {
  const int width = m_cell.right - m_cell.left;
  const int height = m_cell.bottom - m_cell.top;
  SetCellsInt(width * column, height * row, width, height);
}

void CImage::UpdateCellRect() {
  const CSurface* picture = GetSurface();
  if (picture == nullptr) return;
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  CIntRect cell;
  cell.left = CellEdge(m_sourceX, width, 0);
  cell.top = CellEdge(m_sourceY, height, 0);
  // Width and height count from the left and top edges just found: x of 25 and w of 50 percent in
  // a width of 200 give left 50 and right 50 + 100 = 150.
  cell.right = CellEdge(m_sourceW, width, cell.left);
  cell.bottom = CellEdge(m_sourceH, height, cell.top);
  if (cell == m_cell) return;
  m_cell = cell;
  MarkDirty();
  if (cell.left < 0 || cell.top < 0 || cell.right > width || cell.bottom > height) {
    RaiseScriptInternalError(kImageFileId, kLineCellOutside);
  }
}
