#pragma once
// CMeshObjectReader fills a CModel3D from a mesh object file, the IFF-based format in its older
// ("LWOB") and newer ("LWO2") form: points, triangles and quads, surface colours and factors, and
// one colour image map per surface; everything else is skipped. Numbers are big-endian.
//
// The bytes come through the engine's file reader, so objects may lie in pack archives. Every
// read is bounded by the chunk it belongs to and by the file: a damaged file ends the load with
// what was complete, polygons naming a missing vertex are dropped and surface numbers outside
// the surfaces select surface 0.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_path.h"

class CModel3D;
struct CModelSurface;

class CMeshObjectReader {
 public:
  static constexpr int kLoaded = 0;
  static constexpr int kCannotOpen = 1;
  static constexpr int kUnknownForm = 2;

  // 0 loaded (also a file that is not an IFF form: the model stays empty), 1 the file cannot be
  // opened, 2 a form of another type. Texture images are looked for beside the object file. A
  // file whose bytes or mesh the memory cannot hold throws std::bad_alloc; a mesh past what decors
  // may hold ends the run as the account of their bytes does.
  int Load(CModel3D& model, const CFilePath& path);
  // The same from bytes in memory; path only locates the texture images.
  int Parse(CModel3D& model, const CFilePath& path, const char* data, std::uint32_t size);

 private:
  // Thrown when a read would pass the current chunk or the file; caught by Parse.
  struct CTruncated {};

  std::uint32_t Remaining() const { return m_limit - m_pos; }
  void Need(std::uint32_t bytes) const;
  std::uint8_t U1();
  std::uint16_t U2();
  std::int16_t I2() { return static_cast<std::int16_t>(U2()); }
  std::uint32_t U4();
  std::uint32_t ID4() { return U4(); }
  double F4();
  void Vec12(double out[3]);
  // Up to and with the NUL, or to the chunk end when there is none; skips the pad of an odd count.
  std::string S0();
  std::uint32_t VX();

  // Enter a chunk (U4 size) or sub-chunk (U2 size) whose data starts here: reads are bounded by
  // its end (and the enclosing one) until Leave, which moves past it and its pad byte.
  void Enter(std::uint32_t size);
  void Leave();

  void ReadLwobChunk(std::uint32_t id);
  void ReadLwobPolygons();
  void ReadLwobSurface();
  void ReadLwo2Chunk(std::uint32_t id);
  void ReadLwo2Polygons();
  void ReadLwo2Tags();
  void ReadLwo2Clip();
  void ReadLwo2Surface();
  void ReadLwo2Block(CModelSurface& surface);
  void ReadPoints();
  // Adds the polygon unless a corner names no vertex.
  void AddPolygon(int count, const std::uint32_t* corners, int surface);
  CFilePath TexturePath(const std::string& name) const;
  // Surface numbers outside the surfaces select surface 0.
  void FinishSurfaces();

  CFilePath m_path;
  CModel3D* m_model = nullptr;
  const std::uint8_t* m_data = nullptr;
  std::uint32_t m_size = 0;
  std::uint32_t m_pos = 0;
  // The end of the innermost chunk, never past the file.
  std::uint32_t m_limit = 0;
  // Per entered chunk: its declared end with the pad byte, and the limit it replaced.
  struct COpenChunk {
    std::uint64_t end;
    std::uint32_t outerLimit;
  };
  std::vector<COpenChunk> m_open;
};
