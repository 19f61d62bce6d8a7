/*
 * Holds two program-wide maps, one from shape name to id and one from shape id to padding, and
 * turns a few script words into numbers. The name map fills itself when first asked, while the
 * padding map has what the last load put there. Loading opens the definition file, splits it into
 * tokens and parses it record by record; the name patterns of a record are spread over the known
 * shape names at that moment, so later lookups need only the id. The parse therefore depends on
 * the name map.
 */
#include "text/balloon/balloon_tables.h"

#include <vector>

#include "foundation/error_dialogs.h"
#include "foundation/exception.h"
#include "foundation/file_path.h"
#include "foundation/file_reader.h"
#include "foundation/sjis_string.h"
#include "foundation/wildcard.h"
#include "script/values/named_value.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"
#include "script/values/tokenizer.h"
#include "script/values/typed_literal.h"
#include "script/values/variant.h"
#include "text/fonts/text_services.h"

namespace {

// The file id and the line values below only label error reports. They are fixed numbers and do
// not follow the position of the calls in the source.
constexpr int kBalloonTablesFileId = 20816;
constexpr int kLineOpen = 40;
constexpr int kLineFileFailed = 52;
constexpr int kLinePatterns = 70;
constexpr int kLineComma = 76;
constexpr int kLineValue = 80;

// The shape names by id: entry i is the name of id i + 1.
constexpr const char* kShapeNames[CBalloonShapeTable::kShapeCount] = {
    "None",
    "Ellipse",
    "Dumpling",
    "Clay",
    "Potato",
    "Ball",
    "Cocoon",
    "Bale",
    "Rectangle",
    "Pentagon",
    "Octagon",
    "Polygon",
    "AngleRect",
    "Emerald",
    "Ice",
    "PolyRect",
    "RoundRect",
    "StrainRect",
    "FlickerEllipse",
    "FlickerRect",
    "TearEllipse",
    "TearRect",
    "RippleEllipse",
    "RippleRect",
    "Pool",
    "Cloud",
    "Rock",
    "Lump",
    "LackEllipse",
    "LackRect",
    "NumbEllipse",
    "NumbRect",
    "WormEllipse",
    "WormRect",
    "NoiseEllipse",
    "HNoiseEllipse",
    "VNoiseEllipse",
    "HNoiseRect",
    "VNoiseRect",
    "ShockEllipse",
    "HShockEllipse",
    "VShockEllipse",
    "HShockRect",
    "VShockRect",
    "ExactNoiseEllipse",
    "ExactNoiseRect",
    "ExactShockEllipse",
    "ExactShockRect",
    "Explode",
    "Strike",
    "Star",
    "FatStar",
    "Punch",
    "SplashEllipse",
    "DropEllipse",
    "DropDumpling",
    "DropPotato",
    "DropClay",
    "ThinkEllipse",
    "ThinkDumpling",
    "ThinkPotato",
    "ThinkClay",
    "ThinkCloud",
    "BlockEllipse",
    "BlockRect",
    "StepEllipse",
    "StepRect",
    "JaggedCircle",
    "JaggedRect",
    "Wart",
    "PrickleEllipse",
    "PlosiveEllipse",
    "PlosiveRect",
    "SpineEllipse",
    "SpineRect",
    "SawEllipse",
    "SawRect",
    "FlowerEllipse",
    "FlowerRect",
    "HollyEllipse",
    "HollyRect",
    "RimEllipse",
    "RimRect",
    "DoubleEllipse",
    "DoubleRect",
    "PopUrchin",
    "HuskyUrchin",
    "PeakedUrchin",
    "Gas",
    "Urchin",
    "Burst",
    "Mist",
};

// In both lists "None" is a real choice with its own number, distinct from the 0 that stands for
// an unknown word.
constexpr CNamedValue kRimStyleWords[] = {{"None", 1}, {"Vivide", 2}, {"Fade", 3}, {"Shadow", 4}};
constexpr CNamedValue kTextEnterWords[] = {{"Before", 1}, {"After", 2}, {"None", 3}};

// A static inside the function is built at the first call, so the map can be used during the
// start-up of other files regardless of their order.
std::map<std::string, int>& ShapeEntries() {
  static std::map<std::string, int> entries;
  return entries;
}

std::map<int, CBalloonPadding>& PaddingEntries() {
  static std::map<int, CBalloonPadding> entries;
  return entries;
}

// One integer value of a padding record, after its comma.
int ReadPaddingValue(CTokenSource& tokens) {
  // The comma comes before each value, the first included, so a record reads like "Drop*",4,4,2,2.
  // An end of file inside a record fails here.
  if (tokens.ExpectSymbol(",") != kTokenSuccess)
    RaiseScriptSyntaxError(kBalloonTablesFileId, kLineComma);
  CVariant value;
  ParseTypedLiteral(tokens, value, false, false);
  if (!value.GetType().IsKind(kKindInt)) RaiseScriptSyntaxError(kBalloonTablesFileId, kLineValue);
  return value.GetInt();
}

}  // namespace

void CBalloonShapeTable::EnsureFilled() {
  std::map<std::string, int>& entries = ShapeEntries();
  if (!entries.empty()) return;
  // Ids start at 1, which leaves 0 free to mean an unknown name.
  for (int id = 1; id <= kShapeCount; ++id) entries.emplace(kShapeNames[id - 1], id);
}

// The match is exact: "Ball" gives 6 and "ball" gives 0.
int CBalloonShapeTable::FindId(const std::string& name) {
  EnsureFilled();
  const auto found = ShapeEntries().find(name);
  return found == ShapeEntries().end() ? 0 : found->second;
}

const std::map<std::string, int>& CBalloonShapeTable::GetEntries() {
  EnsureFilled();
  return ShapeEntries();
}

std::string CBalloonShapeTable::FindName(int id) {
  // The map is ordered by name, so finding an id means walking through it.
  for (const auto& [name, entryId] : GetEntries()) {
    if (entryId == id) return name;
  }
  return "";
}

void CBalloonPaddingTable::Load(const CFilePath& path) {
  // Clearing before the open means a new load replaces the old paddings rather than adding to
  // them, even when the open fails.
  Clear();
  CFileReader reader;
  const int opened = reader.Open(path, false);
  if (opened != 0) {
    ReportLoadError(kBalloonTablesFileId, kLineOpen, static_cast<unsigned>(opened));
    return;
  }
  try {
    CTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
    COperatorTable operators;
    tokens.SetOperatorTable(operators);
    CBalloonShapeTable::EnsureFilled();
    Parse(tokens);
  } catch (const CException&) {
    // A CException from the parse is answered with a second script error under its own line value.
    // Records read before the bad one have already been entered.
    RaiseScriptError(kBalloonTablesFileId, kLineFileFailed, std::string());
  }
}

void CBalloonPaddingTable::Parse(CTokenSource& tokens) {
  std::map<int, CBalloonPadding>& entries = PaddingEntries();
  for (;;) {
    std::string list;
    const int read = tokens.NextToken(list);
    // The end of the tokens is accepted only here, between two records.
    if (read == kTokenEnd) return;
    if (read != kTokenString) RaiseScriptSyntaxError(kBalloonTablesFileId, kLinePatterns);
    std::vector<std::string> patterns;
    SplitString(',', list, patterns);
    // The file gives left, right, top, bottom.
    CBalloonPadding padding;
    // Four separate statements fix the reading order. The fields of the structure stand as left,
    // top, right, bottom, so filling it in one list would swap the middle two.
    padding.left = ReadPaddingValue(tokens);
    padding.right = ReadPaddingValue(tokens);
    padding.top = ReadPaddingValue(tokens);
    padding.bottom = ReadPaddingValue(tokens);
    for (const auto& [name, id] : CBalloonShapeTable::GetEntries()) {
      for (const std::string& pattern : patterns) {
        // Assignment lets a later record replace an earlier one. "Drop*" sets ids 55 to 58, and a
        // pattern that matches no name has no effect.
        if (MatchWildcard(pattern, name)) entries[id] = padding;
      }
    }
  }
}

void CBalloonPaddingTable::Clear() { PaddingEntries().clear(); }

// An empty result means that no record named the shape, which a caller can tell from a record with
// four zeros.
std::optional<CBalloonPadding> CBalloonPaddingTable::Find(int shapeId) {
  const auto found = PaddingEntries().find(shapeId);
  if (found == PaddingEntries().end()) return std::nullopt;
  return found->second;
}

int CBalloonPaddingTable::GetEntryCount() { return static_cast<int>(PaddingEntries().size()); }

void LoadBalloonAndTextDefinitions() {
  CBalloonPaddingTable::Load(CFilePath("System\\BalloonPadding.def"));
  LoadTextDefinitions();
}

int ParseBalloonRimStyle(const std::string& word) {
  return FindNamedWord(kRimStyleWords, word).value_or(0);
}

int ParseBalloonTextEnter(const std::string& word) {
  return FindNamedWord(kTextEnterWords, word).value_or(0);
}
