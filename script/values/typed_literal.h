#pragma once
// Reading one literal value (not an expression) from a token source: booleans, colours by name,
// by "RGB"/"RGBA" or by "#" hexadecimal digits, signed numbers, floats and percents, strings,
// characters, bare words and "@" command literals with literal parameters. Every malformed
// input is a fatal "Sintax Error" report, which never returns.

#include <string>

class CCommandValue;
class CTokenSource;
class CVariant;

// Reads one literal, starting at the source's next token and consuming its tokens, into out.
// Character literals are strings only when allowCharacters is set; any other identifier is a
// string only when allowBareWords is set.
void ParseTypedLiteral(CTokenSource& source, CVariant& out, bool allowCharacters,
                       bool allowBareWords);

// Reads an optionally signed whole number. True on success; failures do not return.
bool ParseSignedInteger(CTokenSource& source, int* out);

// Reads the parenthesised parameter list of a command literal whose "@" and name have been read:
// out gets the name and, in order, each parameter "name = literal".
void ParseCommandLiteral(CTokenSource& source, const char* name, CCommandValue& out,
                         bool allowCharacters, bool allowBareWords);
