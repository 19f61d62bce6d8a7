#pragma once
// System faces: CGdiFont holds the parameters of one font and one text, measures the text and
// draws it into 32-bit pixels through the font layer, making the layer's font around every
// operation. ConfigureGdiFont turns a text style into those parameters for one character.

#include <cstdint>
#include <string>

#include "platform/fonts.h"

class CTextStyle;

// A COLORREF (0x00BBGGRR) that means "none": the text or shadow is not drawn, the background
// stays transparent.
inline constexpr uint32_t kNoColorRef = 0xFFFFFFFFu;
inline constexpr int kNormalWeight = 400;
inline constexpr int kBoldFontWeight = 700;
inline constexpr int kLightWeight = 300;
// Escapement of vertical text, tenths of a degree.
inline constexpr int kVerticalEscapement = -900;

class CGdiFont {
 public:
  CGdiFont();
  virtual ~CGdiFont() = default;

  // Also sets the line height.
  void SetHeight(int height);
  void SetColor(uint32_t colorRef) { m_color = colorRef; }
  void SetShadowColor(uint32_t colorRef) { m_shadowColor = colorRef; }
  void SetBackColor(uint32_t colorRef) { m_backColor = colorRef; }
  void SetWeight(int weight) { m_weight = weight; }
  void SetItalic(bool italic) { m_italic = italic; }
  void SetUnderline(bool underline) { m_underline = underline; }
  void SetStrikeOut(bool strikeOut) { m_strikeOut = strikeOut; }
  void SetEscapement(int escapement) { m_escapement = escapement; }
  void SetText(const std::string& text) { m_text = text; }
  // The shortcuts "G", "M", "@G" and "@M" name the two Japanese faces; other names are kept.
  void SetFace(const std::string& face);
  const std::string& GetFace() const { return m_face; }
  int GetHeight() const { return m_height; }
  int GetWeight() const { return m_weight; }
  int GetEscapement() const { return m_escapement; }

  // The width the font is made with: a fixed-pitch face's average width, 0 for other faces and
  // faces the layer lacks, 1 when the font cannot be made.
  int GetAverageCharWidth();
  // Draws the text's lines (shadow first, then the text) at (x, y); nothing for an empty text.
  void Draw(const platform::PixelTarget& target, int x, int y);
  // Draws the text's lines into a coverage mask, `value` where there is ink (the colours, the
  // shadow and the background play no part), once at (x, y) plus each of the `count` offsets.
  void DrawMask(const platform::ByteTarget& target, int x, int y, const int (*offsets)[2],
                int count, uint8_t value);
  // 0, or 1 when the font cannot be made.
  int GetTextMetrics(platform::FontMetrics& metrics);
  // The widest line (italic lines a quarter of the height wider) and the lines' heights, the
  // shadow offset added; 1 (and 0 x 0) for an empty text or a font that cannot be made.
  int GetTextExtent(int& width, int& height);

 private:
  std::unique_ptr<platform::CFont> MakeFont(int width) const;
  void DrawLines(platform::CFont& font, const platform::PixelTarget& target, int x, int y,
                 uint32_t colorRef, bool opaque);

  std::string m_text;
  uint32_t m_color = 0x00FFFFFFu;
  uint32_t m_shadowColor = kNoColorRef;
  uint32_t m_backColor = kNoColorRef;
  int m_height = 16;
  std::string m_face;
  int m_lineHeight = 20;
  int m_weight = kLightWeight;
  bool m_italic = false;
  bool m_underline = false;
  bool m_strikeOut = false;
  int m_escapement = 0;
  int m_shadowOffsetX = 1;
  int m_shadowOffsetY = 1;
};

// Prepares a font for one character of a style at scale x its size: the face from the registry
// (the alias itself when it is not registered), "C" and "ＭＳ コミック" drawn as "G" with the
// style's bold for a kanji and as bold "M" otherwise; vertical text gets the "@" face,
// escapement -900 and its origin at (scale x size, 0). bold and the origin are returned.
void ConfigureGdiFont(CGdiFont& font, const CTextStyle& style, const std::string& character,
                      int scale, bool& bold, int& originX, int& originY, bool horizontal);
