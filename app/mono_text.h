#pragma once
// Monochrome text drawn through the font layer: the stand-in for the system's plain bitmap font
// as the start-up check uses it (IPAGothic, a character cell 16 pixels high, no smoothing). A
// pixel of a glyph is either the text colour or left alone.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fonts.h"

class CSurface;

// The default character height, in pixels.
inline constexpr int kDefaultTextHeight = 16;

class CMonoText {
 public:
  // Loads the face; throws CException_IO naming the file and its package when it cannot.
  explicit CMonoText(const std::string& fontFile = platform::kIpaGothicFile,
                     int cellHeight = kDefaultTextHeight);
  ~CMonoText();
  CMonoText(const CMonoText&) = delete;
  CMonoText& operator=(const CMonoText&) = delete;

  // Draws Shift-JIS text with its cell's top-left corner at (x, y), clipped to the surface;
  // colour is a 0xAARRGGBB pixel.
  void Draw(CSurface& surface, int x, int y, const std::string& shiftJis, uint32_t colour);

 private:
  std::unique_ptr<platform::CFont> m_font;
};
