#include "script/values/operator_table.h"

#include <array>
#include <cstdint>

namespace {

constexpr const char* kOperators[COperatorTable::kCount] = {
    ",",  "(",  ")",  "{",  "}",  "[",  "]",  ";",  ":",  "//", "/*", "*/", "+", "-",
    "*",  "/",  "=",  "-=", "+=", "*=", "/=", "++", "--", ">=", ">",  "<=", "<", "==",
    "!=", "&&", "||", "!",  "$",  "&",  "%",  ".",  "#",  "@",  "?",  "\\",
};

constexpr int Length(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// The numbers of the operators by their bytes: single characters by their one byte, pairs by
// their first byte's row (from 1, 0 when no pair starts with it) and their second byte.
struct COperatorIndex {
  static constexpr int kMaxPairRows = 16;
  std::array<uint8_t, 256> single{};
  std::array<uint8_t, 256> pairRow{};
  std::array<std::array<uint8_t, 256>, kMaxPairRows + 1> pair{};
};

constexpr COperatorIndex MakeIndex() {
  COperatorIndex index;
  int rows = 0;
  for (int i = 0; i < COperatorTable::kCount; ++i) {
    const char* op = kOperators[i];
    const auto first = static_cast<unsigned char>(op[0]);
    const auto number = static_cast<uint8_t>(i + 1);
    if (Length(op) == 1) {
      index.single[first] = number;
      continue;
    }
    // Only one- and two-character operators exist; a longer one fails the build here.
    if (Length(op) != 2) throw "operators have one or two characters";
    if (index.pairRow[first] == 0) {
      if (rows == COperatorIndex::kMaxPairRows) throw "too many first bytes of pairs";
      index.pairRow[first] = static_cast<uint8_t>(++rows);
    }
    index.pair[index.pairRow[first]][static_cast<unsigned char>(op[1])] = number;
  }
  return index;
}

constexpr COperatorIndex kIndex = MakeIndex();

// The number of the operator at text (available bytes), and its length.
inline int MatchNumber(const char* text, size_t available, int& length) {
  if (available == 0) return 0;
  const auto first = static_cast<unsigned char>(text[0]);
  if (available >= 2) {
    const int pair = kIndex.pair[kIndex.pairRow[first]][static_cast<unsigned char>(text[1])];
    if (pair != 0) {
      length = 2;
      return pair;
    }
  }
  length = 1;
  return kIndex.single[first];
}

}  // namespace

// Row 0 of the pairs stands for "no pair starts here" and stays empty.
static_assert([] {
  for (uint8_t number : kIndex.pair[0])
    if (number != 0) return false;
  return true;
}());

std::string_view COperatorTable::MatchAt(const char* text, const char* end) const {
  int length = 0;
  if (MatchNumber(text, static_cast<size_t>(end - text), length) == 0) return {};
  return std::string_view(text, static_cast<size_t>(length));
}

bool COperatorTable::IsSingleCharacterOperator(char c) const {
  return kIndex.single[static_cast<unsigned char>(c)] != 0;
}

int COperatorTable::NumberOf(std::string_view symbol) {
  int length = 0;
  const int number = MatchNumber(symbol.data(), symbol.size(), length);
  return static_cast<size_t>(length) == symbol.size() ? number : 0;
}
