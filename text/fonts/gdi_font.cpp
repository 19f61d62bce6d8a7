/*
 * Measures and draws one text in a system face from parameters that the setters merely store, so
 * no platform font outlives the call that made it. Measuring, drawing and masking take the same
 * path: an empty text ends the call, the font is made at the width GetAverageCharWidth gives, and
 * the text is walked line by line. ConfigureGdiFont fills in everything except the colours, which
 * stay as the caller set them.
 */
#include "text/fonts/gdi_font.h"

#include <map>

#include "foundation/sjis_string.h"
#include "foundation/text_encoding.h"
#include "text/fonts/font_registry.h"
#include "text/fonts/text_style.h"

namespace {

// The face names the engine spells in Shift-JIS.
struct CFaceNames {
  std::string gothic = ShiftJisFromUtf8("ＭＳ ゴシック");
  std::string mincho = ShiftJisFromUtf8("ＭＳ 明朝");
  std::string comic = ShiftJisFromUtf8("ＭＳ コミック");
};

const CFaceNames& FaceNames() {
  static const CFaceNames names;
  return names;
}

// The faces the layer offers and whether each is fixed-pitch, asked once per run.
const std::map<std::string, bool>& FaceTable() {
  static const std::map<std::string, bool> table = [] {
    std::map<std::string, bool> faces;
    // emplace keeps the first entry of a name, so a repeated name cannot change the recorded
    // pitch.
    for (const platform::FaceInfo& face : platform::EnumerateFaces())
      faces.emplace(face.name, face.fixedPitch);
    return faces;
  }();
  return table;
}

// Splits a Shift-JIS text at "\n" (a trail byte is never taken for one).
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one empty line means the result is never empty: "A\n\nB" gives "A", "" and "B",
  // and a final "\n" adds an empty last line.
  std::vector<std::string> lines(1);
  for (int pos = 0; pos < static_cast<int>(text.size());) {
    const int next = NextSjisPos(text, pos);
    if (next - pos == 1 && text[pos] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().append(text, pos, next - pos);
    }
    pos = next;
  }
  return lines;
}

}  // namespace

CGdiFont::CGdiFont() : m_face(FaceNames().gothic) {}

void CGdiFont::SetHeight(int height) {
  m_height = height;
  // Lines are stepped by exactly the font height; the default of 20 holds only until the first
  // call.
  m_lineHeight = height;
}

void CGdiFont::SetFace(const std::string& face) {
  const CFaceNames& names = FaceNames();
  if (face == "G") {
    m_face = names.gothic;
  } else if (face == "M") {
    m_face = names.mincho;
  } else if (face == "@G" || face == "@M") {
    m_face = face == "@G" ? names.gothic : names.mincho;
    m_face.insert(0, 1, '@');
  } else {
    m_face = face;
  }
}

// The caller owns the font and must check for null, which Create may return.
std::unique_ptr<platform::CFont> CGdiFont::MakeFont(int width) const {
  platform::FontRequest request;
  request.face = m_face;
  request.height = m_height;
  request.width = width;
  request.escapement = m_escapement;
  request.weight = m_weight;
  request.italic = m_italic;
  request.underline = m_underline;
  request.strikeOut = m_strikeOut;
  return platform::CFont::Create(request);
}

int CGdiFont::GetAverageCharWidth() {
  const auto& table = FaceTable();
  const auto found = table.find(m_face);
  if (found == table.end() || !found->second) return 0;
  // A probe font of width 0 is made just to read its average; the caller then makes the real font
  // with that number, so a fixed-pitch face costs two fonts per operation.
  const auto font = MakeFont(0);
  return font != nullptr ? font->GetMetrics().averageCharWidth : 1;
}

int CGdiFont::GetTextMetrics(platform::FontMetrics& metrics) {
  const auto font = MakeFont(GetAverageCharWidth());
  // On failure metrics keeps whatever the caller had in it.
  if (font == nullptr) return 1;
  metrics = font->GetMetrics();
  return 0;
}

int CGdiFont::GetTextExtent(int& width, int& height) {
  width = 0;
  height = 0;
  if (m_text.empty()) return 1;
  const auto font = MakeFont(GetAverageCharWidth());
  if (font == nullptr) return 1;
  for (const std::string& line : SplitLines(m_text)) {
    int lineWidth = 0;
    int lineHeight = 0;
    font->GetTextExtent(line, lineWidth, lineHeight);
    height += lineHeight;
    if (m_italic) lineWidth += m_height / 4;
    width = std::max(width, lineWidth);
  }
  if (m_shadowColor != kNoColorRef) {
    width += m_shadowOffsetX;
    height += m_shadowOffsetY;
  }
  return 0;
}

void CGdiFont::DrawLines(platform::CFont& font, const platform::PixelTarget& target, int x, int y,
                         uint32_t colorRef, bool opaque) {
  const uint32_t back = platform::PixelFromColorRef(m_backColor);
  for (const std::string& line : SplitLines(m_text)) {
    font.DrawText(target, x, y, line, platform::PixelFromColorRef(colorRef),
                  opaque ? &back : nullptr);
    y += m_lineHeight;
  }
}

void CGdiFont::Draw(const platform::PixelTarget& target, int x, int y) {
  if (m_text.empty()) return;
  const auto font = MakeFont(GetAverageCharWidth());
  if (font == nullptr) return;
  // The background is painted once: behind the shadow when there is one.
  const bool opaque = m_backColor != kNoColorRef;
  const bool shadow = m_shadowColor != kNoColorRef;
  if (shadow)
    DrawLines(*font, target, x + m_shadowOffsetX, y + m_shadowOffsetY, m_shadowColor, opaque);
  // With a shadow the text pass must leave the background alone, or it would paint over the shadow
  // just drawn.
  if (m_color != kNoColorRef) DrawLines(*font, target, x, y, m_color, opaque && !shadow);
}

void CGdiFont::DrawMask(const platform::ByteTarget& target, int x, int y, const int (*offsets)[2],
                        int count, uint8_t value) {
  if (m_text.empty()) return;
  const auto font = MakeFont(GetAverageCharWidth());
  if (font == nullptr) return;
  for (const std::string& line : SplitLines(m_text)) {
    // The layer gets all the offsets in one call, so one font serves every copy of the line.
    font->DrawText(target, x, y, line, value, offsets, count);
    y += m_lineHeight;
  }
}

void ConfigureGdiFont(CGdiFont& font, const CTextStyle& style, const std::string& character,
                      int scale, bool& bold, int& originX, int& originY, bool horizontal) {
  const CFontEntry* entry = GetFontEntry(style.face);
  const std::string& resolved = entry != nullptr ? entry->face : style.face;
  // The comic faces stand for a gothic kanji or a bold mincho anything else.
  const bool comic = resolved == "C" || resolved == FaceNames().comic;
  // An empty character counts as no kanji, so a comic face then becomes bold "M".
  const bool kanji =
      !character.empty() && IsSjisKanjiLeadByte(static_cast<unsigned char>(character[0]));
  // These are static strings so that base can refer to them without a copy.
  static const std::string kGothicShortcut = "G";
  static const std::string kMinchoShortcut = "M";
  const std::string& base = !comic ? resolved : kanji ? kGothicShortcut : kMinchoShortcut;
  bold = comic && !kanji ? true : style.bold;
  std::string face;
  // The prefix goes on before SetFace, which turns "@G" into the full name with "@" in front.
  if (!horizontal) face.push_back('@');
  face.append(base);
  // The clockwise quarter turn lays the glyph out to the left of its origin, so it starts at the
  // right edge: scale 4 and size 24 give 96.
  originX = horizontal ? 0 : scale * style.size;
  originY = 0;
  font.SetHeight(scale * style.size);
  font.SetWeight(bold ? kBoldFontWeight : kNormalWeight);
  font.SetItalic(style.italic);
  font.SetStrikeOut(style.strike);
  font.SetUnderline(style.under);
  font.SetText(character);
  font.SetEscapement(horizontal ? 0 : kVerticalEscapement);
  font.SetFace(face);
}
