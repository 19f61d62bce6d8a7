#pragma once
// Escaping of plain text for the text markup language.

#include <string>

// A copy of text in which every single-byte ".", ",", "<", ">", "&", "(" and ")" is preceded by
// "&", so the markup shows it literally. A double-byte Shift-JIS character (a lead byte and the
// byte after it) is copied whole and never examined; a lead byte that ends the text is copied
// alone.
std::string EscapeMarkupText(const std::string& text);
