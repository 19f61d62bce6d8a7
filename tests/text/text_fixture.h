#pragma once
// What the font and glyph suites share: the definition files in the "System" pack, the
// captions of the fatal boxes a load ends with, and a clean text library around every test.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/script_packs.h"
#include "tools/raster_font_writer/raster_font_writer.h"

namespace text_fixture {

// Writes "System.dat" with the members (Font.def, TextStyle.def, raster fonts), stored as they
// are.
void WriteSystemPack(const velmora_test::CPackMembers& members);

// A glyph `width` wide and `height` high, inked in its first `inked` columns.
CRasterGlyphBitmap Box(int width, int height, int inked);
// A compact raster font of one size with ascent 3/4 of it and the glyphs given.
std::string BoxFont(int size, const std::map<unsigned, CRasterGlyphBitmap>& glyphs);

// The captions of the boxes a fatal action shows ("Sintax Error", "Script Error").
std::vector<std::string> FatalCaptions(const std::function<void()>& action);

// Empties the registry, styles, raster fonts and glyph cache before and after each test, on a
// machine with the large-memory flag off.
class CTextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace text_fixture
