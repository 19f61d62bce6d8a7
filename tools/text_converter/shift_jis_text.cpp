// UTF-8 LF text to the Shift-JIS CR LF text the engine's readers take.

#include "tools/text_converter/shift_jis_text.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/text_encoding.h"

std::string ShiftJisTextFromUtf8(const std::string& utf8, const std::string& fileName) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 16);
  std::size_t begin = 0;
  for (int line = 1; begin < utf8.size(); ++line) {
    std::size_t end = utf8.find('\n', begin);
    const bool ended = end != std::string::npos;
    if (!ended) end = utf8.size();
    std::size_t textEnd = end;
    if (ended && textEnd > begin && utf8[textEnd - 1] == '\r') --textEnd;
    const std::string text = utf8.substr(begin, textEnd - begin);
    // The converter replaces what it cannot convert instead of failing, so a line is taken only
    // when its Shift-JIS form reads back as the same UTF-8.
    const std::string shiftJis = ShiftJisFromUtf8(text);
    if (Utf8FromShiftJis(shiftJis) != text) {
      std::ostringstream message;
      message << fileName << ":" << line
              << ": not valid UTF-8, or a character Shift-JIS (CP932) does not have";
      throw CTextConversionError(message.str());
    }
    out += shiftJis;
    if (ended) out += "\r\n";
    begin = end + 1;
  }
  return out;
}

void ConvertTextFile(const std::string& inputPath, const std::string& outputPath) {
  std::ifstream in(inputPath, std::ios::binary);
  if (!in) throw CTextConversionError(inputPath + ": cannot be read");
  const std::string utf8{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw CTextConversionError(inputPath + ": cannot be read");
  const std::string shiftJis = ShiftJisTextFromUtf8(utf8, inputPath);
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(shiftJis.data(), static_cast<std::streamsize>(shiftJis.size()));
  out.close();
  if (!out) throw CTextConversionError(outputPath + ": cannot be written");
}
