/*
 * Appends pieces of markup to the caller's string: single characters, quoted literals, and ruby
 * and picture tags. Both tag writers send their value through the literal escaper with the same
 * quote mark they put around it.
 */
#include "text/markup/markup_writer.h"

#include "foundation/file_path.h"
#include "foundation/sjis_string.h"

void AppendMarkupCharacter(std::string& out, const std::string& character) {
  if (character == "<" || character == "&") out += '&';
  out += character;
}

void AppendQuotedLiteral(std::string& out, const std::string& text, char quote) {
  int pos = 0;
  const int size = static_cast<int>(text.size());
  while (pos < size) {
    const int length = SjisCharLength(text, pos);
    // A trail byte can equal a backslash, so just one-byte characters are tested; with ' as quote,
    // a'b becomes a\'b.
    if (length == 1 && (text[pos] == '\\' || text[pos] == quote)) out += '\\';
    out.append(text, static_cast<size_t>(pos), static_cast<size_t>(length));
    pos += length;
  }
}

void AppendRubyTag(std::string& out, const std::string& rubyText) {
  out += "<RUBY text='";
  AppendQuotedLiteral(out, rubyText, '\'');
  out += "'>";
}

void AppendImageTag(std::string& out, const CFilePath& path) {
  std::string name = path.GetFullPath();
  for (int pos = 0; pos < static_cast<int>(name.size()); pos = NextSjisPos(name, pos)) {
    if (name[static_cast<size_t>(pos)] == '\\') name[static_cast<size_t>(pos)] = '/';
  }
  out += "<IMG src=\"";
  AppendQuotedLiteral(out, name, '"');
  out += "\">";
}
