#pragma once
// Word tables: the script words a command or statement accepts in one place, each with the
// number it stands for. A word matches a row only when it is the row's name exactly (case and
// length); rows are searched in order, so the first of two equal names wins.

#include <optional>
#include <span>
#include <string_view>

struct CNamedValue {
  std::string_view name;
  int value;
};

// The value of the row named word, or nothing when no row is.
std::optional<int> FindNamedWord(std::span<const CNamedValue> table, std::string_view word);

// The value of the row named word; a word no row names is a fatal "Sintax Error" at fileId and
// line.
int ParseNamedWord(std::span<const CNamedValue> table, std::string_view word, int fileId, int line);
