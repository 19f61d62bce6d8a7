#pragma once
// Conversion between the system's text (Shift-JIS, code page 932) and Unicode, for the engine's
// layers. The conversion itself lives at the platform edge; see platform/sjis_conversion.h.

#include <string>

#include "platform/sjis_conversion.h"

// UTF-8 to Shift-JIS (CP932).
inline std::string ShiftJisFromUtf8(const std::string& utf8) {
  return platform::ShiftJisFromUtf8(utf8);
}
// Shift-JIS (CP932) to UTF-8.
inline std::string Utf8FromShiftJis(const std::string& shiftJis) {
  return platform::Utf8FromShiftJis(shiftJis);
}

// The system's ANSI code page is CP932 here; the wide form is the platform's wchar_t (UTF-32).
inline std::wstring AnsiToWide(const std::string& shiftJis) {
  return platform::WideFromShiftJis(shiftJis);
}
inline std::string WideToAnsi(const std::wstring& wide) { return platform::ShiftJisFromWide(wide); }
