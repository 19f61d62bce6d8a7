#pragma once
// The font layer: the system faces the engine names by their Windows names, drawn from Debian's
// IPA fonts. It stands in for the system's font services: a font made from a face name, a
// height, a width and the emphasis; its metrics, its pitch and the extent of a text; and the
// text drawn into 32-bit pixels, one pixel value where there is ink (monochrome, as the system
// draws non-antialiased text). It is the only code that includes FreeType or fontconfig.
//
// Faces: "ＭＳ ゴシック" is IPAGothic, "ＭＳ 明朝" IPAMincho, "ＭＳ Ｐゴシック" IPAPGothic, "ＭＳ
// Ｐ明朝" IPAPMincho, every other name IPAGothic; "@" in front of a name is the same face set
// vertically. Files are found by fontconfig from the IPA family names (never by its best match for
// a Windows name) and kept for the rest of the run.
//
// Sizes: the pixel size (ppem) is the height. Ascent = round(height x typo ascender / (typo
// ascender - typo descender)), descent = height - ascent. A fixed-pitch face (fontconfig spacing
// 90 or more) has the average width height / 2, which is the advance of a single-byte character;
// a double-byte character advances twice that. Other faces advance by their hinted advances.
// Bold (weight 600 and up) thickens strokes along x by ppem / 24 and keeps the advance; italic
// slants by 0.25; underline and strike-out lie at the face's own positions, at least 1 pixel.
//
// Vertical faces: a double-byte character stands upright, in its vertical form where the face
// has one (the face's 'vert' substitution); a single-byte character is turned 90 degrees
// clockwise. The reference point of a vertical text is the top-right corner of its column, and
// the text runs downward.
//
// Texts are Shift-JIS; only the main thread uses the layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where Debian installs IPAGothic (package fonts-ipafont-gothic): the layer's file for it.
inline constexpr const char* kIpaGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The weight from which a font is drawn bold.
inline constexpr int kBoldWeight = 600;

// What a font is made from (the parameters of a logical font).
struct FontRequest {
  std::string face;    // Shift-JIS Windows face name, "@" in front for vertical
  int height = 16;     // pixels
  int width = 0;       // average character width in pixels; 0: the face's own
  int escapement = 0;  // tenths of a degree; recorded, the direction comes from the face name
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// The metrics of a made font, in pixels.
struct FontMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  bool fixedPitch = false;
};

// 32-bit pixels a font draws into (rows top-down, stride in pixels).
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// Pixels of one byte a font draws into (rows top-down, stride in pixels): coverage masks.
struct ByteTarget {
  std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// One face the layer offers under a Windows name.
struct FaceInfo {
  std::string name;  // Shift-JIS
  bool fixedPitch = false;
};

// The Windows face names the layer can draw, vertical forms included, with their pitch, in a
// fixed order; a face whose IPA file is not installed is left out.
std::vector<FaceInfo> EnumerateFaces();

// The installed file of an IPA family ("IPAGothic"), its real path; empty when fontconfig finds
// no face of exactly that family.
std::string FindFamilyFile(const std::string& family);

// The IPA family a Windows face name (Shift-JIS, without "@") is drawn with.
const char* FamilyForFace(const std::string& face);

// A pixel value as the system's 32-bit pictures hold a COLORREF (0x00BBGGRR): bytes B, G, R, 0.
constexpr std::uint32_t PixelFromColorRef(std::uint32_t colorRef) {
  return ((colorRef & 0xFFu) << 16) | (colorRef & 0xFF00u) | ((colorRef >> 16) & 0xFFu);
}

class CFontFace;

class CFont {
 public:
  // A font of the request's face; null when the face's file cannot be read.
  static std::unique_ptr<CFont> Create(const FontRequest& request);
  // A horizontal font of the face in a given file (the face name of the request is not used);
  // null when the file cannot be read.
  static std::unique_ptr<CFont> CreateFromFile(const std::string& file, const FontRequest& request);
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  const FontMetrics& GetMetrics() const { return m_metrics; }
  bool IsVertical() const { return m_vertical; }
  // The extent of one line of Shift-JIS text: the sum of the advances, and the height.
  void GetTextExtent(const std::string& text, int& width, int& height);
  // Draws one line of Shift-JIS text: horizontal text with its cell's top-left corner at (x, y),
  // vertical text with its column's top-right corner there. Every pixel with ink becomes
  // `pixel`; the rest is left alone, unless `background` is set: then the cells of the text are
  // filled with *background first. Clipped to the target.
  void DrawText(const PixelTarget& target, int x, int y, const std::string& text,
                std::uint32_t pixel, const std::uint32_t* background = nullptr);
  // The same into one-byte pixels, once at (x, y) plus each of the `count` offsets (a rim's
  // copies): every pixel with ink in any copy becomes `value`.
  void DrawText(const ByteTarget& target, int x, int y, const std::string& text, std::uint8_t value,
                const int (*offsets)[2], int count);
  // The face's glyph of a character: for a vertical font, a double-byte character's vertical
  // form when the face has one. 0 when the face lacks the character.
  unsigned GetGlyphIndex(char32_t character, bool doubleByte);

 private:
  CFont(CFontFace& face, const FontRequest& request, bool vertical);
  // One glyph at the font's size and emphasis in the face's slot (rendered again only when the
  // slot holds another); false when the face cannot render it.
  bool RenderGlyph(unsigned glyph);
  // Loads, shapes (bold, italic) and renders one glyph into the face's slot.
  bool LoadAndRender(unsigned glyph);
  template <class Target, class Pixel>
  void DrawTextInto(const Target& target, int x, int y, const std::string& text, Pixel pixel,
                    const Pixel* background, const int (*offsets)[2], int count);
  // The advance of a glyph along the text: from the pitch, or the hinted advance (of the glyph
  // in the face's slot when `loaded`).
  int Advance(unsigned glyph, bool doubleByte, bool loaded);

  CFontFace& m_face;
  FontRequest m_request;
  FontMetrics m_metrics;
  bool m_vertical = false;
  int m_ppemX = 0;
  // Underline and strike-out, pixels below the cell's top and thickness.
  int m_underlineTop = 0;
  int m_underlineThickness = 1;
  int m_strikeTop = 0;
  int m_strikeThickness = 1;
};

}  // namespace platform
