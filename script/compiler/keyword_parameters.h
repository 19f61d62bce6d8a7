#pragma once
// Keyword parameters of commands: the type codes a command handler declares its parameters with
// (what an argument must be and what its variable receives), and the typed list entries that
// pair a code and a name with the handler's variable. A handler initialises its variables to the
// defaults, then passes the list to CScriptCompiler::ParseKeywordParameters.

#include <cstdint>
#include <string>

#include "foundation/easing.h"
#include "script/values/command_value.h"

class CFilePath;

// Type codes 2-9 are those of the command value's reader (kParamBool ... kParamAny).
constexpr int kParamRefused = 10;       // accepts nothing
constexpr int kParamDecorName = 11;     // string: a decor name or path; std::string
constexpr int kParamSoundChannel = 12;  // string: one sound channel; std::string
constexpr int kParamDecorList =
    13;  // string: decor names or patterns separated by ","; std::string
constexpr int kParamSoundList =
    14;  // string: channels or group wildcards separated by ","; std::string
constexpr int kParamFile =
    15;  // string: a file name; CFilePath resolved against the current directory
constexpr int kParamEasing = 16;    // string: an easing name; EaseFunction
constexpr int kParamBlend = 17;     // string: a blend-mode name; int 1..28
constexpr int kParamSampling = 18;  // string: "Nearest" or "BieLinear"; bool (true for "BieLinear")

class CKeywordParameter {
 public:
  CKeywordParameter(const char* name, bool* out) : CKeywordParameter(kParamBool, name, out) {}
  CKeywordParameter(const char* name, int* out) : CKeywordParameter(kParamInt, name, out) {}
  CKeywordParameter(const char* name, float* out) : CKeywordParameter(kParamFloat, name, out) {}
  CKeywordParameter(const char* name, uint32_t* out) : CKeywordParameter(kParamColor, name, out) {}
  CKeywordParameter(const char* name, std::string* out)
      : CKeywordParameter(kParamString, name, out) {}
  CKeywordParameter(const char* name, CCommandValue* out)
      : CKeywordParameter(kParamCommand, name, out) {}
  CKeywordParameter(const char* name, CVariant* out) : CKeywordParameter(kParamAny, name, out) {}
  CKeywordParameter(const char* name, CFilePath* out) : CKeywordParameter(kParamFile, name, out) {}
  CKeywordParameter(const char* name, EaseFunction* out)
      : CKeywordParameter(kParamEasing, name, out) {}

  // A percent, stored as its number (50 for 50%).
  static CKeywordParameter Percent(const char* name, float* out) {
    return {kParamPercent, name, out};
  }
  static CKeywordParameter DecorName(const char* name, std::string* out) {
    return {kParamDecorName, name, out};
  }
  static CKeywordParameter SoundChannel(const char* name, std::string* out) {
    return {kParamSoundChannel, name, out};
  }
  static CKeywordParameter DecorList(const char* name, std::string* out) {
    return {kParamDecorList, name, out};
  }
  static CKeywordParameter SoundList(const char* name, std::string* out) {
    return {kParamSoundList, name, out};
  }
  static CKeywordParameter Blend(const char* name, int* out) { return {kParamBlend, name, out}; }
  static CKeywordParameter Sampling(const char* name, bool* out) {
    return {kParamSampling, name, out};
  }
  // Any code with an untyped output: for the refusing code and codes outside the table, whose
  // outputs are never written.
  static CKeywordParameter Untyped(int code, const char* name, void* out) {
    return {code, name, out};
  }

  int GetCode() const { return m_code; }
  const char* GetName() const { return m_name; }
  void* GetOut() const { return m_out; }

 private:
  CKeywordParameter(int code, const char* name, void* out)
      : m_code(code), m_name(name), m_out(out) {}

  int m_code;
  const char* m_name;
  void* m_out;
};
