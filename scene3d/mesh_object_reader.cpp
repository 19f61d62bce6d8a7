/*
 * Reads a chunked big-endian mesh file, in its LWO2 or LWOB form, into a CModel3D. Load fetches
 * the bytes and Parse opens the outer FORM, then hands each chunk to the reader for that form.
 * Reading shares one position and one limit: Enter narrows the limit to a chunk, and Leave
 * restores the outer limit and moves past whatever was left unread. A number that would cross the
 * limit throws, which ends parsing but keeps what the model already holds. Surface numbers are
 * checked only at the end, when the surfaces are known.
 */
#include "scene3d/mesh_object_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/file_reader.h"
#include "scene3d/model3d.h"

namespace {

// Packs four letters with the first in the top byte, the order U4 gives, so chunk names compare as
// plain numbers. The array of 5 is the four letters and their NUL.
constexpr std::uint32_t Tag(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// A polygon's vertex count is the low 10 bits; the upper 6 are flags.
constexpr std::uint16_t kCountMask = 0x3FF;

// The texture slot of a clip index: the index itself, or -1 (no slot) past the int range.
int ClipSlot(std::uint32_t clip) {
  return clip <= static_cast<std::uint32_t>(INT32_MAX) ? static_cast<int>(clip) : -1;
}

// Channels are not masked here, so each must already be at most 255.
std::uint32_t ColourOf(unsigned red, unsigned green, unsigned blue) {
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

unsigned ChannelOf(double value) {
  // The file gives 0..1; anything outside is kept to a byte so it cannot reach the other channels.
  const double scaled = value * 255;
  // Written as a negation so that not a number also gives 0. A value of 0.5 scales to 127.5 and is
  // cut to 127.
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255u : static_cast<unsigned>(scaled);
}

}  // namespace

int CMeshObjectReader::Load(CModel3D& model, const CFilePath& path) {
  CFileReader reader;
  const int opened = reader.Open(path, false);
  // A file that is there but does not fit in memory is memory that ran out, which ends the run
  // with its own box, not an object that cannot be opened (an empty model).
  if (opened == kReaderNoMemory) throw std::bad_alloc();
  if (opened != 0 || reader.GetData() == nullptr) return kCannotOpen;
  // The bytes belong to the local reader, so m_data is only good until this call returns.
  return Parse(model, path, reader.GetData(), reader.GetSize());
}

int CMeshObjectReader::Parse(CModel3D& model, const CFilePath& path, const char* data,
                             std::uint32_t size) {
  m_path = path;
  m_model = &model;
  m_data = reinterpret_cast<const std::uint8_t*>(data);
  m_size = data != nullptr ? size : 0;
  m_pos = 0;
  m_limit = m_size;
  // An earlier parse can leave entries behind: the FORM is entered without a matching Leave, and a
  // throw skips the Leave of each open chunk.
  m_open.clear();
  try {
    if (ID4() != Tag("FORM")) return kLoaded;
    Enter(U4());
    const std::uint32_t type = ID4();
    if (type != Tag("LWO2") && type != Tag("LWOB")) return kUnknownForm;
    while (m_pos < m_limit) {
      const std::uint32_t id = ID4();
      // Every chunk is bracketed by Enter and Leave, so one with an unknown name, or with more
      // data than its reader takes, is passed over whole.
      Enter(U4());
      if (type == Tag("LWO2")) {
        ReadLwo2Chunk(id);
      } else {
        ReadLwobChunk(id);
      }
      Leave();
    }
  } catch (const CTruncated&) {
    // A damaged file keeps what was complete before the damage.
    model.RefreshVertexNormals();
  }
  // Runs after a damaged file too. It comes before the texture coordinates so that they are
  // computed with corrected surface numbers.
  FinishSurfaces();
  model.ComputeTextureCoordinates();
  return kLoaded;
}

// Called before any byte is taken, so a failed read leaves the position where it was. The
// exception is caught in Parse.
void CMeshObjectReader::Need(std::uint32_t bytes) const {
  if (Remaining() < bytes) throw CTruncated();
}

std::uint8_t CMeshObjectReader::U1() {
  Need(1);
  return m_data[m_pos++];
}

std::uint16_t CMeshObjectReader::U2() {
  Need(2);
  // High byte first: the bytes 01 02 give 258.
  const std::uint16_t value = static_cast<std::uint16_t>(m_data[m_pos] << 8 | m_data[m_pos + 1]);
  m_pos += 2;
  return value;
}

std::uint32_t CMeshObjectReader::U4() {
  Need(4);
  const std::uint8_t* p = m_data + m_pos;
  m_pos += 4;
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The four bytes are taken as the bit pattern of a 32-bit float, not converted as a number.
double CMeshObjectReader::F4() { return std::bit_cast<float>(U4()); }

void CMeshObjectReader::Vec12(double out[3]) {
  // Asking for all 12 bytes first means a vector is read whole or not at all.
  Need(12);
  for (int i = 0; i < 3; ++i) out[i] = F4();
}

// Strings fill an even number of bytes: "Wood" takes 4 + NUL + 1 pad = 6, "abc" takes 4 with no
// pad. Unlike the number readers this one does not throw: at the end of a chunk it returns an
// empty string, and without a NUL it takes the rest of the chunk.
std::string CMeshObjectReader::S0() {
  if (Remaining() == 0) return std::string();
  const std::uint8_t* start = m_data + m_pos;
  const void* nul = std::memchr(start, 0, Remaining());
  const std::uint32_t length =
      nul != nullptr ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - start)
                     : Remaining();
  std::string text(reinterpret_cast<const char*>(start), length);
  // With its NUL; a string cut by the chunk end simply ends there.
  const std::uint32_t count = std::min(length + 1, Remaining());
  m_pos += count;
  if ((length + 1) % 2 != 0 && m_pos < m_limit) ++m_pos;
  return text;
}

// An index takes 2 bytes, or 4 when the first byte is FF, which is then dropped: FF 01 02 03 gives
// 0x010203 = 66051.
std::uint32_t CMeshObjectReader::VX() {
  const std::uint32_t first = U2();
  if (first < 0xFF00) return first;
  return (first << 16 | U2()) & 0xFFFFFF;
}

// The end counts the pad byte of an odd size, the limit does not: size 5 at position 100 gives
// limit 105 and end 106. The limit is also held to the outer one, so a chunk that claims too much
// cannot reach beyond its parent. The sums are 64-bit because a size near the 32-bit maximum would
// wrap.
void CMeshObjectReader::Enter(std::uint32_t size) {
  const std::uint64_t end = static_cast<std::uint64_t>(m_pos) + size + (size & 1);
  m_open.push_back({end, m_limit});
  m_limit =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(m_limit, m_pos + std::uint64_t{size}));
}

void CMeshObjectReader::Leave() {
  const COpenChunk chunk = m_open.back();
  m_open.pop_back();
  m_limit = chunk.outerLimit;
  // The position is set from the recorded end, however much was read, so readers may stop early.
  // It is held to the outer limit because a chunk's claimed size can pass it.
  m_pos = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk.end, m_limit));
}

void CMeshObjectReader::ReadPoints() {
  // Three 4-byte floats per point. Taking the count from the bytes present means the loop cannot
  // run out of data; an incomplete last point is dropped.
  const std::uint32_t count = Remaining() / 12;
  m_model->ClearVertices(static_cast<int>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    double p[3];
    Vec12(p);
    m_model->AddVertex(p[0], p[1], p[2]);
  }
}

// A polygon naming a vertex the model does not have is dropped, so the points must have been read
// before the polygons. One with two corners is stored as a triangle with the second repeated.
void CMeshObjectReader::AddPolygon(int count, const std::uint32_t* corners, int surface) {
  const std::uint32_t vertices = static_cast<std::uint32_t>(m_model->GetVertexCount());
  for (int i = 0; i < count; ++i) {
    if (corners[i] >= vertices) return;
  }
  const int a = static_cast<int>(corners[0]), b = static_cast<int>(corners[1]);
  CModelPolygon& polygon = count == 4   ? m_model->AddQuad(a, b, static_cast<int>(corners[2]),
                                                           static_cast<int>(corners[3]))
                           : count == 3 ? m_model->AddTriangle(a, b, static_cast<int>(corners[2]))
                                        : m_model->AddTriangle(a, b, b);
  // Stored unchecked, since the surfaces may not be complete yet; FinishSurfaces corrects it.
  polygon.surface = surface;
}

// Any directory in the stored name is dropped, and the picture is looked for beside the object
// file.
CFilePath CMeshObjectReader::TexturePath(const std::string& name) const {
  return CFilePath(m_path.GetDirectory() + "\\" + GetFilePart(name));
}

// A number that names no surface falls back to surface 0. This waits until the end because a
// polygon may be read before its surface.
void CMeshObjectReader::FinishSurfaces() {
  const int count = m_model->GetSurfaceCount();
  for (CModelPolygon& polygon : m_model->Polygons()) {
    if (polygon.surface < 0 || polygon.surface >= count) polygon.surface = 0;
  }
}

// ---- The older form ----

void CMeshObjectReader::ReadLwobChunk(std::uint32_t id) {
  if (id == Tag("PNTS")) {
    ReadPoints();
  } else if (id == Tag("SRFS")) {
    while (m_pos < m_limit) m_model->AddSurface(S0());
  } else if (id == Tag("POLS")) {
    ReadLwobPolygons();
  } else if (id == Tag("SURF")) {
    ReadLwobSurface();
  }
}

void CMeshObjectReader::ReadLwobPolygons() {
  m_model->ClearPolygons(256);
  // Detail polygons follow a polygon with a negative surface number, preceded by their count;
  // they are read past (a detail polygon may announce details of its own).
  std::uint32_t details = 0;
  while (m_pos < m_limit) {
    // If a polygon has surface number -3 and is followed by the count 2, it is kept with surface 2
    // and the next two are read but not added. Details announced by a dropped polygon add to the
    // same counter, so nesting needs no recursion.
    const bool keep = details == 0;
    if (!keep) --details;
    const int count = U2() & kCountMask;
    std::uint32_t corners[4] = {0, 0, 0, 0};
    // Indices beyond the fourth are still read, so that the position reaches the surface number.
    for (int i = 0; i < count; ++i) {
      const std::uint32_t index = U2();
      if (i < 4) corners[i] = index;
    }
    const int number = I2();
    // Surface numbers in this form count from 1 and their sign only announces details, so the
    // magnitude less 1 is the index.
    if (keep && count >= 2 && count <= 4)
      AddPolygon(count, corners, (number < 0 ? -number : number) - 1);
    if (number < 0) details += U2();
  }
  m_model->RefreshVertexNormals();
}

void CMeshObjectReader::ReadLwobSurface() {
  CModelSurface& surface = m_model->GetSurface(S0());
  // A property can come both as an integer and as a float. These flags make the float win in
  // either order.
  bool floatDiffuse = false, floatLuminosity = false, floatSpecular = false,
       floatTransparency = false;
  // Remembers the latest texture header, because the centre, size, flag and image entries that
  // follow do not say which texture they belong to. Only those after a CTEX are used.
  std::uint32_t texture = 0;
  while (m_pos < m_limit) {
    const std::uint32_t id = ID4();
    Enter(U2());
    const bool colourTexture = texture == Tag("CTEX");
    if (id == Tag("COLR")) {
      const unsigned red = U1(), green = U1(), blue = U1();
      U1();
      surface.colour = ColourOf(red, green, blue);
    } else if (id == Tag("DIFF")) {
      const double value = I2() / 255.0;
      if (!floatDiffuse) surface.diffuse = value;
    } else if (id == Tag("LUMI")) {
      const double value = I2() / 255.0;
      if (!floatLuminosity) surface.luminosity = value;
    } else if (id == Tag("SPEC")) {
      const double value = I2() / 255.0;
      if (!floatSpecular) surface.specular = value;
    } else if (id == Tag("TRAN")) {
      const double value = I2() / 255.0;
      if (!floatTransparency) surface.transparency = value;
    } else if (id == Tag("VDIF")) {
      surface.diffuse = F4(), floatDiffuse = true;
    } else if (id == Tag("VLUM")) {
      surface.luminosity = F4(), floatLuminosity = true;
    } else if (id == Tag("VSPC")) {
      surface.specular = F4(), floatSpecular = true;
    } else if (id == Tag("VTRN")) {
      surface.transparency = F4(), floatTransparency = true;
    } else if (id == Tag("BTEX") || id == Tag("CTEX") || id == Tag("DTEX") || id == Tag("LTEX") ||
               id == Tag("RTEX") || id == Tag("STEX") || id == Tag("TTEX")) {
      texture = id;
      if (id == Tag("CTEX")) {
        const std::string type = S0();
        // A type that matches none of the three leaves the projection as it was.
        if (type == "Planar Image Map") surface.projection = 0;
        if (type == "Cylindrical Image Map") surface.projection = 1;
        if (type == "Spherical Image Map") surface.projection = 2;
      }
    } else if (colourTexture && id == Tag("TCTR")) {
      double v[3];
      Vec12(v);
      surface.textureCentre.Set(v[0], v[1], v[2]);
    } else if (colourTexture && id == Tag("TSIZ")) {
      double v[3];
      Vec12(v);
      surface.textureSize.Set(v[0], v[1], v[2]);
    } else if (colourTexture && id == Tag("TFLG")) {
      const std::uint16_t flags = U2();
      // The lowest set bit decides: flags 6 select axis 1. With none of the three bits set the
      // axis is unchanged.
      if (flags & 1) {
        surface.axis = 0;
      } else if (flags & 2) {
        surface.axis = 1;
      } else if (flags & 4) {
        surface.axis = 2;
      }
    } else if (colourTexture && id == Tag("TIMG")) {
      const std::string name = S0();
      if (name != "(none)") {
        surface.textured = true;
        // The current texture count is the first free slot, so each image gets a new one. The
        // index is stored before SetTexture can change the count.
        surface.textureIndex = m_model->GetTextureCount();
        m_model->SetTexture(surface.textureIndex, TexturePath(name));
      }
    }
    Leave();
  }
}

// ---- The newer form ----

void CMeshObjectReader::ReadLwo2Chunk(std::uint32_t id) {
  if (id == Tag("TAGS")) {
    while (m_pos < m_limit) m_model->AddSurface(S0());
  } else if (id == Tag("PNTS")) {
    ReadPoints();
  } else if (id == Tag("POLS")) {
    ReadLwo2Polygons();
  } else if (id == Tag("PTAG")) {
    ReadLwo2Tags();
  } else if (id == Tag("CLIP")) {
    ReadLwo2Clip();
  } else if (id == Tag("SURF")) {
    ReadLwo2Surface();
  }
}

void CMeshObjectReader::ReadLwo2Polygons() {
  // Any other polygon type is ignored as a whole, and polygons already in the model stay. The
  // clearing therefore comes after this test.
  if (ID4() != Tag("FACE")) return;
  m_model->ClearPolygons(256);
  while (m_pos < m_limit) {
    const int count = U2() & kCountMask;
    std::uint32_t corners[4] = {0, 0, 0, 0};
    // The indices vary in length, so even a polygon that will be dropped has to be read one index
    // at a time.
    for (int i = 0; i < count; ++i) {
      const std::uint32_t index = VX();
      if (i < 4) corners[i] = index;
    }
    // Surface 0 is only a start value; the PTAG chunk sets the real one later.
    if (count >= 2 && count <= 4) AddPolygon(count, corners, 0);
  }
  m_model->RefreshVertexNormals();
}

void CMeshObjectReader::ReadLwo2Tags() {
  // Other kinds of tag would overwrite the surface numbers with unrelated values.
  if (ID4() != Tag("SURF")) return;
  CModelPolygonList& polygons = m_model->Polygons();
  while (m_pos < m_limit) {
    const std::uint32_t polygon = VX();
    const int tag = U2();
    // A polygon number past the list is ignored. The tag itself is not checked here but in
    // FinishSurfaces.
    if (polygon < polygons.size()) polygons[polygon].surface = tag;
  }
}

void CMeshObjectReader::ReadLwo2Clip() {
  // The index is read before the loop because it stands ahead of the nested entries and applies to
  // them all.
  const std::uint32_t clip = U4();
  while (m_pos < m_limit) {
    const std::uint32_t id = ID4();
    Enter(U2());
    // The clip's own index is its texture slot; one past the int range names no slot.
    if (id == Tag("STIL")) m_model->SetTexture(ClipSlot(clip), TexturePath(S0()));
    Leave();
  }
}

void CMeshObjectReader::ReadLwo2Surface() {
  CModelSurface& surface = m_model->GetSurface(S0());
  // A second string follows the name; it is read only to reach the first entry.
  S0();
  while (m_pos < m_limit) {
    const std::uint32_t id = ID4();
    Enter(U2());
    if (id == Tag("COLR")) {
      // Separate declarators are evaluated from left to right, so the three reads follow the
      // file's order.
      const double red = F4(), green = F4(), blue = F4();
      VX();
      surface.colour = ColourOf(ChannelOf(red), ChannelOf(green), ChannelOf(blue));
    } else if (id == Tag("DIFF")) {
      surface.diffuse = F4();
    } else if (id == Tag("LUMI")) {
      surface.luminosity = F4();
    } else if (id == Tag("SPEC")) {
      surface.specular = F4();
    } else if (id == Tag("TRAN")) {
      surface.transparency = F4();
    } else if (id == Tag("BLOK")) {
      ReadLwo2Block(surface);
    }
    Leave();
  }
}

void CMeshObjectReader::ReadLwo2Block(CModelSurface& surface) {
  const std::uint32_t type = ID4();
  // The block's header is a sized entry of its own. Only its string is read, and Leave skips the
  // rest to reach the block's attributes.
  Enter(U2());
  S0();
  Leave();
  while (m_pos < m_limit) {
    const std::uint32_t id = ID4();
    Enter(U2());
    if (type == Tag("IMAP")) {
      if (id == Tag("PROJ")) surface.projection = U2();
      if (id == Tag("AXIS")) surface.axis = U2();
      if (id == Tag("IMAG")) {
        const std::uint32_t clip = VX();
        // Clip 0 means no image, so the surface keeps its texture settings. Any other number is
        // the slot ReadLwo2Clip fills, so the CLIP chunk may come before or after the surface.
        if (clip != 0) {
          surface.textured = true;
          surface.textureIndex = ClipSlot(clip);
        }
      }
    } else if (type == Tag("PROC") && id == Tag("TMAP")) {
      // This entry holds sized parts of its own, so each gets another Enter and Leave within the
      // one already open.
      while (m_pos < m_limit) {
        const std::uint32_t part = ID4();
        Enter(U2());
        double v[3];
        if (part == Tag("CNTR")) {
          Vec12(v);
          surface.textureCentre.Set(v[0], v[1], v[2]);
          // The vector is followed by an index that is read and not used.
          VX();
        } else if (part == Tag("SIZE")) {
          Vec12(v);
          surface.textureSize.Set(v[0], v[1], v[2]);
          VX();
        } else if (part == Tag("OREF")) {
          m_model->SetReferenceObject(surface, S0());
        }
        Leave();
      }
    }
    Leave();
  }
}
