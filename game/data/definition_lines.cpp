/*
 * Loads a definition file whole, cuts it into tokens and hands each line's fields to the caller's
 * callback; the caller's report sets both the field count and the place where each failure is
 * reported.
 */
#include "game/data/definition_lines.h"

#include "foundation/error_dialogs.h"
#include "foundation/file_reader.h"
#include "script/values/line_tokenizer.h"
#include "script/values/operator_table.h"
#include "script/values/script_errors.h"

void ReadDefinitionLines(const CFilePath& path, const CDefinitionReport& report,
                         const std::function<void(const std::vector<std::string>&)>& line) {
  CFileReader reader;
  const int opened = reader.Open(path, false);
  if (opened != 0)
    RaiseLoadError(report.fileId, report.loadErrorLine, static_cast<unsigned>(opened));
  CLineTokenizer tokens(reader.GetData(), static_cast<int>(reader.GetSize()), true);
  COperatorTable operators;
  tokens.SetOperatorTable(operators);
  // For n fields there are 2n - 1 item lines: 5 lines give 3 fields, reported at items 0, 2 and 4,
  // with their commas at 1 and 3.
  const size_t fieldCount = (report.itemLines.size() + 1) / 2;
  // The same strings are filled again for every line, so a callback must copy what it wants to
  // keep.
  std::vector<std::string> fields(fieldCount);
  for (bool more = !tokens.IsAtEnd(); more; more = !tokens.IsAtEnd()) {
    if (!tokens.IsAtLineEnd() && !tokens.StartsWith("#")) {
      for (size_t field = 0; field < fieldCount; ++field) {
        if (field > 0 && tokens.ExpectSymbol(",") != kTokenSuccess)
          RaiseScriptInternalError(report.fileId, report.itemLines[2 * field - 1]);
        if (!IsTokenKind(tokens.NextToken(fields[field])))
          RaiseScriptInternalError(report.fileId, report.itemLines[2 * field]);
      }
      line(fields);
    }
    tokens.NextLine();
  }
}
