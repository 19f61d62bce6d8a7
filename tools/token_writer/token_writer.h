#pragma once
// Writes token files ("TOKENSET", version 100): the tokens of a script with their kinds and the
// source lines they stood on, exactly as the engine's tokenizer reads the script text (comments
// skipped), so that compiling either form gives the same result and the same line numbers.

#include <string>
#include <vector>

#include "script/values/token_file_source.h"

// Why a script could not be tokenised: the tokenizer's failure code (3: a character that starts
// no token, or a literal not closed before the end; 4: a tab or line end inside a literal) and
// the line on which it happened.
struct CTokenizeFailure {
  int code = 0;
  int line = 0;
};

// Reads every token of the Shift-JIS script text into tokens. False, with the failure filled,
// when the text holds something the tokenizer cannot read; tokens then holds those before it.
bool TokenizeScript(const std::string& scriptText, std::vector<CTokenRecord>& tokens,
                    CTokenizeFailure& failure);

// The bytes of a token file holding the tokens.
std::string EncodeTokenFile(const std::vector<CTokenRecord>& tokens);
