#pragma once
// The demo's scripts and definition files are kept in the repository as UTF-8 with LF line ends;
// the engine reads Shift-JIS (code page 932) with CR LF. This turns the first into the second
// and refuses, naming the file and line, any text that would not come back unchanged.

#include <stdexcept>
#include <string>

// A line that is not valid UTF-8 or holds a character Shift-JIS lacks; what() names the file
// and the line ("demo/General/Title/Title.txt:3: ...").
class CTextConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// utf8: the file's bytes; fileName: how errors name it. Every LF (or CR LF) becomes CR LF, every
// line Shift-JIS. Throws CTextConversionError for the first line that does not convert.
std::string ShiftJisTextFromUtf8(const std::string& utf8, const std::string& fileName);

// Converts the file at inputPath and writes the result to outputPath. Throws
// CTextConversionError when the file cannot be read or written or does not convert.
void ConvertTextFile(const std::string& inputPath, const std::string& outputPath);
