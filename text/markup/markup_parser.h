#pragma once
// The reader of the text markup: plain characters, tags in angle brackets, "," and "." for
// pauses, "&" escapes and the ruby bracket forms "(base/ruby)" and "kanji(ruby)". One reader
// serves the two typing text decors; CMarkupDialectRules says where their languages differ.
//
// A parse appends elements through a CMarkupBuilder, which each decor implements over its own
// list, and keeps the style, the stacks of open tags and the counts in a CMarkupState the decor
// owns, so that a tag opened in one piece of markup stays open in the next. Every error is the
// fatal "Sintax Error" box; a "&" or a lead byte that ends the text is the character reader's
// fatal "Internal Error".

#include <deque>
#include <map>
#include <string>

#include "foundation/file_path.h"
#include "foundation/sjis_string.h"
#include "text/fonts/text_style.h"

class CCommandValue;
class CVariant;

// The codes of the tags that open and close, as the tag stack holds them; 0 closes everything.
inline constexpr int kMarkupCloseAll = 0;
inline constexpr int kMarkupTagBold = 1;
inline constexpr int kMarkupTagItalic = 2;
inline constexpr int kMarkupTagStrike = 3;
inline constexpr int kMarkupTagUnder = 4;
inline constexpr int kMarkupTagFont = 5;
inline constexpr int kMarkupTagType = 6;
inline constexpr int kMarkupTagRuby = 7;

// The script version from which "TYPE" and "/TYPE" are refused.
inline constexpr int kMarkupTypeTagLastVersion = 499;

enum class EMarkupDialect { kDynamicText, kText };

// What a dialect accepts beyond the language both share.
struct CMarkupDialectRules {
  // A ' or " standing where an attribute name or the closing ">" may start is skipped.
  bool skipQuotes;
  // "(" opens a ruby group from this script version on; below it "(" is a character.
  int rubyBracketVersion;
  // ")", CR, LF and tab outside tags are errors rather than characters.
  bool refusesControlCharacters;
  // "IMG" counts as a character and takes "font_size", "font_color" and "font_shape".
  bool imagesAreCharacters;
  // "OBJECT" and "W" exist.
  bool objectsAndClickWaits;
};
const CMarkupDialectRules& MarkupRules(EMarkupDialect dialect);

// The parser state a decor keeps from one piece of markup to the next.
struct CMarkupState {
  CTextStyle current;
  std::deque<CTextStyle> styleStack;  // one saved style per open style tag
  std::deque<int> tagStack;           // kMarkupTag* codes, innermost last
  int characterCount = 0;             // characters (and, where they count, pictures, objects)
  int clickWaitCount = 0;

  // Starts over from the base style: stacks emptied, counts 0.
  void Reset(const CTextStyle& base);
};

// What the parser reads of the decor.
struct CMarkupSettings {
  int version = 500;  // the creating script's version
  int baseSize = 16;  // references of percentages in "size", "speed", "interval"
  int baseSpeed = 200;
  int baseInterval = 100;
  int shortWait = 100;     // "."
  int longWait = 500;      // ","
  int startDelay = 0;      // a wait before the first character when not 0
  std::string baseFolder;  // relative paths resolve against it; empty: as written
};

// Receives the elements of a parse in order.
class CMarkupBuilder {
 public:
  virtual void AddStyle(const CTextStyle& style) = 0;
  virtual void AddCharacter(const std::string& character) = 0;
  virtual void AddWait(int milliseconds) = 0;
  virtual void AddBreak() = 0;
  virtual void AddImage(const CFilePath& path, bool fontSize, bool fontColor, bool fontShape) = 0;
  virtual void AddSound(const CFilePath& path) = 0;
  virtual void AddRuby(const std::string& rubyText) = 0;
  virtual void AddRubyEnd() = 0;
  virtual void AddSpace(int pixels) = 0;
  // Only in dialects with objects and click waits.
  virtual void AddObject(const CCommandValue& command) {}
  virtual void AddClickWait(int index) {}
  // The number of character elements that end the list and whose first byte is a kanji lead
  // byte; the run stops at the first element of another kind or another character.
  virtual int CountTrailingKanji() const = 0;
  // Puts a ruby element before the last `count` elements of the list.
  virtual void InsertRuby(int count, const std::string& rubyText) = 0;

 protected:
  ~CMarkupBuilder() = default;
};

// For CMarkupBuilder::CountTrailingKanji over a list of owned items or elements: the number of
// characters (kind 1, of the Character class) at its end whose first byte is a kanji lead byte.
template <class Character, class List>
int CountTrailingKanjiCharacters(const List& list) {
  int count = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if ((*it)->GetKind() != 1) break;
    const std::string& character = static_cast<const Character&>(**it).character;
    if (!IsSjisKanjiLeadByte(static_cast<unsigned char>(character[0]))) break;
    ++count;
  }
  return count;
}

// Parses one piece: a style element with the current style, the start delay's wait, then the
// markup. With closeAll every tag still open at the end is closed.
void ParseMarkupText(const std::string& markup, EMarkupDialect dialect,
                     const CMarkupSettings& settings, CMarkupState& state, CMarkupBuilder& builder,
                     bool closeAll);

// Pops the tag stack until `code` has been popped (0: everything): each style code restores the
// saved style and appends it, each ruby code appends a ruby end. Nothing on an empty stack.
void CloseMarkupTag(int code, CMarkupState& state, CMarkupBuilder& builder);

// The tag reader: `text` holds the markup from just after "<"; reads the name and the
// attributes (a name written twice keeps its last value) and returns the bytes read up to and
// including ">".
int ReadMarkupTag(const std::string& text, EMarkupDialect dialect, std::string& name,
                  std::map<std::string, CVariant>& attributes);

// The value readers: each refuses, with the syntax error, a value of another kind.
const std::string& MarkupString(const CVariant& value);
CFilePath MarkupPath(const CVariant& value, const std::string& baseFolder);
uint32_t MarkupColor(const CVariant& value);
int MarkupInt(const CVariant& value);
bool MarkupBool(const CVariant& value);
// An int as it is, or a percentage p of the reference: RoundToInt(p x reference / 100); either
// must not be negative.
int MarkupSize(const CVariant& value, int reference);
const CCommandValue& MarkupCommand(const CVariant& value);
