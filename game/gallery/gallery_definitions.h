#pragma once
// The gallery's three definition files, "System/GalleryCG.def", "System/GalleryMusic.def" and
// "System/GalleryScene.def": one entry a line, three comma-separated fields each (a field is one
// token, quoted when it holds blanks, commas or operators): an unlock condition, then two fields
// of the mode. Blank lines and lines that begin with "#" are skipped, and so is the rest of a
// line after its third field. The condition is a script expression of type bool, compiled and
// evaluated in the gallery's script scope, so it reads the share variables and calls the
// script's functions.
//
// Every fault in a file is fatal: a file that cannot be opened is the load error; a missing
// field or comma is an internal error at one line per field and comma in field order; a
// condition that does not compile, is not of type bool or yields no value is a syntax error.
// Each file reports at its own source-file id and lines.

#include <functional>
#include <string>
#include <vector>

#include "foundation/file_path.h"

class CScriptScope;

// The source-file id and the lines a definition file's faults are reported at.
struct CGalleryDefinitionSite {
  int fileId;
  int lineOpen;
  // The first field's line; the comma after it, the second field, the second comma and the
  // third field follow one line each.
  int lineFirstField;
  int lineNoCompile;
  int lineNotBool;
  int lineNoValue;
};

inline constexpr CGalleryDefinitionSite kCGDefinitionSite{50039, 196, 217, 290, 292, 295};
inline constexpr CGalleryDefinitionSite kMusicDefinitionSite{50041, 238, 259, 278, 280, 283};
inline constexpr CGalleryDefinitionSite kSceneDefinitionSite{50042, 199, 220, 254, 256, 259};

// The three fields of an entry line, as read (a quoted field without its quotes).
struct CGalleryDefinitionLine {
  std::string condition;
  std::string second;
  std::string third;
};

// Reads the file (a plain file first, else the member of its folder's pack) and hands every
// entry line to onEntry, in file order; faults end the program as above.
void ReadGalleryDefinition(const CFilePath& file, const CGalleryDefinitionSite& site,
                           const std::function<void(const CGalleryDefinitionLine&)>& onEntry);

// The bool value of the condition text in the scope; the three faults are syntax errors of the
// file at the lines given.
bool EvaluateGalleryCondition(CScriptScope& scope, const std::string& text, int fileId,
                              int lineNoCompile, int lineNotBool, int lineNoValue);

// The items of a list separated by commas, blanks or tabs (Shift-JIS aware), empty ones left out.
std::vector<std::string> SplitGalleryList(const std::string& list);

// ---- The entries of each mode ----

struct CGalleryCGEntry {
  // The condition holds and at least one picture is included.
  bool unlocked = false;
  CFilePath thumbnail;
  // The names of the included pictures, in file order, joined with ",".
  std::string images;
};

struct CGalleryMusicEntry {
  bool unlocked = false;
  CFilePath titlePicture;
  CFilePath sound;
};

struct CGallerySceneEntry {
  bool unlocked = false;
  CFilePath thumbnail;
  // A scene-flow file (".ssc") or a scene script.
  CFilePath sceneFile;
};

// Each reader empties `entries`, reads the file's entries into it and returns how many are
// unlocked.
//
// The CG file's third field is its picture list: items as SplitGalleryList splits them, each a
// picture name, optionally preceded by a condition in braces ("{$Route2}cg03b"; the condition
// ends at the first closing brace). A picture behind a condition is included only when the
// condition holds. The picture conditions are evaluated from left to right before the entry's;
// their faults are syntax errors at lines 251 (does not compile, or no closing brace), 253 (not
// bool) and 257 (no value).
int ReadCGDefinition(const CFilePath& file, CScriptScope& scope,
                     std::vector<CGalleryCGEntry>& entries);
// Fields: condition, title picture, sound file.
int ReadMusicDefinition(const CFilePath& file, CScriptScope& scope,
                        std::vector<CGalleryMusicEntry>& entries);
// Fields: condition, thumbnail, scene file.
int ReadSceneDefinition(const CFilePath& file, CScriptScope& scope,
                        std::vector<CGallerySceneEntry>& entries);
