#include "foundation/markup_escape.h"

#include "foundation/sjis_string.h"

namespace {

// The characters the markup gives a meaning of its own. "(" and ")" open and close ruby groups,
// so they are escaped too: text shown through the markup can never start a group.
bool IsMarkupCharacter(char c) {
  switch (c) {
    case '.':
    case ',':
    case '<':
    case '>':
    case '&':
    case '(':
    case ')': return true;
    default: return false;
  }
}

}  // namespace

std::string EscapeMarkupText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
      escaped += c;
      if (i + 1 < text.size()) escaped += text[++i];
      continue;
    }
    if (IsMarkupCharacter(c)) escaped += '&';
    escaped += c;
  }
  return escaped;
}
