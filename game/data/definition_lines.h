#pragma once
// The reading of the game's definition files of comma-separated lines ("System/Voice.def",
// "System/Save.def", ...): the whole file from its folder's pack archive, then each line that is
// neither blank nor begins with "#" as a fixed number of fields separated by ",". A field is one
// token: a quoted string gives its text without the quotes, any other token its text. Tokens
// after the last field are ignored.

#include <functional>
#include <span>
#include <string>
#include <vector>

class CFilePath;

// Where each failure is reported: the source-file id, the line of the load error, and the lines
// of the "Internal Error" for each missing item in order (field, comma, field, ..., field: 2n - 1
// lines for n fields).
struct CDefinitionReport {
  int fileId;
  int loadErrorLine;
  std::span<const int> itemLines;
};

// Reads the file and calls line with the fields of each line, in file order. A file that cannot
// be read is RaiseLoadError; a missing field or comma the "Internal Error" of its item.
void ReadDefinitionLines(const CFilePath& path, const CDefinitionReport& report,
                         const std::function<void(const std::vector<std::string>&)>& line);
