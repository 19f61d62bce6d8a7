/*
 * Compiles TextAdd and TextClear into instruction objects labelled with their target decors; the
 * commands only parse and append, and the text changes when the script runs.
 */
#include "actions/text_feed_commands.h"

#include "script/compiler/code_block.h"
#include "script/compiler/script_compiler.h"

void CompileTextAddCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  std::string to;
  std::string text;
  std::string id;
  compiler.ParseKeywordParameters(
      command, {CKeywordParameter::DecorList("to", &to), {"text", &text}, {"id", &id}});
  // A deferred pass ends after parsing, so the keywords are still checked but no instruction
  // reaches the block.
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CTextAddInstruction>(text, id));
}

void CompileTextClearCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::DecorList("to", &to)});
  if (compiler.IsDeferred()) return;
  block.AppendLabelled(to, std::make_unique<CTextClearInstruction>());
}
