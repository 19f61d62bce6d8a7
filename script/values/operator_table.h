#pragma once
// The process-wide table of the script language's operators: single characters in a set, longer
// operators in an ordered list. Filled by the first handle made; every handle reaches the same
// table.

#include <string>
#include <string_view>

class COperatorTable {
 public:
  COperatorTable();

  // The operator that starts at text (the bytes up to end): the longest multi-character operator
  // that matches (the earlier registered among equally long ones), else the single character
  // when it is one; empty when no operator starts there.
  std::string_view MatchAt(const char* text, const char* end) const;
  bool IsSingleCharacterOperator(char c) const;
};
