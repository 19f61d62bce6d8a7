#pragma once
// Layered pictures ("psx"): a list of named layers, each with its rectangle, visibility,
// opacity and blend mode, grouped into folders. CPsxImage reads the list and one CSurface per
// picture layer; it composites nothing (the picture decor builds a small decor tree from it).
//
// File layout (little-endian, no padding): "PSXImage" (8 bytes, no NUL), version u32 (100), two
// header values u32, the layer count u32, then the layer records from the bottom of the stack to
// the top. A record: kind u32, name (NUL-terminated), rect 4 x i32, 8 reserved bytes, visible u8,
// opacity u8, blend mode u32; a picture layer (kind 1) follows with width u32, height u32,
// has-alpha u8 and width x height x 4 bytes of pixels in the surface's own form. A folder is
// stored as its end marker (kind 3), its members, then the folder record (kind 2).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster/geometry.h"
#include "raster/surface.h"

class CFilePath;
class CSerialStream;

// Kinds of layer records.
enum : int {
  kPsxPictureLayer = 1,
  kPsxFolder = 2,
  kPsxFolderEnd = 3,
};

struct CPsxLayer {
  int kind = 0;
  std::string name;  // Shift-JIS
  CIntRect rect;     // in picture coordinates
  std::array<std::uint8_t, 8> reserved{};
  std::uint8_t visible = 0;
  std::uint8_t opacity = 0;         // 0..255
  int blendMode = 0;                // 1 "Normal" ... 28 "Luminosity"
  std::unique_ptr<CSurface> image;  // picture layers only
};

class CPsxImage {
 public:
  // Results of Load.
  static constexpr int kOk = 0;
  static constexpr int kUnreadable = 1;  // the file could not be read
  static constexpr int kBadFormat = 2;   // not a PSX image of version 100, or a layer whose size
                                         // is 0 or beyond IsSaneSurfaceSize
  // Codes passed to the load warning with kBadFormat.
  static constexpr unsigned kCodeBadMagic = 1;
  static constexpr unsigned kCodeBadVersion = 2;
  static constexpr unsigned kCodeBadLayerSize = 3;

  CPsxImage();
  virtual ~CPsxImage();
  CPsxImage(const CPsxImage&) = delete;
  CPsxImage& operator=(const CPsxImage&) = delete;

  // Reads the file from its folder's pack archive. A failure shows the load warning (which ends
  // the program unless the player chooses to go on) and returns kUnreadable or kBadFormat. Data
  // that ends early throws CException_IO; the layers read so far stay.
  int Load(const CFilePath& path);
  // Reads the layers from a reading stream: 0, or the warning code of the format failure
  // (kCodeBadMagic, kCodeBadVersion, kCodeBadLayerSize). Data that ends early throws CException_IO.
  unsigned Parse(CSerialStream& stream);

  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  // Null when index >= the count.
  CPsxLayer* GetLayer(unsigned index);
  void FreeLayers();

  std::uint32_t GetVersion() const { return m_version; }
  std::uint32_t GetHeaderValue1() const { return m_headerValue1; }
  std::uint32_t GetHeaderValue2() const { return m_headerValue2; }

 private:
  unsigned ParseLayer(CSerialStream& stream, CPsxLayer& layer);

  std::uint32_t m_version = 0;
  std::uint32_t m_headerValue1 = 0;
  std::uint32_t m_headerValue2 = 0;
  std::vector<std::unique_ptr<CPsxLayer>> m_layers;
};
