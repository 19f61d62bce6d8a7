#pragma once
// The process-wide table of the script language's operators: one or two characters each. A
// token's operator is found by one lookup indexed by its first two bytes, and each operator has a
// small number (its place in the table, from 1) that parsers look its meanings up by.

#include <string_view>

class COperatorTable {
 public:
  // Numbers run from 1 to kCount; 0 is no operator.
  static constexpr int kCount = 40;

  constexpr COperatorTable() = default;

  // The operator that starts at text (the bytes up to end): the two-character operator when one
  // matches, else the single character when it is one; empty when no operator starts there.
  std::string_view MatchAt(const char* text, const char* end) const;
  bool IsSingleCharacterOperator(char c) const;
  // The number of the operator written exactly as symbol, or 0 when symbol is no operator.
  static int NumberOf(std::string_view symbol);
};
