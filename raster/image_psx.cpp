/*
 * Reads a layered picture from a serial stream in strict file order: signature, version, two
 * header values, layer count, then the layer records. Load fills the stream and reports failures,
 * Parse checks the header, and ParseLayer reads one record. Format errors come back as nonzero
 * codes, while data that ends early leaves by exception, past the code handling in Load.
 */
#include "raster/image_psx.h"

#include <cstring>

#include "foundation/error_dialogs.h"
#include "foundation/file_path.h"
#include "foundation/serial_stream.h"

namespace {

constexpr int kPsxFileId = 10048;
// Eight characters without a closing zero, so sizeof gives exactly the bytes stored in the file.
constexpr char kMagic[8] = {'P', 'S', 'X', 'I', 'm', 'a', 'g', 'e'};
constexpr std::uint32_t kVersion = 100;

}  // namespace

CPsxImage::CPsxImage() = default;

CPsxImage::~CPsxImage() { FreeLayers(); }

void CPsxImage::FreeLayers() { m_layers.clear(); }

CPsxLayer* CPsxImage::GetLayer(unsigned index) {
  // The layer stays owned by this object and is gone after the next Load, Parse or FreeLayers.
  return index < m_layers.size() ? m_layers[index].get() : nullptr;
}

int CPsxImage::Load(const CFilePath& path) {
  FreeLayers();
  CSerialStream stream(false);
  // Layered pictures come from the game's own archives and may be large: no size limit.
  if (const int result = stream.LoadFromFile(path, false, kNoFileSizeLimit); result != 0) {
    ReportLoadError(kPsxFileId, 63, static_cast<unsigned>(result));
    return kUnreadable;
  }
  if (const unsigned code = Parse(stream); code != 0) {
    ReportLoadError(kPsxFileId, 72, code);
    return kBadFormat;
  }
  return kOk;
}

unsigned CPsxImage::Parse(CSerialStream& stream) {
  FreeLayers();
  char magic[sizeof kMagic];
  stream.TransferBytes(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return kCodeBadMagic;
  stream.Transfer(m_version);
  // Only version 100 is accepted, neither older nor newer.
  if (m_version != kVersion) return kCodeBadVersion;
  std::uint32_t layerCount = 0;
  stream.Transfer(m_headerValue1).Transfer(m_headerValue2).Transfer(layerCount);
  // The count is not trusted for any allocation: records are read one by one until the data
  // ends (CException_IO) or the count is reached.
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    // Appended before it is parsed, so when a record fails, the layers read so far and the partial
    // one stay until the next FreeLayers.
    m_layers.push_back(std::make_unique<CPsxLayer>());
    if (const unsigned code = ParseLayer(stream, *m_layers.back()); code != 0) return code;
  }
  return 0;
}

unsigned CPsxImage::ParseLayer(CSerialStream& stream, CPsxLayer& layer) {
  stream.Transfer(layer.kind).TransferString(layer.name);
  stream.Transfer(layer.rect.left)
      .Transfer(layer.rect.top)
      .Transfer(layer.rect.right)
      .Transfer(layer.rect.bottom);
  // These bytes must be consumed even if unused, or every later field would be read from the wrong
  // place.
  stream.TransferBytes(layer.reserved.data(), static_cast<int>(layer.reserved.size()));
  stream.Transfer(layer.visible).Transfer(layer.opacity).Transfer(layer.blendMode);
  // Records of other kinds end here, and the next record follows directly; such a layer gets no
  // surface.
  if (layer.kind != kPsxPictureLayer) return 0;

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t hasAlpha = 0;
  stream.Transfer(width).Transfer(height).Transfer(hasAlpha);
  if (!IsSaneSurfaceSize(width, height)) return kCodeBadLayerSize;
  // Checked before allocating: a layer announcing more pixels than the file holds ends early.
  const std::int64_t pixelBytes = std::int64_t{width} * height * 4;
  // A 100 x 50 layer needs 20000 bytes; with 19999 left it fails here, before a surface is made.
  if (pixelBytes > stream.GetSize() - stream.GetReadPosition()) stream.ThrowReadError();
  layer.image = std::make_unique<CSurface>();
  if (layer.image->Create(static_cast<int>(width), static_cast<int>(height)) != CSurface::kOk) {
    return kCodeBadLayerSize;
  }
  layer.image->SetHasAlpha(hasAlpha != 0);
  // All rows arrive as one block without conversion, so the file must hold them in the surface's
  // own pixel and row order.
  stream.TransferBytes(layer.image->GetPixels(), static_cast<int>(pixelBytes));
  return 0;
}
