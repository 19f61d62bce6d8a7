/*
 * Turns a gallery definition file into a vector of entries, locked ones included, and counts the
 * unlocked ones. One line reader serves all three modes: it checks the fields and passes each line
 * to a lambda of the mode's reader, which evaluates the condition in the caller's script scope and
 * fills an entry. Unlock states are fixed at the moment of reading, so a later change of a script
 * variable shows only after a new read. The checks rely on the Raise functions not returning,
 * since nothing after them recovers.
 */
#include "game/gallery/gallery_definitions.h"

#include "decor/core/script_scope.h"
#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "script/values/eval_context.h"
#include "script/values/expression.h"
#include "script/values/line_tokenizer.h"
#include "script/values/script_errors.h"
#include "script/values/token_source.h"
#include "script/values/variant.h"

namespace {

// The picture conditions of the CG file.
constexpr int kLinePictureNoCompile = 251;
constexpr int kLinePictureNotBool = 253;
constexpr int kLinePictureNoValue = 257;

// Reads one field; a line end, the end of the text, an operator or an unreadable token is a
// missing field.
std::string ReadField(CLineTokenizer& tokens, int fileId, int line) {
  std::string text;
  const int read = tokens.NextToken(text);
  // The comparison depends on the order of the token kinds: whatever ranks below kTokenNumber
  // counts as no field.
  if (read < kTokenNumber || read == kTokenOperator) RaiseScriptInternalError(fileId, line);
  return text;
}

void ExpectComma(CLineTokenizer& tokens, int fileId, int line) {
  if (tokens.ExpectSymbol(",") != kTokenSuccess) RaiseScriptInternalError(fileId, line);
}

}  // namespace

void ReadGalleryDefinition(const CFilePath& file, const CGalleryDefinitionSite& site,
                           const std::function<void(const CGalleryDefinitionLine&)>& onEntry) {
  CFileReader reader;
  const int opened = reader.Open(file, true);
  if (opened != 0) RaiseLoadError(site.fileId, site.lineOpen, static_cast<unsigned>(opened));

  CLineTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), false);
  const int id = site.fileId;
  while (!tokens.IsAtEnd()) {
    if (!tokens.IsAtLineEnd() && !tokens.StartsWith("#")) {
      CGalleryDefinitionLine entry;
      entry.condition = ReadField(tokens, id, site.lineFirstField);
      ExpectComma(tokens, id, site.lineFirstField + 1);
      entry.second = ReadField(tokens, id, site.lineFirstField + 2);
      ExpectComma(tokens, id, site.lineFirstField + 3);
      entry.third = ReadField(tokens, id, site.lineFirstField + 4);
      // Runs before the next line is read, so a bad condition is reported ahead of a malformed
      // line further down.
      onEntry(entry);
    }
    // Needed for skipped lines too, or the loop would never get past them.
    tokens.NextLine();
  }
}

bool EvaluateGalleryCondition(CScriptScope& scope, const std::string& text, int fileId,
                              int lineNoCompile, int lineNotBool, int lineNoValue) {
  CEvalContext context(&scope, &scope);
  CExpression condition;
  context.CompileExpressionText(condition, text, 0);
  // A null root is the sign of a failed compile, so this comes before the result type is asked
  // for.
  if (condition.GetRoot() == nullptr) RaiseScriptSyntaxError(fileId, lineNoCompile, text);
  if (condition.GetResultType().IsNotKind(kKindBool))
    RaiseScriptSyntaxError(fileId, lineNotBool, text);
  const CVariant value = context.Evaluate(condition);
  // An expression typed bool can still yield no value when it runs, hence a check of its own.
  if (value.GetKind() == kKindUnknown) RaiseScriptSyntaxError(fileId, lineNoValue, text);
  return value.GetBool();
}

std::vector<std::string> SplitGalleryList(const std::string& list) {
  std::vector<std::string> items;
  std::string item;
  for (int pos = 0; pos < static_cast<int>(list.size());) {
    const int length = SjisCharLength(list, pos);
    const char c = list[static_cast<size_t>(pos)];
    if (length == 1 && (c == ',' || c == ' ' || c == '\t')) {
      if (!item.empty()) items.push_back(std::move(item));
      // A moved-from string has unspecified contents, so it is cleared before the next item is
      // gathered.
      item.clear();
    } else {
      item.append(list, static_cast<size_t>(pos), static_cast<size_t>(length));
    }
    pos += length;
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

int ReadCGDefinition(const CFilePath& file, CScriptScope& scope,
                     std::vector<CGalleryCGEntry>& entries) {
  entries.clear();
  int unlocked = 0;
  const CGalleryDefinitionSite& site = kCGDefinitionSite;
  ReadGalleryDefinition(file, site, [&](const CGalleryDefinitionLine& line) {
    CGalleryCGEntry entry;
    entry.thumbnail = CFilePath(line.second);
    for (const std::string& item : SplitGalleryList(line.third)) {
      std::string name = item;
      if (item[0] == '{') {
        // "}" is 0x7D, which can also be the second byte of a Shift-JIS character, so a plain byte
        // search could stop inside one.
        const int close = FindCharSjisFrom(item, 1, '}');
        // A condition without its closing brace cannot be read as one.
        if (close < 0) RaiseScriptSyntaxError(site.fileId, kLinePictureNoCompile, item);
        // In "{$Route2}cg03b" the brace closes at 8: seven characters from 1 give "$Route2", and
        // the name starts at 9.
        const std::string condition = item.substr(1, static_cast<size_t>(close) - 1);
        if (!EvaluateGalleryCondition(scope, condition, site.fileId, kLinePictureNoCompile,
                                      kLinePictureNotBool, kLinePictureNoValue)) {
          continue;
        }
        name = item.substr(static_cast<size_t>(close) + 1);
      }
      // The list is split before braces are looked at, so "{$Route2} cg03b" is two items: a
      // condition without a name, dropped here, and an unconditional picture.
      if (name.empty()) continue;
      if (!entry.images.empty()) entry.images += ',';
      entry.images += name;
    }
    // The condition stands first so that it is evaluated, and its faults reported, even when no
    // picture was included.
    entry.unlocked =
        EvaluateGalleryCondition(scope, line.condition, site.fileId, site.lineNoCompile,
                                 site.lineNotBool, site.lineNoValue) &&
        !entry.images.empty();
    if (entry.unlocked) ++unlocked;
    entries.push_back(std::move(entry));
  });
  return unlocked;
}

namespace {

// The music and scene files: the condition and two paths.
template <class Entry>
int ReadPathPairs(const CFilePath& file, const CGalleryDefinitionSite& site, CScriptScope& scope,
                  std::vector<Entry>& entries, CFilePath Entry::*first, CFilePath Entry::*second) {
  entries.clear();
  int unlocked = 0;
  ReadGalleryDefinition(file, site, [&](const CGalleryDefinitionLine& line) {
    Entry entry;
    entry.unlocked = EvaluateGalleryCondition(
        scope, line.condition, site.fileId, site.lineNoCompile, site.lineNotBool, site.lineNoValue);
    entry.*first = CFilePath(line.second);
    entry.*second = CFilePath(line.third);
    if (entry.unlocked) ++unlocked;
    // Locked entries are stored as well, which keeps an entry's index equal to its position among
    // the file's entry lines.
    entries.push_back(std::move(entry));
  });
  return unlocked;
}

}  // namespace

int ReadMusicDefinition(const CFilePath& file, CScriptScope& scope,
                        std::vector<CGalleryMusicEntry>& entries) {
  // Both members are file paths, so swapping them would still compile: the second field goes to
  // the first one named.
  return ReadPathPairs(file, kMusicDefinitionSite, scope, entries,
                       &CGalleryMusicEntry::titlePicture, &CGalleryMusicEntry::sound);
}

int ReadSceneDefinition(const CFilePath& file, CScriptScope& scope,
                        std::vector<CGallerySceneEntry>& entries) {
  return ReadPathPairs(file, kSceneDefinitionSite, scope, entries, &CGallerySceneEntry::thumbnail,
                       &CGallerySceneEntry::sceneFile);
}
