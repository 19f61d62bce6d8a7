#include "tests/text/text_fixture.h"

#include "platform/headless/headless_platform.h"
#include "tests/fatal_reports.h"
#include "text/fonts/glyph_cache.h"
#include "text/fonts/text_services.h"

namespace text_fixture {

void WriteSystemPack(const velmora_test::CPackMembers& members) {
  // Raster fonts are read as streams, which take a member as stored.
  velmora_test::WriteScriptPack("System", members, false);
}

CRasterGlyphBitmap Box(int width, int height, int inked) {
  CRasterGlyphBitmap glyph;
  glyph.width = static_cast<uint16_t>(width);
  glyph.widthPerPixel = static_cast<float>(width) / height;
  glyph.coverage.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < inked; ++x) glyph.coverage[static_cast<size_t>(y * width + x)] = 255;
  }
  return glyph;
}

std::string BoxFont(int size, const std::map<unsigned, CRasterGlyphBitmap>& glyphs) {
  CRasterFontSource font;
  font.compact = true;
  CRasterSizeSource source;
  source.size = static_cast<uint32_t>(size);
  for (CRasterClassRecord& record : source.classes) {
    record.ascent = static_cast<uint16_t>(size * 3 / 4);
    record.descent = static_cast<uint16_t>(size - size * 3 / 4);
    record.ascentPerPixel = 0.75f;
    record.descentPerPixel = 0.25f;
  }
  source.glyphs = glyphs;
  font.sizes.push_back(source);
  return WriteRasterFont(font);
}

std::vector<std::string> FatalCaptions(const std::function<void()>& action) {
  std::vector<std::string> captions;
  for (const std::string& report : velmora_test::FatalReports(action))
    captions.push_back(report.substr(0, report.rfind(' ')));
  return captions;
}

void CTextTest::SetUp() {
  platform::headless::InstallHeadless();
  ClearTextLibrary();
  SetPhysicalMemoryProbe([]() -> uint64_t { return 0; });
  DetectLargeMemory();
}

void CTextTest::TearDown() {
  ClearTextLibrary();
  SetPhysicalMemoryProbe(nullptr);
}

}  // namespace text_fixture
