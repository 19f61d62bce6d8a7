#pragma once
// Conversion between the system's text (Shift-JIS, code page 932) and Unicode, named
// explicitly as "CP932" (never the locale). It happens only at the edges: file names handed to
// the OS, window captions and message boxes, glyph lookup, console output, and the system's own
// Japanese texts, which the sources hold in UTF-8.
//
// Bytes that do not convert become '?' (one per undecodable character or unmappable
// character); the conversion never fails and never stops early.

#include <string>

namespace platform {

std::string ShiftJisFromUtf8(const std::string& utf8);
std::string Utf8FromShiftJis(const std::string& shiftJis);
// The same conversion with every character that CP932 lacks (or that is not UTF-8) left out.
std::string ShiftJisFromUtf8Dropping(const std::string& utf8);
// The wide form is the platform's wchar_t (UTF-32).
std::wstring WideFromShiftJis(const std::string& shiftJis);
std::string ShiftJisFromWide(const std::wstring& wide);

}  // namespace platform
