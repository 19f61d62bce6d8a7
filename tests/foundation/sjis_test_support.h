#pragma once
// Shift-JIS fixtures the foundation suites share.

#include <string>
#include <string_view>

namespace sjis_test {

// 表 is 0x95 0x5C: its trail byte is '\'.
inline constexpr std::string_view kHyou = "\x95\x5C";

// The pieces joined into one string, to build Shift-JIS text around two-byte characters.
inline std::string S(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  return std::string(a) + std::string(b) + std::string(c);
}

}  // namespace sjis_test
