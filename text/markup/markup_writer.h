#pragma once
// The pieces of markup that the text decors write back: a character with its escape, a ruby tag
// and a picture tag whose values the tag reader takes back unchanged.

#include <string>

class CFilePath;

// The character, with "&" before "<" and "&".
void AppendMarkupCharacter(std::string& out, const std::string& character);
// The inside of a literal enclosed by `quote`: a backslash before every single-byte "\" and
// quote, so that the literal reader takes the text back as it was. A double-byte character is
// copied whole: its trail byte is never taken for a "\".
void AppendQuotedLiteral(std::string& out, const std::string& text, char quote);
// <RUBY text='...'>
void AppendRubyTag(std::string& out, const std::string& rubyText);
// <IMG src="..."> with the picture's full path, backslashes turned into slashes.
void AppendImageTag(std::string& out, const CFilePath& path);
