#pragma once
// The value readers and writers of the configuration files ("UserData/Config.ini" and the
// game's own). A file is a sequence of key, "=" and value read by the script tokenizer; it is
// written one "key<tabs>= value" line per key, the tabs lining the "=" up.

#include <functional>
#include <string>

class CFileReader;
class CFilePath;
class CTokenSource;

// Reads the file (a plain file first) as "key = value" entries: for each, readValue stands just
// after "=" and reads the value of the key, answering false for a key it does not know, whose
// line is then skipped. The reading stops at the end or at an entry without "=". 1 when the file
// cannot be read, else 0.
int ReadConfigFile(
    const CFilePath& path,
    const std::function<bool(const std::string& key, CTokenSource& tokens)>& readValue);

// Each reader stands just after "=" and consumes the value.
// True only for the exact word "true".
bool ReadConfigBool(CTokenSource& tokens);
// A run of decimal digits, optionally after a "+" or "-" token; 0 for anything else, for a
// sign without digits, and for a run that starts with "0" and has more digits.
int ReadConfigInt(CTokenSource& tokens);
// An integer as ReadConfigInt reads it, then "." and a run of digits as its fraction (the sign
// covers both); 0 when the "." is followed by anything but digits. Single precision.
double ReadConfigFloat(CTokenSource& tokens);
// Moves past the rest of the current line (an unknown key's value is never read as a token).
void SkipConfigLine(CTokenSource& tokens, const char* text, int length);

// The key, 3 - n/8 tabs for a key of n < 24 characters (none from 24 on), then the value part.
std::string ConfigKeyPrefix(const std::string& key);
// "= %d", "= %4.2f" and "= true" / "= false" lines, each ended by "\n" (the writer stores CR LF).
void WriteConfigInt(CFileReader& writer, const std::string& key, int value);
void WriteConfigFloat(CFileReader& writer, const std::string& key, double value);
void WriteConfigBool(CFileReader& writer, const std::string& key, bool value);
