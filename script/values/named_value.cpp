#include "script/values/named_value.h"

#include "script/values/script_errors.h"

std::optional<int> FindNamedWord(std::span<const CNamedValue> table, std::string_view word) {
  // Words and names are short: compared in line, the length first, which costs less than a call
  // to memcmp per row.
  for (const CNamedValue& row : table) {
    if (row.name.size() != word.size()) continue;
    size_t i = 0;
    while (i < word.size() && row.name[i] == word[i]) ++i;
    if (i == word.size()) return row.value;
  }
  return std::nullopt;
}

int ParseNamedWord(std::span<const CNamedValue> table, std::string_view word, int fileId,
                   int line) {
  const std::optional<int> value = FindNamedWord(table, word);
  if (!value) RaiseScriptSyntaxError(fileId, line);
  return *value;
}
