#pragma once
// The text style every piece of drawn text carries: the font part (size, colours, face,
// emphasis) and the typing part (appearance effect, timing, typing sound); and the table of named
// styles read at start-up from "System/TextStyle.def". A named style is applied field by field:
// only the fields its definition names are copied onto the target.
//
// "System/TextStyle.def" holds definitions  style Name [: Base] { key = value, ... }  read with
// the script tokenizer (comments allowed). Every problem in it is fatal: a "Sintax Error" box at
// the failed check (a duplicate name is an "Internal Error"), then a "Script Error" box for the
// file.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/file_path.h"

// A colour counts as on when its alpha byte is not 0.
constexpr bool IsColorOn(uint32_t color) { return color > 0x00FFFFFFu; }

class CFontStyle {
 public:
  int size = 16;                 // character height, pixels
  uint32_t color = 0xFF000000u;  // 0xAARRGGBB
  uint32_t shadow = 0;           // alpha 0: no shadow
  uint32_t rim = 0;              // alpha 0: no rim
  std::string face = "M";        // face alias, resolved through the font registry
  bool bold = false;
  bool italic = false;
  bool strike = false;
  bool under = false;
};

// The message history's three styles: an entry's dim text, its heading, its bright text.
extern const CFontStyle kHistoryDimStyle;
extern const CFontStyle kHistoryHeadingStyle;
extern const CFontStyle kHistoryTextStyle;

class CTextStyle : public CFontStyle {
 public:
  int effect = 1;           // appearance effect of typed characters (TextEffectFromName)
  uint32_t interval = 100;  // typing interval
  uint32_t speed = 200;     // typing speed
  CFilePath sound;          // played while typing; empty: none
};

class CTextStyleEntry : public CTextStyle {
 public:
  // Which fields the definition named.
  enum Field {
    kSize,
    kColor,
    kShadow,
    kRim,
    kFace,
    kBold,
    kItalic,
    kStrike,
    kUnder,
    kEffect,
    kInterval,
    kSpeed,
    kSound,
    kFieldCount
  };
  bool specified[kFieldCount] = {};

  // Copies each named field onto target; interval and speed are multiplied by timeScale and
  // truncated toward zero.
  void ApplyTo(CTextStyle& target, double timeScale) const;
};

// The code of an effect name, "Normal" 1 to "Splash" 13 (exact, case-sensitive); any other name
// is a fatal "Sintax Error".
int TextEffectFromName(const std::string& name);

// The one table of named styles.
class CTextStyleTable {
 public:
  CTextStyleTable() = delete;

  static bool Contains(const std::string& name);
  // The entry, valid until the next Load or Clear; null when there is none.
  static const CTextStyleEntry* Find(const std::string& name);
  // Empties the table, then reads the file from its folder's pack archive. A file that cannot
  // be opened is the load warning (the table stays empty); a definition it cannot accept is
  // fatal.
  static void Load(const CFilePath& file);
  static void Clear();

  // The folder of the loaded file with a trailing backslash; sound paths resolve against it.
  static const std::string& GetFolder();

 private:
  static std::string s_folder;
  static std::map<std::string, std::unique_ptr<CTextStyleEntry>> s_entries;
};
