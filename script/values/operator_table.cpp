#include "script/values/operator_table.h"

#include <array>
#include <vector>

namespace {

struct OperatorData {
  std::array<bool, 256> singles{};
  std::vector<std::string> multis;  // in registration order
};

// Filled on first use; every handle reads the same data.
const OperatorData& Operators() {
  static const OperatorData data = [] {
    static const char* const kRegistered[] = {
        ",",  "(",  ")",  "{",  "}",  "[",  "]",  ";",  ":",  "//", "/*", "*/", "+", "-",
        "*",  "/",  "=",  "-=", "+=", "*=", "/=", "++", "--", ">=", ">",  "<=", "<", "==",
        "!=", "&&", "||", "!",  "$",  "&",  "%",  ".",  "#",  "@",  "?",  "\\",
    };
    OperatorData filled;
    for (const char* op : kRegistered) {
      const std::string text(op);
      if (text.size() == 1) {
        filled.singles[static_cast<unsigned char>(text[0])] = true;
      } else {
        filled.multis.push_back(text);
      }
    }
    return filled;
  }();
  return data;
}

}  // namespace

COperatorTable::COperatorTable() { Operators(); }

std::string_view COperatorTable::MatchAt(const char* text, const char* end) const {
  const OperatorData& data = Operators();
  const size_t available = static_cast<size_t>(end - text);
  std::string_view best;
  for (const std::string& op : data.multis) {
    if (op.size() > best.size() && op.size() <= available &&
        op.compare(0, op.size(), text, op.size()) == 0) {
      best = op;
    }
  }
  if (best.empty() && available > 0 && data.singles[static_cast<unsigned char>(*text)])
    best = std::string_view(text, 1);
  return best;
}

bool COperatorTable::IsSingleCharacterOperator(char c) const {
  return Operators().singles[static_cast<unsigned char>(c)];
}
