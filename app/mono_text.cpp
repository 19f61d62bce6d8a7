#include "app/mono_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "foundation/exception.h"
#include "foundation/text_encoding.h"
#include "raster/surface.h"

struct CMonoText::CFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int ascender = 0;  // pixels from the cell's top to the baseline

  ~CFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

constexpr int kFixedPointShift = 6;  // FreeType's 26.6 pixel values

// Sets the pixels of a one-bit glyph bitmap whose top-left pixel lands on (left, top).
void PlotMonoBitmap(CSurface& surface, const FT_Bitmap& bitmap, int left, int top,
                    uint32_t colour) {
  const int width = surface.GetWidth();
  const int height = surface.GetHeight();
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= height) continue;
    const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    uint32_t* line = surface.GetRow(y);
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + static_cast<int>(column);
      if (x < 0 || x >= width) continue;
      if (bits[column >> 3] & (0x80 >> (column & 7))) line[x] = colour;
    }
  }
}

}  // namespace

CMonoText::CMonoText(const std::string& fontFile, int cellHeight)
    : m_face(std::make_unique<CFace>()) {
  if (FT_Init_FreeType(&m_face->library) != 0) throw CException_IO("FreeType cannot be started");
  if (FT_New_Face(m_face->library, fontFile.c_str(), 0, &m_face->face) != 0) {
    throw CException_IO("The font IPAGothic cannot be read from " + fontFile +
                        ": install the Debian package fonts-ipafont-gothic");
  }
  // The height is the whole cell, ascender to descender, as a character height in pixels
  // means for the system's fonts.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.height = static_cast<FT_Long>(cellHeight) << kFixedPointShift;
  FT_Request_Size(m_face->face, &request);
  m_face->ascender = static_cast<int>(m_face->face->size->metrics.ascender >> kFixedPointShift);
}

CMonoText::~CMonoText() = default;

void CMonoText::Draw(CSurface& surface, int x, int y, const std::string& shiftJis,
                     uint32_t colour) {
  FT_Face face = m_face->face;
  const int baseline = y + m_face->ascender;
  int penX = x;
  for (wchar_t character : AnsiToWide(shiftJis)) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(character),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
      continue;
    const FT_GlyphSlot glyph = face->glyph;
    if (glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      PlotMonoBitmap(surface, glyph->bitmap, penX + glyph->bitmap_left,
                     baseline - glyph->bitmap_top, colour);
    }
    penX += static_cast<int>(glyph->advance.x >> kFixedPointShift);
  }
}
