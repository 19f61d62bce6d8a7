/*
 * Reads a font list into one map, shared by the whole program, from alias to font entry, and
 * answers queries from it. LoadFontDefinitions empties the map, parses entries until the tokens
 * run out and sets the loaded flag last. Until then IsRegisteredFont accepts any alias, while the
 * other queries go by the map alone. GetFontEntry returns a pointer into the map, which is valid
 * only until the next load or clear.
 */
#include "text/fonts/font_registry.h"

#include <map>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_reader.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"

namespace {

// Source-file id and lines of this file's reports.
constexpr int kFontRegistryFileId = 20802;
constexpr int kLineFontListOpen = 60;
constexpr int kLineFontListFailed = 71;
constexpr int kLineAlias = 84;
constexpr int kLineDuplicate = 86;
constexpr int kLineFirstComma = 88;
constexpr int kLineKind = 90;
constexpr int kLineSecondComma = 92;
constexpr int kLineFontValue = 94;
constexpr int kLineUnknownKind = 102;

struct CFontRegistry {
  std::map<std::string, CFontEntry> entries;
  bool loaded = false;
};

CFontRegistry& Registry() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static CFontRegistry registry;
  return registry;
}

// The map lookup under the public queries.
const CFontEntry* FindFontEntry(const std::string& alias) {
  const auto& entries = Registry().entries;
  const auto found = entries.find(alias);
  return found != entries.end() ? &found->second : nullptr;
}

// Reads one entry: three strings separated by commas.
void ParseEntry(CTokenizer& tokens, std::map<std::string, CFontEntry>& entries) {
  std::string alias;
  std::string kind;
  std::string value;
  if (tokens.ReadString(alias) != kTokenSuccess)
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineAlias);
  // A repeated alias has to be caught here, since emplace below would silently keep the first
  // entry.
  if (entries.count(alias) != 0) RaiseScriptSyntaxError(kFontRegistryFileId, kLineDuplicate);
  if (tokens.ExpectSymbol(",") != kTokenSuccess)
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineFirstComma);
  if (tokens.ReadString(kind) != kTokenSuccess)
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineKind);
  if (tokens.ExpectSymbol(",") != kTokenSuccess)
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineSecondComma);
  if (tokens.ReadString(value) != kTokenSuccess)
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineFontValue);
  CFontEntry entry;
  // The entry "Body", "System", "Serif" gets the face Serif and leaves custom at its default; with
  // "Custom" the third string is a file path instead.
  if (kind == "System") {
    entry.face = value;
  } else if (kind == "Custom") {
    entry.custom = true;
    entry.file = CFilePath(value);
  } else {
    RaiseScriptSyntaxError(kFontRegistryFileId, kLineUnknownKind);
  }
  entries.emplace(alias, std::move(entry));
}

}  // namespace

void LoadFontDefinitions(const CFilePath& file) {
  // Emptied before the file is opened, so after a failed open no old fonts remain and the loaded
  // flag is false.
  ClearFontRegistry();
  CFileReader reader;
  const int opened = reader.Open(file, false);
  if (opened != 0) {
    ReportLoadError(kFontRegistryFileId, kLineFontListOpen, static_cast<unsigned>(opened));
    return;
  }
  CFontRegistry& registry = Registry();
  // Entries go straight into the registry, so those read before a fault are already in the map
  // when the catch below reports it under a single line.
  try {
    CTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
    COperatorTable operators;
    tokens.SetOperatorTable(operators);
    while (!tokens.IsAtEnd()) ParseEntry(tokens, registry.entries);
  } catch (const CException&) {
    RaiseScriptError(kFontRegistryFileId, kLineFontListFailed, std::string());
  }
  registry.loaded = true;
}

void ClearFontRegistry() {
  Registry().entries.clear();
  Registry().loaded = false;
}

bool IsRegisteredFont(const std::string& alias) {
  return !Registry().loaded || FindFontEntry(alias) != nullptr;
}

bool IsCustomFont(const std::string& alias) {
  const CFontEntry* entry = FindFontEntry(alias);
  // An unlisted alias counts as not custom, even when IsRegisteredFont accepts it because no list
  // is loaded.
  return entry != nullptr && entry->custom;
}

const CFontEntry* GetFontEntry(const std::string& alias) { return FindFontEntry(alias); }
