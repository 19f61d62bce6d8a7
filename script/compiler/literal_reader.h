#pragma once
// Positional lists of literals: a reader over a text that reads literal values (not
// expressions) separated by "," into typed variables, as definition files write them.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/file_path.h"
#include "script/values/command_value.h"
#include "script/values/operator_table.h"
#include "script/values/tokenizer.h"

// Codes of the positional reader beyond the shared 2-9 (kParamBool ... kParamAny).
constexpr int kLiteralFile = 11;          // a string naming a file that must exist; CFilePath
constexpr int kLiteralOptionalFile = 12;  // the same, or an empty string for no file

class CLiteralReader {
 public:
  // Reads the text (length in bytes), skipping "//" and "/*" comments. The text must outlive
  // the reader.
  CLiteralReader(const char* text, int length);
  CLiteralReader(const CLiteralReader&) = delete;
  CLiteralReader& operator=(const CLiteralReader&) = delete;
  virtual ~CLiteralReader() = default;

  // The folder file names resolve against; empty at construction.
  void SetBasePath(const std::string& basePath) { m_basePath = basePath; }
  const std::string& GetBasePath() const { return m_basePath; }
  CTokenSource& GetSource() { return m_tokenizer; }

  // Read one literal (no characters, no bare words) and store it when it is of the kind; the
  // literal is consumed either way.
  bool ReadBool(bool& out);
  bool ReadInt(int& out);
  // Reads one token: true when it is the operator symbol (consumed either way).
  bool AcceptSymbol(const std::string& symbol);
  // Checks a literal against a positional code and stores it. Codes 10 and from 13 on store
  // nothing and refuse nothing.
  void ConvertArgument(int code, void* out, const CVariant& value);

 private:
  COperatorTable m_operators;
  CTokenizer m_tokenizer;
  std::string m_basePath;
};

// One entry of a positional list: its code and the variable the literal goes into.
class CLiteralArgument {
 public:
  CLiteralArgument(bool* out) : m_code(kParamBool), m_out(out) {}
  CLiteralArgument(int* out) : m_code(kParamInt), m_out(out) {}
  CLiteralArgument(float* out) : m_code(kParamFloat), m_out(out) {}
  CLiteralArgument(uint32_t* out) : m_code(kParamColor), m_out(out) {}
  CLiteralArgument(std::string* out) : m_code(kParamString), m_out(out) {}
  CLiteralArgument(CCommandValue* out) : m_code(kParamCommand), m_out(out) {}
  CLiteralArgument(CVariant* out) : m_code(kParamAny), m_out(out) {}
  // A file that must exist.
  CLiteralArgument(CFilePath* out) : m_code(kLiteralFile), m_out(out) {}

  static CLiteralArgument Percent(float* out) { return {kParamPercent, out}; }
  static CLiteralArgument OptionalFile(CFilePath* out) { return {kLiteralOptionalFile, out}; }
  // A code whose output is never written (10, 13 and above).
  static CLiteralArgument Untyped(int code, void* out) { return {code, out}; }

  int GetCode() const { return m_code; }
  void* GetOut() const { return m_out; }

 private:
  CLiteralArgument(int code, void* out) : m_code(code), m_out(out) {}

  int m_code;
  void* m_out;
};

// Reads one literal per entry, in order, separated by ","; an empty list is refused.
void ParseArgumentList(CLiteralReader& reader, std::initializer_list<CLiteralArgument> arguments);
