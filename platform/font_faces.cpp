#include "platform/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <stdlib.h>
#include FT_FREETYPE_H

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <map>
#include <memory>

#include "platform/fonts.h"
#include "platform/sjis_conversion.h"

namespace platform {
namespace {

// The Windows face names the layer knows (UTF-8) and the IPA family each is drawn with.
struct CFaceAlias {
  const char* windowsName;
  const char* family;
};
constexpr CFaceAlias kFaceAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
};
constexpr const char* kDefaultFamily = "IPAGothic";
// fontconfig's spacing from which a face is fixed-pitch (FC_MONO is 100, FC_DUAL 90).
constexpr int kFixedSpacing = 90;

struct CFamilyRecord {
  std::string file;
  bool fixedPitch = false;
};

// FreeType and the faces loaded from it.
struct CFontSystem {
  FT_Library library = nullptr;
  std::map<std::string, std::unique_ptr<CFontFace>> faces;
  std::map<std::string, CFamilyRecord> families;
  // The face of each Windows face name asked for (Shift-JIS, without "@").
  std::map<std::string, CFontFace*> named;
  std::unordered_map<unsigned, char32_t> characters;

  CFontSystem() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
};

// The system lives as long as the process: at the process's end, closing every face and
// fontconfig's configuration would only give back memory that the end gives back anyway.
CFontSystem& FontSystem() {
  static CFontSystem* const system = new CFontSystem;
  return *system;
}

// The folder of the system's fonts, where Debian's packages install the IPA faces, alone, with
// the caches fontconfig keeps of it: loading this takes a fraction of the time the system's whole
// configuration (dozens of files of rules) takes to read.
constexpr const char* kFontFolderConfig =
    "<?xml version=\"1.0\"?><fontconfig><dir>/usr/share/fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
    "</fontconfig>";

// The configurations families are asked of: the font folder's own, made on first use, and the
// system's whole configuration, loaded only for a family the folder does not hold. The sanitizer
// build gives both back at the end, since its leak check would otherwise take parts of them for
// lost memory.
struct CFontConfigurations {
  FcConfig* folder = nullptr;
  bool folderMade = false;
  bool systemLoaded = false;
#if defined(__SANITIZE_ADDRESS__)
  ~CFontConfigurations() {
    if (folder != nullptr) FcConfigDestroy(folder);
    if (systemLoaded) FcFini();
  }
#endif

  FcConfig* Folder() {
    if (!folderMade) {
      folderMade = true;
      folder = FcConfigCreate();
      if (folder != nullptr &&
          (!FcConfigParseAndLoadFromMemory(
               folder, reinterpret_cast<const FcChar8*>(kFontFolderConfig), FcFalse) ||
           !FcConfigBuildFonts(folder))) {
        FcConfigDestroy(folder);
        folder = nullptr;
      }
    }
    return folder;
  }
};

CFontConfigurations& FontConfigurations() {
#if defined(__SANITIZE_ADDRESS__)
  static CFontConfigurations configurations;
  return configurations;
#else
  static CFontConfigurations* const configurations = new CFontConfigurations;
  return *configurations;
#endif
}

// The installed files of exactly this family that a configuration lists (null: the system's
// whole one), with their pitch, sorted by real path: several files may hold the family (a link of
// another package among them), and the first in this order is taken, so the answer is the same
// on every run.
std::vector<CFamilyRecord> ListFamily(FcConfig* config, const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_SPACING, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  std::vector<CFamilyRecord> found;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    int spacing = 0;
    FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
    char* real = realpath(reinterpret_cast<const char*>(file), nullptr);
    if (real == nullptr) continue;
    found.push_back({real, spacing >= kFixedSpacing});
    free(real);
  }
  std::sort(found.begin(), found.end(),
            [](const CFamilyRecord& a, const CFamilyRecord& b) { return a.file < b.file; });
  if (set != nullptr) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

// The file and pitch of an installed face of exactly this family, asked of fontconfig once: of
// the system's font folder first, then of the system's whole configuration (a family installed
// elsewhere, such as in the player's own fonts).
const CFamilyRecord& FindFamily(const std::string& family) {
  auto& families = FontSystem().families;
  auto known = families.find(family);
  if (known != families.end()) return known->second;
  CFontConfigurations& configurations = FontConfigurations();
  std::vector<CFamilyRecord> found;
  if (FcConfig* folder = configurations.Folder()) found = ListFamily(folder, family);
  if (found.empty() && FcInit()) {
    configurations.systemLoaded = true;
    found = ListFamily(nullptr, family);
  }
  return families.emplace(family, found.empty() ? CFamilyRecord() : found.front()).first->second;
}

// Big-endian reads inside the GSUB table; a read past its end gives 0.
class CTableReader {
 public:
  CTableReader(const std::vector<FT_Byte>& data) : m_data(data) {}
  unsigned U16(size_t at) const {
    return at + 2 <= m_data.size() ? (m_data[at] << 8) | m_data[at + 1] : 0;
  }
  unsigned U32(size_t at) const { return (U16(at) << 16) | U16(at + 2); }
  size_t Size() const { return m_data.size(); }

 private:
  const std::vector<FT_Byte>& m_data;
};

// The substitutions of one single-substitution subtable at `at`: covered glyph -> substitute.
std::unordered_map<unsigned, unsigned> ReadSingleSubstitution(const CTableReader& table,
                                                              size_t at) {
  std::unordered_map<unsigned, unsigned> substitutes;
  const unsigned format = table.U16(at);
  const size_t coverage = at + table.U16(at + 2);
  const unsigned coverageFormat = table.U16(coverage);
  const unsigned count = table.U16(coverage + 2);
  const auto add = [&](unsigned glyph, unsigned index) {
    if (format == 1) {
      substitutes.emplace(glyph, (glyph + table.U16(at + 4)) & 0xFFFF);
    } else if (format == 2 && index < table.U16(at + 4)) {
      substitutes.emplace(glyph, table.U16(at + 6 + index * 2));
    }
  };
  for (unsigned i = 0; i < count; ++i) {
    if (coverageFormat == 1) {
      add(table.U16(coverage + 4 + i * 2), i);
    } else if (coverageFormat == 2) {
      const size_t range = coverage + 4 + i * 6;
      const unsigned first = table.U16(range);
      const unsigned last = table.U16(range + 2);
      const unsigned startIndex = table.U16(range + 4);
      for (unsigned glyph = first; glyph <= last; ++glyph) add(glyph, startIndex + glyph - first);
    }
  }
  return substitutes;
}

}  // namespace

CFontFace::CFontFace(FT_FaceRec_* face, bool fixedPitch) : m_face(face), m_fixedPitch(fixedPitch) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->sTypoAscender - os2->sTypoDescender > 0) {
    m_typoAscender = os2->sTypoAscender;
    m_typoDescender = os2->sTypoDescender;
    m_strikePosition = os2->yStrikeoutPosition;
    m_strikeSize = os2->yStrikeoutSize;
  } else {
    m_typoAscender = face->ascender;
    m_typoDescender = face->descender;
    m_strikePosition = face->units_per_EM / 4;
    m_strikeSize = face->underline_thickness;
  }
}

CFontFace::~CFontFace() { FT_Done_Face(m_face); }

void CFontFace::SetPixelSize(int ppemX, int ppemY) {
  if (ppemX == m_ppemX && ppemY == m_ppemY) return;
  FT_Set_Pixel_Sizes(m_face, static_cast<FT_UInt>(ppemX), static_cast<FT_UInt>(ppemY));
  m_ppemX = ppemX;
  m_ppemY = ppemY;
}

unsigned CFontFace::VerticalForm(unsigned glyph) {
  if (!m_verticalFormsRead) ReadVerticalForms();
  const auto found = m_verticalForms.find(glyph);
  return found != m_verticalForms.end() ? found->second : glyph;
}

void CFontFace::ReadVerticalForms() {
  m_verticalFormsRead = true;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(m_face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return;
  std::vector<FT_Byte> data(length);
  if (FT_Load_Sfnt_Table(m_face, TTAG_GSUB, 0, data.data(), &length) != 0) return;
  const CTableReader table(data);
  const size_t featureList = table.U16(6);
  const size_t lookupList = table.U16(8);

  // The lookups of every 'vert' feature, applied in the order of the lookup list.
  std::vector<unsigned> lookups;
  const unsigned featureCount = table.U16(featureList);
  for (unsigned i = 0; i < featureCount; ++i) {
    const size_t record = featureList + 2 + i * 6;
    if (table.U32(record) != FT_MAKE_TAG('v', 'e', 'r', 't')) continue;
    const size_t feature = featureList + table.U16(record + 4);
    const unsigned count = table.U16(feature + 2);
    for (unsigned k = 0; k < count; ++k) lookups.push_back(table.U16(feature + 4 + k * 2));
  }
  std::sort(lookups.begin(), lookups.end());
  lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());

  // Each lookup substitutes the glyphs as the earlier ones left them.
  constexpr unsigned kSingle = 1;
  constexpr unsigned kExtension = 7;
  for (unsigned index : lookups) {
    if (index >= table.U16(lookupList)) continue;
    const size_t lookup = lookupList + table.U16(lookupList + 2 + index * 2);
    const unsigned type = table.U16(lookup);
    const unsigned subtables = table.U16(lookup + 4);
    // Within a lookup the first subtable that covers a glyph substitutes it.
    std::unordered_map<unsigned, unsigned> substitutes;
    for (unsigned s = 0; s < subtables; ++s) {
      size_t subtable = lookup + table.U16(lookup + 6 + s * 2);
      unsigned subtableType = type;
      if (type == kExtension) {
        subtableType = table.U16(subtable + 2);
        subtable += table.U32(subtable + 4);
      }
      if (subtableType != kSingle || subtable >= table.Size()) continue;
      for (const auto& entry : ReadSingleSubstitution(table, subtable)) substitutes.insert(entry);
    }
    for (auto& [glyph, form] : m_verticalForms) {
      const auto next = substitutes.find(form);
      if (next != substitutes.end()) form = next->second;
    }
    for (const auto& entry : substitutes) m_verticalForms.insert(entry);
  }
}

CFontFace* LoadFontFace(const std::string& file, bool fixedPitch) {
  CFontSystem& system = FontSystem();
  auto found = system.faces.find(file);
  if (found != system.faces.end()) return found->second.get();
  FT_Face face = nullptr;
  if (system.library == nullptr || file.empty() ||
      FT_New_Face(system.library, file.c_str(), 0, &face) != 0) {
    return nullptr;
  }
  auto loaded = std::make_unique<CFontFace>(face, fixedPitch);
  return system.faces.emplace(file, std::move(loaded)).first->second.get();
}

char32_t UnicodeFromSjisCode(unsigned code) {
  auto& characters = FontSystem().characters;
  const auto found = characters.find(code);
  if (found != characters.end()) return found->second;
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::wstring wide = WideFromShiftJis(bytes);
  // A code that does not convert comes back as '?' from a byte that is not '?'.
  char32_t character = wide.size() == 1 ? static_cast<char32_t>(wide[0]) : 0;
  if (character == U'?' && code != '?') character = 0;
  characters.emplace(code, character);
  return character;
}

const char* FamilyForFace(const std::string& face) {
  const std::string utf8 = Utf8FromShiftJis(face);
  for (const CFaceAlias& alias : kFaceAliases) {
    if (utf8 == alias.windowsName) return alias.family;
  }
  return kDefaultFamily;
}

std::string FindFamilyFile(const std::string& family) { return FindFamily(family).file; }

std::vector<FaceInfo> EnumerateFaces() {
  std::vector<FaceInfo> faces;
  for (const char* prefix : {"", "@"}) {
    for (const CFaceAlias& alias : kFaceAliases) {
      const CFamilyRecord& record = FindFamily(alias.family);
      if (record.file.empty()) continue;
      faces.push_back(
          {ShiftJisFromUtf8(std::string(prefix) + alias.windowsName), record.fixedPitch});
    }
  }
  return faces;
}

CFontFace* FaceForName(const std::string& face) {
  const std::string name = !face.empty() && face[0] == '@' ? face.substr(1) : face;
  auto& named = FontSystem().named;
  const auto found = named.find(name);
  if (found != named.end() && found->second != nullptr) return found->second;
  const CFamilyRecord& record = FindFamily(FamilyForFace(name));
  CFontFace* loaded = LoadFontFace(record.file, record.fixedPitch);
  named[name] = loaded;
  return loaded;
}

}  // namespace platform
