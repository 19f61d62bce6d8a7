/*
 * Reads the named text styles from a definition file into one shared table and copies their named
 * fields onto other styles. Load empties the table, opens the file, records its folder and hands
 * each "style" definition to ParseStyle, which checks a key against kStyleKeys and stores the
 * value through SetField. SetField also marks the field as specified, and ApplyTo later copies
 * only the marked fields. The folder has to be known before parsing, because sound paths resolve
 * against it. The font registry has to be filled first too, because a face that is not registered
 * is refused.
 */
#include "text/fonts/text_style.h"

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "script/values/named_value.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"
#include "text/fonts/font_registry.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kTextStyleFileId = 20801;
constexpr int kLineUnknownStyleEffect = 62;
constexpr int kLineStyleFileOpen = 120;
constexpr int kLineStyleFileFailed = 131;
constexpr int kLineNotStyle = 150;
constexpr int kLineName = 152;
constexpr int kLineDuplicateStyle = 154;
constexpr int kLineBaseName = 158;
constexpr int kLineNoBase = 160;
constexpr int kLineOpenBrace = 164;
constexpr int kLineKey = 170;
constexpr int kLineKeyEquals = 172;
constexpr int kLineUnknownKey = 175;
constexpr int kLineKeyValueKind = 177;
constexpr int kLineUnknownFaceName = 181;
constexpr int kLineSeparator = 186;

constexpr CNamedValue kEffectNames[] = {
    {"Normal", 1},  {"Spit", 2},    {"Bang", 3},    {"Jump", 4},      {"Fade", 5},
    {"Shutter", 6}, {"Flicker", 7}, {"Stretch", 8}, {"OffCenter", 9}, {"Rise", 10},
    {"Wave", 11},   {"Spring", 12}, {"Splash", 13},
};

// The keys of a definition: the field each sets and the kind of value it takes.
struct CStyleKey {
  const char* name;
  CTextStyleEntry::Field field;
  int kind;
};
// The value's kind has to match the row exactly, so "size" takes a plain integer here, while the
// markup attribute of that name also takes a percentage. A new field needs its Field code, a row
// here and a case in both CopyField and SetField.
constexpr CStyleKey kStyleKeys[] = {
    {"color", CTextStyleEntry::kColor, kKindColor},
    {"shadow", CTextStyleEntry::kShadow, kKindColor},
    {"rim", CTextStyleEntry::kRim, kKindColor},
    {"size", CTextStyleEntry::kSize, kKindInt},
    {"bold", CTextStyleEntry::kBold, kKindBool},
    {"italic", CTextStyleEntry::kItalic, kKindBool},
    {"strike", CTextStyleEntry::kStrike, kKindBool},
    {"under", CTextStyleEntry::kUnder, kKindBool},
    {"face", CTextStyleEntry::kFace, kKindString},
    {"effect", CTextStyleEntry::kEffect, kKindString},
    {"speed", CTextStyleEntry::kSpeed, kKindInt},
    {"interval", CTextStyleEntry::kInterval, kKindInt},
    {"sound", CTextStyleEntry::kSound, kKindString},
};

// The product is cut, not rounded: 75 at a scale of 1.5 is 112.5 and gives 112. The result has to
// fit uint32_t, as converting a double outside that range is undefined in C++.
uint32_t ScaleTime(uint32_t value, double timeScale) {
  return static_cast<uint32_t>(static_cast<double>(value) * timeScale);
}

// Copies one field from source to target, the times scaled.
void CopyField(CTextStyleEntry::Field field, const CTextStyle& source, CTextStyle& target,
               double timeScale) {
  // The switch has no default, and kFieldCount gets an empty case, so a compiler that warns about
  // unhandled enumerators can point at a field that was added but not copied.
  switch (field) {
    case CTextStyleEntry::kSize: target.size = source.size; break;
    case CTextStyleEntry::kColor: target.color = source.color; break;
    case CTextStyleEntry::kShadow: target.shadow = source.shadow; break;
    case CTextStyleEntry::kRim: target.rim = source.rim; break;
    case CTextStyleEntry::kFace: target.face = source.face; break;
    case CTextStyleEntry::kBold: target.bold = source.bold; break;
    case CTextStyleEntry::kItalic: target.italic = source.italic; break;
    case CTextStyleEntry::kStrike: target.strike = source.strike; break;
    case CTextStyleEntry::kUnder: target.under = source.under; break;
    case CTextStyleEntry::kEffect: target.effect = source.effect; break;
    case CTextStyleEntry::kInterval: target.interval = ScaleTime(source.interval, timeScale); break;
    case CTextStyleEntry::kSpeed: target.speed = ScaleTime(source.speed, timeScale); break;
    case CTextStyleEntry::kSound: target.sound = source.sound; break;
    case CTextStyleEntry::kFieldCount: break;
  }
}

// Stores a definition's value in the entry's field.
void SetField(CTextStyleEntry& entry, CTextStyleEntry::Field field, const CVariant& value) {
  switch (field) {
    case CTextStyleEntry::kSize: entry.size = value.GetInt(); break;
    case CTextStyleEntry::kColor: entry.color = value.GetColor(); break;
    case CTextStyleEntry::kShadow: entry.shadow = value.GetColor(); break;
    case CTextStyleEntry::kRim: entry.rim = value.GetColor(); break;
    case CTextStyleEntry::kFace:
      // The check comes before the assignment, so an entry never takes a face from the file that
      // the registry does not know.
      if (!IsRegisteredFont(value.GetString()))
        RaiseScriptSyntaxError(kTextStyleFileId, kLineUnknownFaceName);
      entry.face = value.GetString();
      break;
    case CTextStyleEntry::kBold: entry.bold = value.GetBool(); break;
    case CTextStyleEntry::kItalic: entry.italic = value.GetBool(); break;
    case CTextStyleEntry::kStrike: entry.strike = value.GetBool(); break;
    case CTextStyleEntry::kUnder: entry.under = value.GetBool(); break;
    // An effect is stored as its number, so a wrong name is refused while the file loads and not
    // when the style is used.
    case CTextStyleEntry::kEffect: entry.effect = TextEffectFromName(value.GetString()); break;
    case CTextStyleEntry::kInterval: entry.interval = static_cast<uint32_t>(value.GetInt()); break;
    case CTextStyleEntry::kSpeed: entry.speed = static_cast<uint32_t>(value.GetInt()); break;
    case CTextStyleEntry::kSound:
      // The path is resolved once, here, against the folder Load has just recorded; the entry
      // holds the finished path and does not depend on the folder afterwards.
      entry.sound = CFilePath(ResolvePath(CTextStyleTable::GetFolder(), value.GetString()));
      break;
    case CTextStyleEntry::kFieldCount: break;
  }
  // Set even when the value equals the default. A definition that names size 16 therefore still
  // forces 16 onto a target of another size, whereas one that leaves size out does not touch it.
  entry.specified[field] = true;
}

}  // namespace

// The braces fill size, colour, shadow, rim and face in the order CFontStyle declares them, so
// reordering those members would shift the values. The emphasis flags are left out and stay false;
// the zero shadow and rim have alpha 0 and are therefore off.
const CFontStyle kHistoryDimStyle{18, 0xFFAAAAAAu, 0, 0, "G"};
const CFontStyle kHistoryHeadingStyle{22, 0xFFFFFFFFu, 0, 0, "G"};
const CFontStyle kHistoryTextStyle{18, 0xFFFFFFFFu, 0, 0, "G"};

std::string CTextStyleTable::s_folder;
// Adding a style does not move the others, so the reference ParseStyle fills and the pointers Find
// returns stay good while the table grows.
std::map<std::string, std::unique_ptr<CTextStyleEntry>> CTextStyleTable::s_entries;

void CTextStyleEntry::ApplyTo(CTextStyle& target, double timeScale) const {
  // The loop index serves both as the position in the flags and as the Field code. With only
  // colour and a speed of 200 named, a timeScale of 0.5 changes the target's colour, sets its
  // speed to 100 and leaves the rest alone.
  for (int field = 0; field < kFieldCount; ++field) {
    if (specified[field]) CopyField(static_cast<Field>(field), *this, target, timeScale);
  }
}

// Markup uses this for its effect names too, so an unknown effect in a piece of markup is reported
// with this file's id and line, not with those of the markup parser.
int TextEffectFromName(const std::string& name) {
  return ParseNamedWord(kEffectNames, name, kTextStyleFileId, kLineUnknownStyleEffect);
}

bool CTextStyleTable::Contains(const std::string& name) { return s_entries.count(name) != 0; }

const CTextStyleEntry* CTextStyleTable::Find(const std::string& name) {
  const auto found = s_entries.find(name);
  return found != s_entries.end() ? found->second.get() : nullptr;
}

const std::string& CTextStyleTable::GetFolder() { return s_folder; }

// Only the entries go; s_folder keeps its value until the next Load that manages to open its file.
void CTextStyleTable::Clear() { s_entries.clear(); }

namespace {

// Reads one definition after its keyword "style".
void ParseStyle(CTokenizer& tokens,
                std::map<std::string, std::unique_ptr<CTextStyleEntry>>& entries) {
  std::string name;
  if (tokens.ReadIdentifier(name) != kTokenSuccess)
    RaiseScriptSyntaxError(kTextStyleFileId, kLineName);
  // Tested before the insertion, because emplace on a name already present would hand back the
  // existing entry and this definition would then overwrite it.
  if (entries.count(name) != 0) RaiseScriptInternalError(kTextStyleFileId, kLineDuplicateStyle);
  // The entry goes into the table before its base is looked up, which is why a style can find
  // itself as its own base.
  CTextStyleEntry& entry =
      *entries.emplace(name, std::make_unique<CTextStyleEntry>()).first->second;
  // The base is optional: without a colon the parse goes straight on to the opening brace.
  if (tokens.ExpectSymbol(":") == kTokenSuccess) {
    std::string baseName;
    if (tokens.ReadIdentifier(baseName) != kTokenSuccess)
      RaiseScriptSyntaxError(kTextStyleFileId, kLineBaseName);
    // The base has to stand earlier in the file. Its copy takes the specified flags along with the
    // values, so a style based on one that names size 24 applies that size as well, unless its own
    // body names another.
    const auto base = entries.find(baseName);
    if (base == entries.end()) RaiseScriptSyntaxError(kTextStyleFileId, kLineNoBase);
    // A style based on itself takes the defaults it was made with.
    if (base->second.get() != &entry) entry = *base->second;
  }
  if (tokens.ExpectSymbol("{") != kTokenSuccess)
    RaiseScriptSyntaxError(kTextStyleFileId, kLineOpenBrace);
  // An empty body is accepted, which makes a style that adds nothing to its base. After a comma a
  // key has to follow, so a body ending in ",}" is refused at the key check.
  if (tokens.ExpectSymbol("}") == kTokenSuccess) return;
  for (;;) {
    std::string key;
    if (tokens.ReadIdentifier(key) != kTokenSuccess)
      RaiseScriptSyntaxError(kTextStyleFileId, kLineKey);
    if (tokens.ExpectSymbol("=") != kTokenSuccess)
      RaiseScriptSyntaxError(kTextStyleFileId, kLineKeyEquals);
    CVariant value;
    ParseTypedLiteral(tokens, value, false, false);
    const CStyleKey* found = nullptr;
    for (const CStyleKey& candidate : kStyleKeys) {
      if (key == candidate.name) found = &candidate;
    }
    if (found == nullptr) RaiseScriptSyntaxError(kTextStyleFileId, kLineUnknownKey);
    if (value.GetKind() != found->kind) RaiseScriptSyntaxError(kTextStyleFileId, kLineKeyValueKind);
    SetField(entry, found->field, value);
    std::string separator;
    // Either sign ends a value: a comma leads to the next key, a closing brace ends the
    // definition. If a key is repeated, the later value replaces the earlier one.
    if (tokens.NextToken(separator) != kTokenOperator || (separator != "}" && separator != ","))
      RaiseScriptSyntaxError(kTextStyleFileId, kLineSeparator);
    if (separator == "}") return;
  }
}

}  // namespace

void CTextStyleTable::Load(const CFilePath& file) {
  Clear();
  CFileReader reader;
  // Zero means the file is open. Any other code is only reported, and the table stays empty from
  // the Clear above.
  const int opened = reader.Open(file, false);
  if (opened != 0) {
    ReportLoadError(kTextStyleFileId, kLineStyleFileOpen, static_cast<unsigned>(opened));
    return;
  }
  // The folder as the file was named ("System\\"), empty for a file named without one.
  std::string name = file.GetRawName();
  // Slashes are unified first so that the directory is split off the same way for both spellings:
  // "System/TextStyle.def" becomes "System\TextStyle.def", its directory part "System", and the
  // folder "System\".
  ToBackslashes(name);
  const std::string folder = GetDirectoryPart(name);
  s_folder = folder == name ? std::string() : folder + "\\";
  try {
    CTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
    COperatorTable operators;
    tokens.SetOperatorTable(operators);
    for (;;) {
      std::string word;
      const int read = tokens.NextToken(word);
      // The end of the text is accepted only here, between definitions; inside one, the checks in
      // ParseStyle refuse it.
      if (read == kTokenEnd) break;
      if (read != kTokenIdentifier || word != "style")
        RaiseScriptSyntaxError(kTextStyleFileId, kLineNotStyle);
      ParseStyle(tokens, s_entries);
    }
  } catch (const CException&) {
    // Any CException thrown while the text is tokenised or parsed arrives here, after the failed
    // check has raised its own error, and is followed by one for the file as a whole.
    RaiseScriptError(kTextStyleFileId, kLineStyleFileFailed, std::string());
  }
}
