#pragma once
// Inside the font layer: the loaded faces, shared by every font made from them, and the
// character conversion the layer draws by. Only the layer's own .cpp files include this; the
// FreeType face stays opaque here (FreeType's headers are included by those .cpp files alone).

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace platform {

class CFontFace {
 public:
  CFontFace(FT_FaceRec_* face, bool fixedPitch);
  ~CFontFace();
  CFontFace(const CFontFace&) = delete;
  CFontFace& operator=(const CFontFace&) = delete;

  FT_FaceRec_* Get() const { return m_face; }
  bool IsFixedPitch() const { return m_fixedPitch; }
  // The OS/2 typographic ascender and descender (font units; the descender is negative).
  int GetTypoAscender() const { return m_typoAscender; }
  int GetTypoDescender() const { return m_typoDescender; }
  // The strike-out position above the baseline and its thickness (font units).
  int GetStrikePosition() const { return m_strikePosition; }
  int GetStrikeSize() const { return m_strikeSize; }
  // The glyph after the face's vertical substitutions ('vert'), the glyph itself when none.
  unsigned VerticalForm(unsigned glyph);

  // Sets the face's size when it is not that size already (every font shares the face).
  void SetPixelSize(int ppemX, int ppemY);

  // What the face's glyph slot holds: the rendering of a glyph at a size with an emphasis, and
  // whether it succeeded. A text drawn several times over (a rim) renders its glyph once.
  struct CSlotContent {
    bool valid = false;
    unsigned glyph = 0;
    int ppemX = 0;
    int ppemY = 0;
    bool bold = false;
    bool italic = false;
    bool rendered = false;
    bool Holds(const CSlotContent& other) const {
      return valid && glyph == other.glyph && ppemX == other.ppemX && ppemY == other.ppemY &&
             bold == other.bold && italic == other.italic;
    }
  };
  CSlotContent& SlotContent() { return m_slotContent; }

 private:
  // Reads the single substitutions of the 'vert' feature from the face's GSUB table, in the
  // order of the lookups.
  void ReadVerticalForms();

  FT_FaceRec_* m_face;
  bool m_fixedPitch;
  int m_typoAscender = 0;
  int m_typoDescender = 0;
  int m_strikePosition = 0;
  int m_strikeSize = 0;
  int m_ppemX = 0;
  int m_ppemY = 0;
  CSlotContent m_slotContent;
  bool m_verticalFormsRead = false;
  std::unordered_map<unsigned, unsigned> m_verticalForms;
};

// The face of a file, loaded on first use and kept until exit; null when it cannot be read.
CFontFace* LoadFontFace(const std::string& file, bool fixedPitch);

// The face of a Windows face name (Shift-JIS, "@" in front for vertical); null when its
// family's file is not installed or cannot be read.
CFontFace* FaceForName(const std::string& face);

// The Unicode character of a Shift-JIS code (a byte, or lead x 256 + trail); 0 when it has none.
char32_t UnicodeFromSjisCode(unsigned code);

}  // namespace platform
