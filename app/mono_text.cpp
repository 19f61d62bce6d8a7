/*
 * Loads one font face at construction and draws Shift-JIS text with it straight into a surface's
 * pixels.
 */
#include "app/mono_text.h"

#include "foundation/exception.h"
#include "raster/surface.h"

CMonoText::CMonoText(const std::string& fontFile, int cellHeight) {
  platform::FontRequest request;
  request.height = cellHeight;
  m_font = platform::CFont::CreateFromFile(fontFile, request);
  // Throwing here means a finished object holds a font, which is why Draw uses m_font without a
  // check.
  if (m_font == nullptr) {
    throw CException_IO("The font IPAGothic cannot be read from " + fontFile +
                        ": install the Debian package fonts-ipafont-gothic");
  }
}

CMonoText::~CMonoText() = default;

void CMonoText::Draw(CSurface& surface, int x, int y, const std::string& shiftJis,
                     uint32_t colour) {
  const platform::PixelTarget target{surface.GetPixels(), surface.GetWidth(), surface.GetHeight(),
                                     surface.GetWidth()};
  m_font->DrawText(target, x, y, shiftJis, colour);
}
