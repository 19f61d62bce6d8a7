/*
 * Turns a piece of markup text into a series of calls on a builder: characters, styles, waits,
 * breaks, ruby, images, objects and sounds. Run walks the text, passing "<" to ParseTag and an
 * opening bracket to ParseRubyGroup; each returns the position where Run goes on. ParseTag gets
 * the name and attributes from ReadMarkupTag, checks them against kTags and lets ApplyTag act on
 * them. The current style, the open tags and the counts live in the caller's CMarkupState, so they
 * carry over from one piece to the next until Reset. Input that breaks a rule ends in Refuse,
 * which does not return; builder calls made before that are not taken back.
 */
#include "text/markup/markup_parser.h"

#include <cstring>
#include <vector>

#include "foundation/sjis_string.h"
#include "script/values/command_value.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/script_type.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"
#include "text/fonts/font_registry.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kMarkupParserFileId = 20808;
constexpr int kLineValueKind = 40;
constexpr int kLineNegative = 41;
constexpr int kLineTagName = 50;
constexpr int kLineTagEnd = 51;
constexpr int kLineAttributeName = 52;
constexpr int kLineEquals = 53;
constexpr int kLineUnknownTag = 60;
constexpr int kLineUnknownAttribute = 61;
constexpr int kLineTypeVersion = 62;
constexpr int kLinePrTag = 63;
constexpr int kLineUnknownFace = 64;
constexpr int kLineUnknownStyle = 65;
constexpr int kLineControlCharacter = 70;
constexpr int kLineRubyBase = 80;
constexpr int kLineRubyEmpty = 81;
constexpr int kLineRubyText = 82;
constexpr int kLineRubyKanji = 83;
constexpr int kLineRubyOpen = 84;

// Callers rely on this not returning: ParseTag ends in it without a return value, the kPr case has
// no break after it, and checks go on to use a value that it has just ruled out.
[[noreturn]] void Refuse(int line) { RaiseScriptSyntaxError(kMarkupParserFileId, line); }

// With a bracket version of 0, "(" opens a ruby group for every settings version from 0 up.
constexpr CMarkupDialectRules kDynamicTextRules{
    .skipQuotes = false,
    .rubyBracketVersion = 0,
    .refusesControlCharacters = true,
    .imagesAreCharacters = true,
    .objectsAndClickWaits = true,
};
// Below version 400 a "(" is an ordinary character here: 399 adds the bracket itself, 400 starts a
// ruby group.
constexpr CMarkupDialectRules kTextRules{
    .skipQuotes = true,
    .rubyBracketVersion = 400,
    .refusesControlCharacters = false,
    .imagesAreCharacters = false,
    .objectsAndClickWaits = false,
};

// The attributes of the style tags.
constexpr const char* kFontAttributes[] = {"bold",   "color",  "effect", "face",  "interval",
                                           "italic", "rim",    "shadow", "size",  "sound",
                                           "speed",  "strike", "style",  "under", nullptr};
// The null at the end is what stops IsListed, so each of these lists needs it.
constexpr const char* kTypeAttributes[] = {"interval", "sound", "speed", "style", nullptr};
// Holds only the end mark, so a tag with this list refuses every attribute.
constexpr const char* kNoAttributes[] = {nullptr};
constexpr const char* kWaitAttributes[] = {"time", nullptr};
constexpr const char* kSpaceAttributes[] = {"size", nullptr};
constexpr const char* kRubyAttributes[] = {"text", nullptr};
constexpr const char* kSourceAttributes[] = {"src", nullptr};
// Not tied to a row of kTags: ParseTag consults it for IMG only where images count as characters.
// Otherwise IMG takes nothing but "src".
constexpr const char* kImageAttributes[] = {"font_color", "font_shape", "font_size", "src",
                                            nullptr};

// Says what ApplyTag does, not which tag it is: B, I, S and U share kOpen, and only their codes
// tell them apart.
enum class ETag {
  kWait,
  kSpace,
  kBreak,
  kPr,
  kFont,
  kFontEnd,
  kType,
  kTypeEnd,
  kOpen,
  kClose,
  kRuby,
  kRubyEnd,
  kImage,
  kObject,
  kSound,
  kClickWait
};

// The tags, in the order their names are tested. `code` is the tag code a tag opens or closes.
struct CTagRule {
  const char* name;
  ETag tag;
  int code;
  const char* const* attributes;
  // Tested against the dialect's objectsAndClickWaits rule; where that is off, the tag is treated
  // as unknown.
  bool dynamicTextOnly;
};
// Names are compared whole and with case, so "B" does not catch "BR", and "br" is unknown. The
// code is 0 for tags that open and close nothing.
constexpr CTagRule kTags[] = {
    {"WAIT", ETag::kWait, 0, kWaitAttributes, false},
    {"SPACE", ETag::kSpace, 0, kSpaceAttributes, false},
    {"BR", ETag::kBreak, 0, kNoAttributes, false},
    {"PR", ETag::kPr, 0, kNoAttributes, true},
    {"FONT", ETag::kFont, kMarkupTagFont, kFontAttributes, false},
    {"/FONT", ETag::kFontEnd, kMarkupTagFont, kNoAttributes, false},
    {"TYPE", ETag::kType, kMarkupTagType, kTypeAttributes, false},
    {"/TYPE", ETag::kTypeEnd, kMarkupTagType, kNoAttributes, false},
    {"B", ETag::kOpen, kMarkupTagBold, kNoAttributes, false},
    {"I", ETag::kOpen, kMarkupTagItalic, kNoAttributes, false},
    {"S", ETag::kOpen, kMarkupTagStrike, kNoAttributes, false},
    {"U", ETag::kOpen, kMarkupTagUnder, kNoAttributes, false},
    {"/B", ETag::kClose, kMarkupTagBold, kNoAttributes, false},
    {"/I", ETag::kClose, kMarkupTagItalic, kNoAttributes, false},
    {"/S", ETag::kClose, kMarkupTagStrike, kNoAttributes, false},
    {"/U", ETag::kClose, kMarkupTagUnder, kNoAttributes, false},
    {"RUBY", ETag::kRuby, kMarkupTagRuby, kRubyAttributes, false},
    {"/RUBY", ETag::kRubyEnd, kMarkupTagRuby, kNoAttributes, false},
    {"IMG", ETag::kImage, 0, kSourceAttributes, false},
    {"OBJECT", ETag::kObject, 0, kSourceAttributes, true},
    {"SOUND", ETag::kSound, 0, kSourceAttributes, false},
    {"W", ETag::kClickWait, 0, kNoAttributes, true},
};

using CAttributes = std::map<std::string, CVariant>;

bool IsListed(const char* const* names, const std::string& name) {
  for (; *names != nullptr; ++names) {
    if (name == *names) return true;
  }
  return false;
}

// Null means the attribute was not written, which ApplyTag keeps apart from a value of the wrong
// kind. The pointer leads into the map and lasts only as long as it does.
const CVariant* FindAttribute(const CAttributes& attributes, const char* name) {
  const auto found = attributes.find(name);
  return found != attributes.end() ? &found->second : nullptr;
}

// The position of the first byte at or after pos that is not a blank, tab or line end.
size_t SkipMarkupBlanks(const std::string& text, size_t pos) {
  while (pos < text.size() &&
         (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
    ++pos;
  }
  return pos;
}

// The parse of one piece, over the decor's state and builder.
class CMarkupParse {
 public:
  CMarkupParse(const std::string& markup, EMarkupDialect dialect, const CMarkupSettings& settings,
               CMarkupState& state, CMarkupBuilder& builder)
      : m_markup(markup),
        m_dialect(dialect),
        m_rules(MarkupRules(dialect)),
        m_settings(settings),
        m_state(state),
        m_builder(builder) {}

  void Run();

 private:
  size_t ParseTag(size_t pos);
  void ApplyTag(const CTagRule& rule, const CAttributes& attributes);
  void ApplyStyleAttribute(const std::string& name, const CVariant& value, bool typeTag);
  void OpenStyle(int code, const CAttributes* attributes, bool typeTag);
  size_t ParseRubyGroup(size_t pos);
  // Reads one character at pos (after an "&", the escaped one) into out; returns the position
  // after it.
  size_t ReadCharacter(size_t pos, std::string& out) const;
  // The count goes up once per character, whether it takes one byte or two. Images and objects do
  // not pass through here; ApplyTag counts them itself.
  void AddCharacter(const std::string& character) {
    m_builder.AddCharacter(character);
    ++m_state.characterCount;
  }

  // These refer to the caller's objects and are not copies, so a parse must not outlive them;
  // ParseMarkupText creates one, runs it and drops it in a single statement.
  const std::string& m_markup;
  EMarkupDialect m_dialect;
  const CMarkupDialectRules& m_rules;
  const CMarkupSettings& m_settings;
  CMarkupState& m_state;
  CMarkupBuilder& m_builder;
};

size_t CMarkupParse::ReadCharacter(size_t pos, std::string& out) const {
  // Room for the two bytes a Shift-JIS character can take and the zero that the assignment below
  // stops at.
  char character[3];
  const int after = ReadSjisChar(m_markup, static_cast<int>(pos), character);
  out.assign(character);
  return static_cast<size_t>(after);
}

void CMarkupParse::Run() {
  // Sent before anything else, even for empty markup, so what follows starts from the style
  // carried over in the state.
  m_builder.AddStyle(m_state.current);
  if (m_settings.startDelay != 0) m_builder.AddWait(m_settings.startDelay);
  size_t pos = 0;
  std::string character;
  // Every branch either moves pos past what it has used or refuses, which is what makes the loop
  // end.
  while (pos < m_markup.size()) {
    const char c = m_markup[pos];
    if (c == '<') {
      pos = ParseTag(pos + 1);
    } else if (c == ',') {
      // A bare comma or full stop becomes a pause and is not added as a character; "&," and "&."
      // add the sign itself.
      m_builder.AddWait(m_settings.longWait);
      ++pos;
    } else if (c == '.') {
      m_builder.AddWait(m_settings.shortWait);
      ++pos;
    } else if (c == '(' && m_settings.version >= m_rules.rubyBracketVersion) {
      pos = ParseRubyGroup(pos + 1);
    } else if (m_rules.refusesControlCharacters &&
               (c == ')' || c == '\r' || c == '\n' || c == '\t')) {
      // A ")" seen here closes nothing, since ParseRubyGroup consumes the one that ends its group.
      // Written as "&)" it is an ordinary character.
      Refuse(kLineControlCharacter);
    } else {
      // The ampersand is stepped over and the character behind it is taken as it is. In "a&<b" the
      // "&" at 1 leads to reading "<" at 2, the parse goes on at 3, and three characters are
      // added.
      pos = ReadCharacter(c == '&' ? pos + 1 : pos, character);
      AddCharacter(character);
    }
  }
}

size_t CMarkupParse::ParseTag(size_t pos) {
  std::string name;
  CAttributes attributes;
  // The tag is read from a copy that begins behind "<", so the returned length counts from pos.
  // For "<BR>a" pos is 1, the copy "BR>a" gives 3, and Run goes on at 4, the "a".
  const int read = ReadMarkupTag(m_markup.substr(pos), m_dialect, name, attributes);
  for (const CTagRule& rule : kTags) {
    if (name != rule.name) continue;
    // Leaves the loop for the unknown-tag refusal below, the same end as for a name that is not in
    // the table.
    if (rule.dynamicTextOnly && !m_rules.objectsAndClickWaits) break;
    for (const auto& [attribute, value] : attributes) {
      const bool imageFlag = rule.tag == ETag::kImage && m_rules.imagesAreCharacters &&
                             IsListed(kImageAttributes, attribute);
      if (!imageFlag && !IsListed(rule.attributes, attribute)) Refuse(kLineUnknownAttribute);
    }
    ApplyTag(rule, attributes);
    return pos + static_cast<size_t>(read);
  }
  Refuse(kLineUnknownTag);
}

void CMarkupParse::OpenStyle(int code, const CAttributes* attributes, bool typeTag) {
  // The style is saved before it is changed, so closing the tag can bring it back. Each style tag
  // pushes onto both stacks while ruby pushes only its code, a pairing CloseMarkupTag depends on.
  m_state.styleStack.push_back(m_state.current);
  m_state.tagStack.push_back(code);
  if (attributes != nullptr) {
    // The map's order: attributes apply in ascending byte order of their names.
    for (const auto& [name, value] : *attributes) ApplyStyleAttribute(name, value, typeTag);
  } else {
    CTextStyle& style = m_state.current;
    if (code == kMarkupTagBold) style.bold = true;
    if (code == kMarkupTagItalic) style.italic = true;
    if (code == kMarkupTagStrike) style.strike = true;
    if (code == kMarkupTagUnder) style.under = true;
  }
  // Sent once, after all attributes have been applied, so the builder does not see the
  // half-changed styles in between.
  m_builder.AddStyle(m_state.current);
}

void CMarkupParse::ApplyStyleAttribute(const std::string& name, const CVariant& value,
                                       bool typeTag) {
  // ParseTag has already refused names outside the tag's list, so the chain needs no final else. A
  // new attribute has to be added both to the list and here.
  CTextStyle& style = m_state.current;
  if (name == "interval") {
    // A percentage is taken of the base value in the settings, not of the current style, so nested
    // tags do not multiply: 50% inside 50% is still half the base.
    style.interval = static_cast<uint32_t>(MarkupSize(value, m_settings.baseInterval));
  } else if (name == "speed") {
    style.speed = static_cast<uint32_t>(MarkupSize(value, m_settings.baseSpeed));
  } else if (name == "sound") {
    style.sound = MarkupPath(value, m_settings.baseFolder);
  } else if (name == "style" && typeTag) {
    // In TYPE, "style" names an appearance effect; in FONT it names an entry of the style table.
    style.effect = TextEffectFromName(MarkupString(value));
  } else if (name == "style") {
    const CTextStyleEntry* entry = CTextStyleTable::Find(MarkupString(value));
    if (entry == nullptr) Refuse(kLineUnknownStyle);
    // Because of the name order, the entry overrides the tag's attributes that sort before
    // "style", and only "under" comes after it. With size 20 and a style that specifies size 24 in
    // one tag, the result is 24, whichever was written first. The factor 1.0 leaves the entry's
    // times unscaled.
    entry->ApplyTo(style, 1.0);
  } else if (name == "effect") {
    style.effect = TextEffectFromName(MarkupString(value));
  } else if (name == "size") {
    style.size = MarkupSize(value, m_settings.baseSize);
  } else if (name == "color") {
    style.color = MarkupColor(value);
  } else if (name == "shadow") {
    style.shadow = MarkupColor(value);
  } else if (name == "rim") {
    style.rim = MarkupColor(value);
  } else if (name == "face") {
    if (!IsRegisteredFont(MarkupString(value))) Refuse(kLineUnknownFace);
    style.face = MarkupString(value);
  } else if (name == "bold") {
    style.bold = MarkupBool(value);
  } else if (name == "italic") {
    style.italic = MarkupBool(value);
  } else if (name == "strike") {
    style.strike = MarkupBool(value);
  } else if (name == "under") {
    style.under = MarkupBool(value);
  }
}

void CMarkupParse::ApplyTag(const CTagRule& rule, const CAttributes& attributes) {
  // The last version is included. Both TYPE and its closing tag are refused above it.
  const bool typeAllowed = m_settings.version <= kMarkupTypeTagLastVersion;
  switch (rule.tag) {
    case ETag::kWait: {
      const CVariant* time = FindAttribute(attributes, "time");
      // Without "time" a wait of 0 is still passed to the builder, unlike a start delay of 0 in
      // Run, which adds nothing.
      m_builder.AddWait(time != nullptr ? MarkupInt(*time) : 0);
      break;
    }
    case ETag::kSpace: {
      const CVariant* size = FindAttribute(attributes, "size");
      m_builder.AddSpace(size != nullptr ? MarkupInt(*size) : 0);
      break;
    }
    case ETag::kBreak: m_builder.AddBreak(); break;
    // PR is in the table only to be refused under its own line in dynamic text; in the other
    // dialect it already fails as an unknown tag.
    case ETag::kPr: Refuse(kLinePrTag);
    case ETag::kFont: OpenStyle(rule.code, &attributes, false); break;
    case ETag::kType:
      if (!typeAllowed) Refuse(kLineTypeVersion);
      OpenStyle(rule.code, &attributes, true);
      break;
    case ETag::kTypeEnd:
      if (!typeAllowed) Refuse(kLineTypeVersion);
      CloseMarkupTag(rule.code, m_state, m_builder);
      break;
    case ETag::kOpen: OpenStyle(rule.code, nullptr, false); break;
    case ETag::kFontEnd:
    case ETag::kClose:
    case ETag::kRubyEnd: CloseMarkupTag(rule.code, m_state, m_builder); break;
    case ETag::kRuby: {
      const CVariant* text = FindAttribute(attributes, "text");
      // Only the tag code is pushed, as ruby does not change the style and has none to restore.
      m_state.tagStack.push_back(kMarkupTagRuby);
      m_builder.AddRuby(text != nullptr ? MarkupString(*text) : std::string());
      break;
    }
    case ETag::kImage: {
      const CVariant* source = FindAttribute(attributes, "src");
      const CVariant* flags[3] = {FindAttribute(attributes, "font_size"),
                                  FindAttribute(attributes, "font_color"),
                                  FindAttribute(attributes, "font_shape")};
      bool on[3] = {};
      // A flag that is missing counts as off; one that is present has to be a boolean. Where
      // images are not characters all three are missing, since ParseTag has refused them.
      for (int i = 0; i < 3; ++i) on[i] = flags[i] != nullptr && MarkupBool(*flags[i]);
      m_builder.AddImage(
          source != nullptr ? MarkupPath(*source, m_settings.baseFolder) : CFilePath(), on[0],
          on[1], on[2]);
      if (m_rules.imagesAreCharacters) ++m_state.characterCount;
      break;
    }
    case ETag::kObject: {
      const CVariant* source = FindAttribute(attributes, "src");
      m_builder.AddObject(source != nullptr ? MarkupCommand(*source) : CCommandValue());
      ++m_state.characterCount;
      break;
    }
    case ETag::kSound: {
      const CVariant* source = FindAttribute(attributes, "src");
      m_builder.AddSound(source != nullptr ? MarkupPath(*source, m_settings.baseFolder)
                                           : CFilePath());
      break;
    }
    // The number passed is the count before it goes up, so the first click wait after a Reset gets
    // 0 and the next gets 1, also across pieces that share the state.
    case ETag::kClickWait: m_builder.AddClickWait(m_state.clickWaitCount++); break;
  }
}

size_t CMarkupParse::ParseRubyGroup(size_t pos) {
  // Pushed first so that CloseMarkupTag at the end of either form pops exactly this tag, sends the
  // ruby end and leaves any enclosing tags open.
  m_state.tagStack.push_back(kMarkupTagRuby);
  // The base (or, without a slash, the ruby text): ordinary characters up to "/" or ")".
  std::vector<std::string> scanned;
  std::string rubyText;
  std::string character;
  for (;;) {
    if (pos >= m_markup.size()) Refuse(kLineRubyOpen);
    const char c = m_markup[pos];
    if (c == '/' || c == ')') break;
    // Tags, pauses and nested groups are not allowed inside the brackets; such a sign has to be
    // escaped with "&".
    if (c == '<' || c == ',' || c == '.' || c == '(') Refuse(kLineRubyBase);
    if (m_rules.refusesControlCharacters && (c == '\r' || c == '\n' || c == '\t'))
      Refuse(kLineControlCharacter);
    const size_t from = pos;
    pos = ReadCharacter(c == '&' ? pos + 1 : pos, character);
    scanned.push_back(character);
    // Keeps the raw bytes, ampersands included, while scanned holds the unescaped characters.
    // Which of the two is used depends on whether "/" or ")" ends the scan.
    rubyText.append(m_markup, from, pos - from);
  }
  // Catches both "()" and "(/ruby)".
  if (scanned.empty()) Refuse(kLineRubyEmpty);
  if (m_markup[pos] == ')') {
    // Without a slash the brackets hold the ruby text, and its base is the kanji already added
    // just before them. Those were counted when they were added, so characterCount does not change
    // here.
    const int base = m_builder.CountTrailingKanji();
    if (base == 0) Refuse(kLineRubyKanji);
    m_builder.InsertRuby(base, rubyText);
    CloseMarkupTag(kMarkupTagRuby, m_state, m_builder);
    return pos + 1;
  }
  // "(base/ruby)": the ruby text runs to ")" or to the end of the markup.
  const size_t textStart = ++pos;
  while (pos < m_markup.size() && m_markup[pos] != ')') {
    const char c = m_markup[pos];
    if (c == '<' || c == ',' || c == '.' || c == '(' || c == '/') Refuse(kLineRubyText);
    pos = ReadCharacter(c == '&' ? pos + 1 : pos, character);
  }
  if (pos == textStart) Refuse(kLineRubyEmpty);
  // The ruby is opened before its base characters are added, the same order the RUBY tag gives.
  // For "(ab/cd)" at the start of the markup the text begins at 4 and ends at 6; the builder gets
  // the ruby "cd", then "a" and "b", then the ruby end, and Run goes on at 7.
  m_builder.AddRuby(m_markup.substr(textStart, pos - textStart));
  for (const std::string& base : scanned) AddCharacter(base);
  CloseMarkupTag(kMarkupTagRuby, m_state, m_builder);
  // Without a closing bracket pos is already at the end of the markup and must not move past it.
  return pos < m_markup.size() ? pos + 1 : pos;
}

}  // namespace

// Any dialect other than kText gets the dynamic text rules. Both sets are constants, so the
// reference a parse keeps stays valid.
const CMarkupDialectRules& MarkupRules(EMarkupDialect dialect) {
  return dialect == EMarkupDialect::kText ? kTextRules : kDynamicTextRules;
}

// Tags still open are dropped without telling a builder; to have their ends sent, close them first
// with CloseMarkupTag.
void CMarkupState::Reset(const CTextStyle& base) {
  current = base;
  styleStack.clear();
  tagStack.clear();
  characterCount = 0;
  clickWaitCount = 0;
}

void ParseMarkupText(const std::string& markup, EMarkupDialect dialect,
                     const CMarkupSettings& settings, CMarkupState& state, CMarkupBuilder& builder,
                     bool closeAll) {
  CMarkupParse(markup, dialect, settings, state, builder).Run();
  // Works because no tag is pushed with this code: the loop then finds no match and runs until the
  // stack is empty. Without closeAll, open tags stay in the state for the next piece.
  if (closeAll) CloseMarkupTag(kMarkupCloseAll, state, builder);
}

// Tags opened inside the one being closed are closed with it. In "<B><I>x</B>" the closing tag
// first pops italic, which restores bold alone, then bold, which restores the plain style, and the
// builder gets a style each time. If the code is not on the stack, every open tag is closed; if
// the stack is empty, nothing happens.
void CloseMarkupTag(int code, CMarkupState& state, CMarkupBuilder& builder) {
  while (!state.tagStack.empty()) {
    const int popped = state.tagStack.back();
    state.tagStack.pop_back();
    if (popped == kMarkupTagRuby) {
      builder.AddRubyEnd();
    } else if (!state.styleStack.empty()) {
      state.current = state.styleStack.back();
      state.styleStack.pop_back();
      builder.AddStyle(state.current);
    }
    if (popped == code) return;
  }
}

int ReadMarkupTag(const std::string& text, EMarkupDialect dialect, std::string& name,
                  std::map<std::string, CVariant>& attributes) {
  const bool skipQuotes = MarkupRules(dialect).skipQuotes;
  CTokenizer tokens(text, false);
  COperatorTable operators;
  tokens.SetOperatorTable(operators);
  std::string token;
  const int first = tokens.NextToken(token);
  if (first == kTokenIdentifier) {
    name = token;
  } else if (first == kTokenOperator && token == "/" &&
             tokens.ReadIdentifier(token) == kTokenSuccess) {
    // The slash becomes part of the name, so closing tags are ordinary rows of kTags.
    name = "/" + token;
  } else {
    Refuse(kLineTagName);
  }
  for (;;) {
    // ">" is looked for in the raw text, so that an operator it begins (">=") cannot hide it.
    size_t pos = SkipMarkupBlanks(text, static_cast<size_t>(tokens.GetPosition().offset));
    // One quote mark per round is passed over, together with the blanks after it, when it stands
    // where a name or ">" is expected.
    if (skipQuotes && pos < text.size() && (text[pos] == '\'' || text[pos] == '"')) {
      pos = SkipMarkupBlanks(text, pos + 1);
    }
    if (pos >= text.size()) Refuse(kLineTagEnd);
    if (text[pos] == '>') return static_cast<int>(pos + 1);
    // The scan above moved past blanks, and perhaps a quote mark, on its own, so the tokenizer is
    // set to the same place before it reads the name.
    tokens.SetPosition(CTokenPosition{static_cast<int32_t>(pos), tokens.GetPosition().line});
    std::string attribute;
    if (tokens.ReadIdentifier(attribute) != kTokenSuccess) Refuse(kLineAttributeName);
    if (tokens.ExpectSymbol("=") != kTokenSuccess) Refuse(kLineEquals);
    CVariant value;
    ParseTypedLiteral(tokens, value, true, false);
    // An attribute written twice keeps its last value. The map also sorts the names, which sets
    // the order in which style attributes are applied.
    attributes[attribute] = std::move(value);
  }
}

const std::string& MarkupString(const CVariant& value) {
  if (value.GetKind() != kKindString) Refuse(kLineValueKind);
  return value.GetString();
}

CFilePath MarkupPath(const CVariant& value, const std::string& baseFolder) {
  const std::string& path = MarkupString(value);
  // With no base folder the path is used as written.
  return CFilePath(baseFolder.empty() ? path : ResolvePath(baseFolder, path));
}

uint32_t MarkupColor(const CVariant& value) {
  if (value.GetKind() != kKindColor) Refuse(kLineValueKind);
  return value.GetColor();
}

int MarkupInt(const CVariant& value) {
  if (value.GetKind() != kKindInt) Refuse(kLineValueKind);
  return value.GetInt();
}

bool MarkupBool(const CVariant& value) {
  if (value.GetKind() != kKindBool) Refuse(kLineValueKind);
  return value.GetBool();
}

int MarkupSize(const CVariant& value, int reference) {
  int size = 0;
  if (value.GetKind() == kKindInt) {
    size = value.GetInt();
  } else if (value.GetKind() == kKindPercent) {
    // A negative percentage is tested before rounding, which could hide it: -1% of 16 is -0.16,
    // which rounds to 0 and would pass the check below.
    if (value.GetPercent() < 0.0) Refuse(kLineNegative);
    // 150% of a reference of 16 gives 24. A plain integer is taken as it is and does not use the
    // reference.
    size = RoundToInt(value.GetPercent() * reference / 100.0);
  } else {
    Refuse(kLineValueKind);
  }
  if (size < 0) Refuse(kLineNegative);
  return size;
}

const CCommandValue& MarkupCommand(const CVariant& value) {
  if (value.GetKind() != kKindCommand) Refuse(kLineValueKind);
  return *value.GetCommand();
}
