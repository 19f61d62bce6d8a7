// The fonts of the menus and dialogs carry the characters the system's texts show: the
// diagnosis report's symbols among them, which would otherwise show as "?".
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/sdl/sdl_dialogs.h"

namespace {

struct Case {
  uint32_t codePoint;
  bool covered;
};

constexpr Case kCases[] = {
    {0x203B, true},   // ※ the report's footnote
    {0x25A0, true},   // ■ the report's headings
    {0x25CB, true},   // ○ the report's "yes"
    {0x00D7, true},   // × the report's sizes
    {0x2192, true},   // → an arrow of the character set
    {0x3042, true},   // あ
    {0x8A2D, true},   // 設
    {0xFF08, true},   // （
    {0x1F600, false}, // an emoji lies outside the character set
};

TEST(OverlayFonts, CoverTheSymbolsOfTheSystemsTexts) {
  for (const Case& c : kCases)
    EXPECT_EQ(platform::sdl::OverlayFontsCover(c.codePoint), c.covered) << std::hex << c.codePoint;
}

}  // namespace
