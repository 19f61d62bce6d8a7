#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/font_faces.h"

namespace platform {
namespace {

constexpr int kFixedPointShift = 6;  // FreeType's 26.6 pixel values
// Bold thickens along x by the ppem divided by this.
constexpr int kBoldDivisor = 24;
// Italic slants x by this much of y (16.16).
constexpr FT_Fixed kItalicShear = 0x4000;

int RoundPixels(double value) { return static_cast<int>(std::floor(value + 0.5)); }

bool IsLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Calls visit(code, doubleByte) for each character of a Shift-JIS text; a lead byte at the end
// stands alone.
template <typename Visit>
void ForEachCharacter(const std::string& text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(lead) && i + 1 < text.size()) {
      visit((lead << 8) | static_cast<unsigned char>(text[i + 1]), true);
      i += 2;
    } else {
      visit(lead, false);
      i += 1;
    }
  }
}

// Where the text's own frame lies in the target: u runs along the text and v across it, down
// from the cell's top. A horizontal frame maps (u, v) to (x + u, y + v); a turned one, a column
// whose top-right corner is (x, y), to (x - 1 - v, y + u).
struct CTextFrame {
  int x;
  int y;
  bool turned;
};

// Pixels of 32 bits (PixelTarget) or of one byte (ByteTarget) alike.
template <class Target, class Pixel>
void FillFrameRect(const Target& target, const CTextFrame& frame, int u0, int u1, int v0, int v1,
                   Pixel pixel) {
  int left = frame.turned ? frame.x - v1 : frame.x + u0;
  int right = frame.turned ? frame.x - v0 : frame.x + u1;
  int top = frame.turned ? frame.y + u0 : frame.y + v0;
  int bottom = frame.turned ? frame.y + u1 : frame.y + v1;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target.width);
  bottom = std::min(bottom, target.height);
  for (int y = top; y < bottom; ++y) {
    Pixel* row = target.pixels + static_cast<long>(y) * target.stride;
    std::fill(row + left, row + std::max(left, right), pixel);
  }
}

// The eight pixels of a whole byte of a one-bit row where the byte's bits are set: 32-bit pixels
// through a mask per pixel, byte pixels as one 64-bit word (the byte's first bit the lowest
// address).
struct CByteLanes {
  std::array<std::array<std::uint32_t, 8>, 256> masks;
  std::array<std::uint64_t, 256> byteMasks;
  CByteLanes() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      byteMasks[byte] = 0;
      for (unsigned k = 0; k < 8; ++k) {
        const bool set = (byte & (0x80u >> k)) != 0;
        masks[byte][k] = set ? ~0u : 0u;
        if (set) byteMasks[byte] |= std::uint64_t{0xFF} << (8 * k);
      }
    }
  }
};

const CByteLanes& ByteLanes() {
  static const CByteLanes lanes;
  return lanes;
}

void PlotWholeByte(const CByteLanes& table, std::uint32_t* out, unsigned byte,
                   std::uint32_t pixel) {
  const std::array<std::uint32_t, 8>& lanes = table.masks[byte];
  for (int k = 0; k < 8; ++k) out[k] = (out[k] & ~lanes[k]) | (pixel & lanes[k]);
}

void PlotWholeByte(const CByteLanes& table, std::uint8_t* out, unsigned byte, std::uint8_t pixel) {
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t mask = table.byteMasks[byte];
  std::uint64_t word;
  std::memcpy(&word, out, sizeof word);
  word = (word & ~mask) | (pixel * std::uint64_t{0x0101010101010101} & mask);
  std::memcpy(out, &word, sizeof word);
}

// Plots a one-bit bitmap whose top-left pixel lies at (u0, v0) of the frame.
template <class Target, class Pixel>
void PlotBitmap(const Target& target, const CTextFrame& frame, const FT_Bitmap& bitmap, int u0,
                int v0, Pixel pixel) {
  if (!frame.turned) {
    // Upright: the rows and columns inside the target are found once, and the bitmap is read a
    // byte at a time: an empty byte is passed over, a full one fills its eight pixels (the
    // inside of a stroke at four times the size) and another whole one sets its pixels without
    // a branch; only the bytes cut by the target's edges are read bit by bit.
    const long left = static_cast<long>(frame.x) + u0;
    const long top = static_cast<long>(frame.y) + v0;
    const long firstRow = std::max(0L, -top);
    const long endRow = std::min<long>(bitmap.rows, target.height - top);
    const long firstColumn = std::max(0L, -left);
    const long endColumn = std::min<long>(bitmap.width, target.width - left);
    const CByteLanes& table = ByteLanes();
    for (long row = firstRow; row < endRow; ++row) {
      const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
      Pixel* out = target.pixels + (top + row) * target.stride + left;
      for (long column = firstColumn; column < endColumn;) {
        const unsigned byte = bits[column >> 3];
        const long byteEnd = std::min((column | 7) + 1, endColumn);
        if constexpr (sizeof(Pixel) == 1) {
          // A mask's whole bytes take no branch at all: an empty byte's word keeps its pixels.
          if (byteEnd - column == 8) {
            PlotWholeByte(table, out + column, byte, pixel);
            column = byteEnd;
            continue;
          }
        }
        if (byte == 0xFF) {
          std::fill(out + column, out + byteEnd, pixel);
        } else if (byte != 0 && byteEnd - column == 8) {
          PlotWholeByte(table, out + column, byte, pixel);
        } else if (byte != 0) {
          for (long c = column; c < byteEnd; ++c) {
            if (byte & (0x80u >> (c & 7))) out[c] = pixel;
          }
        }
        column = byteEnd;
      }
    }
    return;
  }
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    const int v = v0 + static_cast<int>(row);
    for (unsigned column = 0; column < bitmap.width; ++column) {
      if (!(bits[column >> 3] & (0x80 >> (column & 7)))) continue;
      const int u = u0 + static_cast<int>(column);
      const int x = frame.turned ? frame.x - 1 - v : frame.x + u;
      const int y = frame.turned ? frame.y + u : frame.y + v;
      if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
      target.pixels[static_cast<long>(y) * target.stride + x] = pixel;
    }
  }
}

// The union of copies of a one-bit bitmap moved right and down by offsets of 0 or more: one
// bitmap whose rows, at most 64 pixels wide, hold every copy's bits. Plotting it once sets the
// pixels the copies would set one after another.
class CUnitedCopies {
 public:
  FT_Bitmap bitmap{};

  // False (and nothing made) when an offset is negative or the union is wider than a word.
  bool Unite(const FT_Bitmap& glyph, const int (*offsets)[2], int count) {
    int right = 0;
    int down = 0;
    for (int k = 0; k < count; ++k) {
      if (offsets[k][0] < 0 || offsets[k][1] < 0) return false;
      right = std::max(right, offsets[k][0]);
      down = std::max(down, offsets[k][1]);
    }
    const unsigned width = glyph.width + static_cast<unsigned>(right);
    const unsigned rows = glyph.rows + static_cast<unsigned>(down);
    if (width > 64 || glyph.pitch < 0) return false;
    m_words.assign(rows, 0);
    const unsigned bytes = (glyph.width + 7) / 8;
    for (unsigned row = 0; row < glyph.rows; ++row) {
      // The row's bits as a word, its first pixel the highest bit.
      const unsigned char* bits = glyph.buffer + static_cast<long>(row) * glyph.pitch;
      std::uint64_t word = 0;
      for (unsigned b = 0; b < bytes; ++b) word |= std::uint64_t{bits[b]} << (56 - 8 * b);
      for (int k = 0; k < count; ++k) m_words[row + offsets[k][1]] |= word >> offsets[k][0];
    }
    m_bytes.resize(static_cast<size_t>(rows) * 8);
    for (unsigned row = 0; row < rows; ++row) {
      for (unsigned b = 0; b < 8; ++b)
        m_bytes[static_cast<size_t>(row) * 8 + b] =
            static_cast<unsigned char>(m_words[row] >> (56 - 8 * b));
    }
    bitmap = glyph;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = 8;
    bitmap.buffer = m_bytes.data();
    return true;
  }

 private:
  std::vector<std::uint64_t> m_words;
  std::vector<unsigned char> m_bytes;
};

}  // namespace

std::unique_ptr<CFont> CFont::Create(const FontRequest& request) {
  CFontFace* face = FaceForName(request.face);
  if (face == nullptr) return nullptr;
  const bool vertical = !request.face.empty() && request.face[0] == '@';
  return std::unique_ptr<CFont>(new CFont(*face, request, vertical));
}

std::unique_ptr<CFont> CFont::CreateFromFile(const std::string& file, const FontRequest& request) {
  CFontFace* face = LoadFontFace(file, false);
  if (face == nullptr) return nullptr;
  return std::unique_ptr<CFont>(new CFont(*face, request, false));
}

CFont::CFont(CFontFace& face, const FontRequest& request, bool vertical)
    : m_face(face), m_request(request), m_vertical(vertical) {
  const int height = std::max(1, std::abs(request.height));
  m_request.height = height;
  const FT_Face ft = face.Get();
  const double ascender = face.GetTypoAscender();
  const double descender = face.GetTypoDescender();
  m_metrics.height = height;
  m_metrics.ascent = RoundPixels(height * ascender / (ascender - descender));
  m_metrics.descent = height - m_metrics.ascent;
  m_metrics.fixedPitch = face.IsFixedPitch();
  const double unitsPerPixel = static_cast<double>(ft->units_per_EM) / height;
  if (m_metrics.fixedPitch) {
    m_metrics.averageCharWidth = request.width > 0 ? request.width : height / 2;
    m_metrics.maxCharWidth = m_metrics.averageCharWidth * 2;
  } else {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const int average = os2 != nullptr ? os2->xAvgCharWidth : ft->units_per_EM / 2;
    m_metrics.averageCharWidth =
        request.width > 0 ? request.width : RoundPixels(average / unitsPerPixel);
    m_metrics.maxCharWidth = RoundPixels(ft->max_advance_width / unitsPerPixel);
  }
  // A width of its own stretches the face across: half the ppem is the natural average width.
  m_ppemX = request.width > 0 ? request.width * 2 : height;

  m_underlineThickness = std::max(1, RoundPixels(ft->underline_thickness / unitsPerPixel));
  m_underlineTop = m_metrics.ascent - RoundPixels(ft->underline_position / unitsPerPixel) -
                   m_underlineThickness / 2;
  m_strikeThickness = std::max(1, RoundPixels(face.GetStrikeSize() / unitsPerPixel));
  m_strikeTop = m_metrics.ascent - RoundPixels(face.GetStrikePosition() / unitsPerPixel);
  m_underlineTop = std::clamp(m_underlineTop, 0, std::max(0, height - m_underlineThickness));
  m_strikeTop = std::clamp(m_strikeTop, 0, std::max(0, height - m_strikeThickness));
}

CFont::~CFont() = default;

unsigned CFont::GetGlyphIndex(char32_t character, bool doubleByte) {
  const unsigned glyph = FT_Get_Char_Index(m_face.Get(), character);
  return m_vertical && doubleByte && glyph != 0 ? m_face.VerticalForm(glyph) : glyph;
}

int CFont::Advance(unsigned glyph, bool doubleByte, bool loaded) {
  if (m_metrics.fixedPitch)
    return doubleByte ? m_metrics.averageCharWidth * 2 : m_metrics.averageCharWidth;
  if (!loaded) {
    m_face.SlotContent().valid = false;
    m_face.SetPixelSize(m_ppemX, m_request.height);
    if (FT_Load_Glyph(m_face.Get(), glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return 0;
  }
  return static_cast<int>((m_face.Get()->glyph->advance.x + 32) >> kFixedPointShift);
}

void CFont::GetTextExtent(const std::string& text, int& width, int& height) {
  width = 0;
  height = m_metrics.height;
  ForEachCharacter(text, [&](unsigned code, bool doubleByte) {
    width += Advance(GetGlyphIndex(UnicodeFromSjisCode(code), doubleByte), doubleByte, false);
  });
}

bool CFont::RenderGlyph(unsigned glyph) {
  CFontFace::CSlotContent wanted;
  wanted.valid = true;
  wanted.glyph = glyph;
  wanted.ppemX = m_ppemX;
  wanted.ppemY = m_request.height;
  wanted.bold = m_request.weight >= kBoldWeight;
  wanted.italic = m_request.italic;
  CFontFace::CSlotContent& content = m_face.SlotContent();
  if (content.Holds(wanted)) return content.rendered;
  content = wanted;
  content.rendered = LoadAndRender(glyph);
  return content.rendered;
}

bool CFont::LoadAndRender(unsigned glyph) {
  m_face.SetPixelSize(m_ppemX, m_request.height);
  const FT_Face face = m_face.Get();
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (m_request.weight >= kBoldWeight) {
      const FT_Pos strength =
          (static_cast<FT_Pos>(m_request.height) << kFixedPointShift) / kBoldDivisor;
      FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    }
    if (m_request.italic) {
      FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  return FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0 &&
         slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

template <class Target, class Pixel>
void CFont::DrawTextInto(const Target& target, int x, int y, const std::string& text, Pixel pixel,
                         const Pixel* background, const int (*offsets)[2], int count) {
  const int height = m_metrics.height;
  const int ascent = m_metrics.ascent;
  CUnitedCopies united;
  int pen = 0;
  ForEachCharacter(text, [&](unsigned code, bool doubleByte) {
    const unsigned glyph = GetGlyphIndex(UnicodeFromSjisCode(code), doubleByte);
    const bool rendered = RenderGlyph(glyph);
    const int advance = Advance(glyph, doubleByte, rendered);
    // The cell in the text's frame; a vertical double-byte character stands upright in it.
    const CTextFrame cell =
        m_vertical ? CTextFrame{x, y + pen, true} : CTextFrame{x + pen, y, false};
    const auto copy = [&](const CTextFrame& frame, int k) {
      return CTextFrame{frame.x + offsets[k][0], frame.y + offsets[k][1], frame.turned};
    };
    if (background != nullptr) {
      for (int k = 0; k < count; ++k)
        FillFrameRect(target, copy(cell, k), 0, advance, 0, height, *background);
    }
    if (rendered) {
      const FT_GlyphSlot slot = m_face.Get()->glyph;
      const int v0 = ascent - slot->bitmap_top;
      const bool upright = m_vertical && doubleByte;
      const CTextFrame frame = upright ? CTextFrame{x - height, y + pen, false} : cell;
      // Copies of an upright glyph are united into one bitmap and plotted once.
      if (count > 1 && !frame.turned && united.Unite(slot->bitmap, offsets, count)) {
        PlotBitmap(target, frame, united.bitmap, slot->bitmap_left, v0, pixel);
      } else {
        for (int k = 0; k < count; ++k)
          PlotBitmap(target, copy(frame, k), slot->bitmap, slot->bitmap_left, v0, pixel);
      }
    }
    for (int k = 0; k < count; ++k) {
      if (m_request.underline) {
        FillFrameRect(target, copy(cell, k), 0, advance, m_underlineTop,
                      m_underlineTop + m_underlineThickness, pixel);
      }
      if (m_request.strikeOut) {
        FillFrameRect(target, copy(cell, k), 0, advance, m_strikeTop,
                      m_strikeTop + m_strikeThickness, pixel);
      }
    }
    pen += advance;
  });
}

void CFont::DrawText(const PixelTarget& target, int x, int y, const std::string& text,
                     std::uint32_t pixel, const std::uint32_t* background) {
  constexpr int kNoOffset[1][2] = {{0, 0}};
  DrawTextInto(target, x, y, text, pixel, background, kNoOffset, 1);
}

void CFont::DrawText(const ByteTarget& target, int x, int y, const std::string& text,
                     std::uint8_t value, const int (*offsets)[2], int count) {
  DrawTextInto<ByteTarget, std::uint8_t>(target, x, y, text, value, nullptr, offsets, count);
}

}  // namespace platform
