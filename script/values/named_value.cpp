#include "script/values/named_value.h"

#include "script/values/script_errors.h"

std::optional<int> FindNamedWord(std::span<const CNamedValue> table, std::string_view word) {
  for (const CNamedValue& row : table) {
    if (word == row.name) return row.value;
  }
  return std::nullopt;
}

int ParseNamedWord(std::span<const CNamedValue> table, std::string_view word, int fileId,
                   int line) {
  const std::optional<int> value = FindNamedWord(table, word);
  if (!value) RaiseScriptSyntaxError(fileId, line);
  return *value;
}
