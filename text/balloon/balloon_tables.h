#pragma once
// The speech balloon's global tables: the shape names scripts may give ("shape"), the extra
// padding per shape read from "System/BalloonPadding.def", and the words of the rim styles and
// of the moment the balloon shows its text.

#include <map>
#include <optional>
#include <string>

class CFilePath;
class CTokenSource;

// Shape ids 1 .. 92 by their case-sensitive names.
class CBalloonShapeTable {
 public:
  static constexpr int kShapeCount = 92;

  // Fills the table on first use.
  static void EnsureFilled();
  // The id of the name, or 0 for a name the table does not hold.
  static int FindId(const std::string& name);
  // Every name with its id, in the order of the names' bytes.
  static const std::map<std::string, int>& GetEntries();
  // The name of an id, or "" for an id the table does not hold.
  static std::string FindName(int id);
};

// Extra room between a balloon's text and its edge, in pixels.
struct CBalloonPadding {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend constexpr bool operator==(const CBalloonPadding&, const CBalloonPadding&) = default;
};

// The padding per shape id, from the padding file.
class CBalloonPaddingTable {
 public:
  // Empties the table and reads the file (from its folder's pack archive): records of a quoted
  // list of name patterns ("*" for any run) and four integers left, right, top, bottom, the
  // later record winning. A file that cannot be read is the load warning and leaves the table
  // empty; a malformed one is the fatal "Sintax Error" and then "Script Error".
  static void Load(const CFilePath& path);
  // Reads the records up to the end of the tokens into the table.
  static void Parse(CTokenSource& tokens);
  static void Clear();
  // The entry of a shape id, if a record named it.
  static std::optional<CBalloonPadding> Find(int shapeId);
  static int GetEntryCount();
};

// The balloon's part of the text library's start-up: the padding file first, then the font and
// text style files.
void LoadBalloonAndTextDefinitions();

// Rim styles: "None" 1, "Vivide" 2, "Fade" 3, "Shadow" 4; 0 for any other word.
int ParseBalloonRimStyle(const std::string& word);
// When the text shows: "Before" 1 (with the enter motion), "After" 2 (when it ends), "None" 3
// (never); 0 for any other word.
int ParseBalloonTextEnter(const std::string& word);
