#pragma once
// Conversion between the system's text (Shift-JIS, code page 932) and Unicode. It happens only
// at the edges: file names handed to the OS, window captions and message boxes, glyph lookup,
// console output, and the system's own Japanese texts, which the sources hold in UTF-8.
//
// Bytes that do not convert become '?' (one per undecodable byte or unmappable character); the
// conversion never fails and never stops early.

#include <string>

// UTF-8 to Shift-JIS (CP932).
std::string ShiftJisFromUtf8(const std::string& utf8);
// Shift-JIS (CP932) to UTF-8.
std::string Utf8FromShiftJis(const std::string& shiftJis);

// The system's ANSI code page is CP932 here; the wide form is the platform's wchar_t (UTF-32).
std::wstring AnsiToWide(const std::string& shiftJis);
std::string WideToAnsi(const std::wstring& wide);
